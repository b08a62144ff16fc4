// kelmora-cli writing its file in both encodings, over a site whose detail pages
// carry characters the code page lacks and character references: golden files,
// the fields that show each difference written out, the same postal codes, a
// resume that is refused in the other encoding, and a spreadsheet program that
// reads both files cell for cell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"
#include "harvest/output/output_file.h"
#include "platform/line_list.h"
#include "support/cli_install.h"
#include "support/environment.h"
#include "support/run_program.h"
#include "support/sample_portal.h"
#include "support/strict_csv.h"

namespace kel {
namespace {

const std::string GoldenDir = KELMORA_FIXTURE_DIR "/golden/";
const std::string Bom = "\xEF\xBB\xBF";

struct Encoding {
    const char* Option;  // --encoding
    const char* Golden;  // golden file
};
const Encoding ShiftJis{"cp932", "unicode_cp932.csv"};
const Encoding Utf8{"utf-8", "unicode_utf8.csv"};

// The records of a file in either encoding, as UTF-8 text.
std::vector<std::vector<std::string>> RecordsOf(std::string csv) {
    const bool utf8 = csv.starts_with(Bom);
    if (utf8)
        csv.erase(0, Bom.size());
    else
        csv = ShiftJisToUtf8(csv);
    // The strict reader checks the form against the Shift-JIS header.
    const std::string header = CsvHeaderLine(TextEncoding::Utf8) + "\r\n";
    EXPECT_TRUE(csv.starts_with(header));
    test::StrictCsv parsed =
        test::ReadStrictCsv(CsvHeaderLine() + "\r\n" + csv.substr(header.size()));
    EXPECT_EQ(parsed.Error, "");
    return parsed.Records;
}

class CliEncoding : public testing::Test {
protected:
    static void SetUpTestSuite() {
        test::SetEnvironment("KELMORA_TEST_PAUSE_MS", "0");
        test::SetEnvironment("KELMORA_TEST_RETRY_WAIT_MS", "0");
        portal_ = std::make_unique<SamplePortal>(KELMORA_UNICODE_SITE_DIR);
    }
    static void TearDownTestSuite() { portal_.reset(); }

    // The Tokyo listings of hair salons, nail salons and clinics, headed by the
    // pages of tests/fixtures/unicode_pages.
    std::vector<std::string> Args(const std::string& output,
                                  std::vector<std::string> more = {}) const {
        std::vector<std::string> args = {"-c",
                                         "ヘアサロン,ネイルサロン,美容クリニック",
                                         "-a",
                                         "東京都",
                                         "-o",
                                         cli_.File(output),
                                         "--main-site",
                                         portal_->Base(),
                                         "--clinic-site",
                                         portal_->Base(),
                                         "--ca-file",
                                         portal_->CaFile()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // Runs the harvest in `encoding` and gives back the file.
    std::string Harvest(const Encoding& encoding) const {
        const std::string name = std::string(encoding.Option) + ".csv";
        const ProgramResult result = cli_.Run(Args(name, {"--encoding", encoding.Option}));
        EXPECT_EQ(result.ExitCode, 0) << result.Errors;
        return ReadFile(cli_.File(name)).value_or("");
    }

    static std::string Portable(std::string text) {
        for (std::size_t at; (at = text.find(portal_->Base())) != std::string::npos;)
            text.replace(at, portal_->Base().size(), "@@BASE@@");
        return text;
    }

    static void ExpectGolden(const std::string& csv, const Encoding& encoding) {
        const std::string path = GoldenDir + encoding.Golden;
        // KELMORA_UPDATE_GOLDEN=1 rewrites the file; review the difference before committing.
        if (std::getenv("KELMORA_UPDATE_GOLDEN") != nullptr) WriteFile(path, Portable(csv));
        EXPECT_TRUE(Portable(csv) == ReadFile(path).value_or("")) << path << " differs";
    }

    static inline std::unique_ptr<SamplePortal> portal_;
    CliInstall cli_;
};

// The record of the salon whose shop code is `code`.
const std::vector<std::string>* Record(const std::vector<std::vector<std::string>>& records,
                                       const std::string& code) {
    for (const auto& record : records)
        if (record[0] == code) return &record;
    return nullptr;
}

TEST_F(CliEncoding, BothEncodingsMatchTheirGoldenFiles) {
    const std::string cp932 = Harvest(ShiftJis);
    const std::string utf8 = Harvest(Utf8);
    ExpectGolden(cp932, ShiftJis);
    ExpectGolden(utf8, Utf8);

    // The UTF-8 file: byte-order mark, the same header text, CR LF, valid UTF-8.
    EXPECT_TRUE(utf8.starts_with(Bom + CsvHeaderLine(TextEncoding::Utf8) + "\r\n"));
    EXPECT_EQ(ValidUtf8(utf8), utf8);
    EXPECT_EQ(std::count(utf8.begin(), utf8.end(), '\r'),
              std::count(utf8.begin(), utf8.end(), '\n'));
    // The default file stays Shift-JIS without a mark.
    EXPECT_TRUE(cp932.starts_with(CsvHeaderLine() + "\r\n"));
}

TEST_F(CliEncoding, Utf8KeepsWhatThePageShows) {
    const auto records = RecordsOf(Harvest(Utf8));
    ASSERT_EQ(records.size(), 9u);
    struct Field {
        const char* ShopCode;
        int Index;
        const char* Value;
    };
    // clang-format off
    const Field fields[] = {
        // Emoji and a quote entity; a "?" the page shows stays.
        {"slnH000123456", 3, "髪質改善と透明感カラーで\"なりたい\"を叶える💇 迷ったらまずはご相談を?"},
        {"slnH000123456", 4, "ネット予約可、Café併設、カード支払OK"},
        // "&nbsp;" a space, "&amp;" an ampersand; digits and dashes half-width as before.
        {"slnH000123456", 8, "東京都渋谷区宇田川町32-12 ルミナス渋谷ビル&テラス5Ｆ"},
        // Numeric references, decimal and hex (beyond the Basic Multilingual Plane).
        {"slnH000123456", 11, "毎週火曜日・第3水曜日🌸"},
        {"slnH000123456", 14, "¥5,500〜"},
        {"slnH000123456", 19, "韓国語対応可（한국어 OK）"},
        // A reference escaped once is shown as a reference.
        {"slnH000234567", 3, "Lumière（ルミエール）で指先から\"私らしさ\"を💅 ワンカラー¥4,980〜 &lt;初回&gt;"},
        {"slnH000234567", 6, "03-6433-5521"},
        {"slnH000234567", 8, "東京都港区南青山3-14-8 青山Ｋ&Ｔビル2Ｆ"},
        {"c0001234", 1, "エルシア美容クリニック&スキンケア \"Élan\" 新宿院"},
        {"c0001234", 8, "東京都新宿区西新宿1-19-5 新宿スクエアビル7Ｆ"},
        {"c0001234", 9, "JR新宿駅西口より徒歩5分 〜 한국어 OK 西口地下通路C8出口を出て右手のビルです。 1階にコンビニがあります。"},
        {"c0001234", 19, "院長 山田 花子 © Dr.élise （日本形成外科学会 専門医）"},
    };
    // clang-format on
    for (const Field& field : fields) {
        const std::vector<std::string>* record = Record(records, field.ShopCode);
        ASSERT_NE(record, nullptr) << field.ShopCode;
        EXPECT_EQ((*record)[field.Index], field.Value)
            << field.ShopCode << " field " << field.Index;
    }
}

TEST_F(CliEncoding, BothEncodingsFindTheSamePostalCodes) {
    const auto cp932 = RecordsOf(Harvest(ShiftJis));
    const auto utf8 = RecordsOf(Harvest(Utf8));
    ASSERT_EQ(cp932.size(), utf8.size());
    int found = 0;
    for (std::size_t r = 0; r < cp932.size(); ++r) {
        EXPECT_EQ(cp932[r][0], utf8[r][0]);
        EXPECT_EQ(cp932[r][7], utf8[r][7]) << cp932[r][0];
        found += !utf8[r][7].empty();
    }
    EXPECT_EQ(found, static_cast<int>(utf8.size()));
}

TEST_F(CliEncoding, ResumeCarriesOnInTheFilesEncodingAndRefusesTheOther) {
    for (const auto& [written, other] : {std::pair{ShiftJis, Utf8}, std::pair{Utf8, ShiftJis}}) {
        SCOPED_TRACE(written.Option);
        const std::string whole = Harvest(written);
        // The file cut after its third record, as a crash leaves it.
        std::string cut;
        std::size_t at = 0;
        for (int line = 0; line < 4; ++line) at = whole.find("\r\n", at) + 2;
        cut = whole.substr(0, at);
        const std::string file = cli_.File("resume.csv");

        WriteFile(file, cut);
        const ProgramResult refused =
            cli_.Run(Args("resume.csv", {"--resume", "--encoding", other.Option}));
        EXPECT_EQ(refused.ExitCode, 2);
        EXPECT_NE(refused.Errors.find("UTF-8"), std::string::npos) << refused.Errors;
        EXPECT_NE(refused.Errors.find("Shift-JIS"), std::string::npos) << refused.Errors;
        EXPECT_TRUE(ReadFile(file) == cut) << "the refused file was changed";

        // Without --encoding the run carries on in the file's own.
        const ProgramResult resumed = cli_.Run(Args("resume.csv", {"--resume"}));
        EXPECT_EQ(resumed.ExitCode, 0) << resumed.Errors;
        EXPECT_TRUE(ReadFile(file) == whole) << "the resumed file differs";
    }
}

TEST_F(CliEncoding, ExtractTakesTheEncodingAndRefusesAnUnknownOne) {
    const std::vector<std::string> page = {
        "--extract", "salon",
        "--page",    KELMORA_FIXTURE_DIR "/unicode_pages/salon_nail.html",
        "--url",     "https://127.0.0.1:8443/kr/slnH000234567/"};
    const auto run = [&](std::vector<std::string> more) {
        std::vector<std::string> args = page;
        args.insert(args.end(), more.begin(), more.end());
        return cli_.Run(args);
    };
    const ProgramResult utf8 = run({"--encoding", "utf-8"});
    ASSERT_EQ(utf8.ExitCode, 0) << utf8.Errors;
    EXPECT_NE(utf8.Output.find("Lumière（ルミエール）"), std::string::npos) << utf8.Output;
    EXPECT_TRUE(utf8.Output.ends_with("\"\r\n"));
    // --utf8 alone still shows the Shift-JIS line converted for reading.
    const ProgramResult shown = run({"--utf8"});
    EXPECT_NE(shown.Output.find("Lumiere（ルミエール）"), std::string::npos) << shown.Output;

    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--encoding", "latin1"},
          std::vector<std::string>{"--postal", "東京都", "--encoding", "utf-8"}}) {
        const ProgramResult refused = wrong[0] == "--postal" ? cli_.Run(wrong) : run(wrong);
        EXPECT_EQ(refused.ExitCode, 2) << wrong[1];
        EXPECT_NE(refused.Errors.find("--encoding"), std::string::npos) << refused.Errors;
    }
}

// LibreOffice's converter, when the machine has it (never for the Windows build
// under wine: the Linux one cannot take its paths).
std::optional<std::string> Soffice() {
#ifdef _WIN32
    return std::nullopt;
#endif
    for (const char* path : {"/usr/bin/soffice", "/usr/bin/libreoffice"})
        if (std::filesystem::exists(path)) return std::string(path);
    return std::nullopt;
}

// The CSV import options of LibreOffice: comma, double quote, the character set
// (60 Windows-932, 76 UTF-8), from line 1, and every one of the 23 columns as text.
std::string ImportOptions(int characterSet) {
    std::string columns;
    for (int column = 1; column <= 23; ++column)
        columns += (column > 1 ? "/" : "") + std::to_string(column) + "/2";
    return "44,34," + std::to_string(characterSet) + ",1," + columns;
}

// The rows of the sheet as LibreOffice writes it out: its cells quoted when they
// hold text and bare when empty, rows ending in LF.
std::vector<std::vector<std::string>> SheetRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                rows.back().back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                rows.back().back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\n') {
            if (i + 1 < text.size()) rows.emplace_back(1);
        } else if (c != '\r') {
            rows.back().back() += c;
        }
    }
    return rows;
}

TEST_F(CliEncoding, LibreOfficeReadsBothFilesCellForCell) {
    const std::optional<std::string> soffice = Soffice();
    if (!soffice)
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: scripts/setup installs "
                        "libreoffice-calc-nogui";
    for (const auto& [encoding, characterSet] : {std::pair{ShiftJis, 60}, std::pair{Utf8, 76}}) {
        SCOPED_TRACE(encoding.Option);
        const std::string golden = ReadFile(GoldenDir + encoding.Golden).value_or("");
        const std::string input = cli_.File(std::string("sheet-") + encoding.Option + ".csv");
        WriteFile(input, golden);
        // Opened as a user opens the file, saved as a sheet, and the sheet written
        // out again as UTF-8 text with every cell quoted, to be compared here.
        const std::string folder = cli_.File(std::string("sheet-") + encoding.Option);
        const std::string profile = "-env:UserInstallation=file://" + cli_.File("lo-profile");
        const ProgramResult toSheet = RunProgram(
            *soffice, {profile, "--headless", "--infilter=CSV:" + ImportOptions(characterSet),
                       "--convert-to", "ods", "--outdir", folder, input});
        ASSERT_EQ(toSheet.ExitCode, 0) << toSheet.Errors;
        const std::string sheet = folder + "/sheet-" + encoding.Option + ".ods";
        ASSERT_TRUE(std::filesystem::exists(sheet)) << toSheet.Output << toSheet.Errors;
        const ProgramResult toText =
            RunProgram(*soffice, {profile, "--headless", "--convert-to",
                                  "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true", "--outdir",
                                  folder + "/text", sheet});
        ASSERT_EQ(toText.ExitCode, 0) << toText.Errors;
        const auto read = SheetRows(
            ReadFile(folder + "/text/sheet-" + std::string(encoding.Option) + ".csv").value_or(""));
        const auto expected = RecordsOf(golden);
        ASSERT_EQ(read.size(), expected.size() + 1);  // the header row too
        EXPECT_EQ(read[0][0], "店舗コード");
        for (std::size_t r = 0; r < expected.size(); ++r)
            for (std::size_t c = 0; c < expected[r].size(); ++c)
                EXPECT_EQ(read[r + 1][c], expected[r][c]) << "row " << r + 2 << " column " << c + 1;
    }
}

}  // namespace
}  // namespace kel
