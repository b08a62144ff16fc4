// Reading the file an earlier run left before carrying on from it, and adding
// to it afterwards.
#include "harvest/output/resume.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "harvest/output/output_file.h"
#include "support/sample_portal.h"
#include "support/temp_dir.h"

namespace kel {
namespace {

// A record line as the output file writes it, for `url`, with CR LF.
std::string Record(const std::string& url, const std::string& name = "salon") {
    std::vector<std::string> values(23);
    values[0] = "code";
    values[1] = name;
    values[22] = url;
    return BuildCsvLine(values) + "\r\n";
}

const std::string Header = CsvHeaderLine() + "\r\n";

TEST(ExistingOutput, AFileOfOursIsResumableUpToItsLastWholeLine) {
    const std::string a = Record("https://x/kr/slnH1/"), b = Record("https://x/kr/slnH2/", "a\"b");
    struct Case {
        const char* name;
        std::string content;
        bool hasHeader;
        std::size_t wholeSize;
        std::vector<std::string> done;
    };
    const Case cases[] = {
        {"header only", Header, true, Header.size(), {}},
        {"two records",
         Header + a + b,
         true,
         (Header + a + b).size(),
         {"https://x/kr/slnH1/", "https://x/kr/slnH2/"}},
        // A salon listed under two pairs is in the file once per pair.
        {"one salon twice",
         Header + a + b + a,
         true,
         (Header + a + b + a).size(),
         {"https://x/kr/slnH1/", "https://x/kr/slnH2/", "https://x/kr/slnH1/"}},
        // A crash while a line was written: the part of it is cut off.
        {"last line cut in a field",
         Header + a + b.substr(0, 20),
         true,
         (Header + a).size(),
         {"https://x/kr/slnH1/"}},
        {"last line without its LF",
         Header + a + b.substr(0, b.size() - 1),
         true,
         (Header + a).size(),
         {"https://x/kr/slnH1/"}},
        {"last line broken and cut",
         Header + a + "\"x\"y",
         true,
         (Header + a).size(),
         {"https://x/kr/slnH1/"}},
        // Stopped as the file was created: nothing to keep, the header is written again.
        {"empty", "", false, 0, {}},
        {"header cut short", Header.substr(0, 100), false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir.File("out.csv"), c.content);
        const ExistingOutput out = ReadExistingOutput(dir.File("out.csv"));
        ASSERT_EQ(out.Status, ExistingOutput::Kind::Resumable) << out.Problem;
        EXPECT_EQ(out.HasHeader, c.hasHeader);
        EXPECT_EQ(out.WholeSize, c.wholeSize);
        EXPECT_EQ(out.Records, static_cast<int>(c.done.size()));
        std::unordered_map<std::string, int> done;
        for (const std::string& url : c.done) ++done[url];
        EXPECT_EQ(out.DoneUrls, done);
    }
}

TEST(ExistingOutput, AnyOtherFileIsRefusedAndLeftAlone) {
    const std::string a = Record("https://x/kr/slnH1/");
    std::string wrongHeader = Header;
    wrongHeader[1] = 'X';
    std::string fields22 = a;
    fields22.erase(0, 7);  // the first field ("code",) gone
    struct Case {
        const char* name;
        std::string content;
        const char* line;  // the line the problem names
    };
    const Case cases[] = {
        {"another CSV", "name,tel\r\nA,1\r\n", "1行目"},
        {"header with another label", wrongHeader + a, "1行目"},
        {"header with LF only", CsvHeaderLine() + "\n" + a, "1行目"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + Header, "1行目"},
        {"22 fields", Header + fields22 + a, "2行目"},
        {"24 fields", Header + a.substr(0, a.size() - 2) + ",\"\"\r\n" + a, "2行目"},
        {"LF line end inside", Header + a.substr(0, a.size() - 2) + "\n" + a, "2行目"},
        {"empty line inside", Header + a + "\r\n" + a, "3行目"},
        {"unquoted field", Header + a + "x," + a.substr(1), "3行目"},
        {"stray quote", Header + a + "\"a\"b\"," + a, "3行目"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir.File("out.csv"), c.content);
        const ExistingOutput out = ReadExistingOutput(dir.File("out.csv"));
        EXPECT_EQ(out.Status, ExistingOutput::Kind::Refused);
        EXPECT_NE(out.Problem.find(c.line), std::string::npos) << out.Problem;
        EXPECT_TRUE(out.DoneUrls.empty());
        // Ours but damaged further on, or not ours at all: the window asks differently.
        EXPECT_EQ(out.HasHeader, std::string(c.line) != "1行目");
        EXPECT_EQ(ReadFile(dir.File("out.csv")), c.content);
    }

    TempDir dir;
    std::filesystem::create_directory(dir.File("folder.csv"));
    EXPECT_EQ(ReadExistingOutput(dir.File("folder.csv")).Status, ExistingOutput::Kind::Refused);
    EXPECT_EQ(ReadExistingOutput(dir.File("none.csv")).Status, ExistingOutput::Kind::Missing);
}

TEST(ExistingOutput, AppendingCutsTheBrokenTailAndKeepsEveryWholeLine) {
    TempDir dir;
    const std::string path = dir.File("out.csv");
    const std::string a = Record("https://x/1/"), b = Record("https://x/2/");
    WriteFile(path, Header + a + b.substr(0, 30));
    const ExistingOutput out = ReadExistingOutput(path);
    ASSERT_EQ(out.Status, ExistingOutput::Kind::Resumable);

    CsvFile file;
    ASSERT_TRUE(file.OpenForAppend(path, out.WholeSize));
    ASSERT_TRUE(file.WriteLine(b.substr(0, b.size() - 2)));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFile(path), Header + a + b);
}

TEST(ExistingOutput, TheEncodingIsReadFromTheFileAndTheOtherIsRefused) {
    const std::string utf8 = CsvFileStart(TextEncoding::Utf8);
    const std::string cp932 = CsvFileStart(TextEncoding::ShiftJis);
    const std::optional<TextEncoding> none;
    struct Case {
        const char* name;
        std::string content;
        std::optional<TextEncoding> file;    // what the file says
        std::optional<TextEncoding> asked;   // --encoding or the file type chosen
        std::optional<TextEncoding> result;  // none: refused
    };
    const Case cases[] = {
        {"empty, nothing asked", "", none, none, TextEncoding::ShiftJis},
        {"empty, UTF-8 asked", "", none, TextEncoding::Utf8, TextEncoding::Utf8},
        {"UTF-8 mark only", utf8.substr(0, 3), TextEncoding::Utf8, none, TextEncoding::Utf8},
        {"UTF-8 with a record", utf8 + Record("https://x/a/"), TextEncoding::Utf8,
         TextEncoding::Utf8, TextEncoding::Utf8},
        {"UTF-8, Shift-JIS asked", utf8, TextEncoding::Utf8, TextEncoding::ShiftJis, none},
        {"Shift-JIS cut in its header", cp932.substr(0, 5), TextEncoding::ShiftJis, none,
         TextEncoding::ShiftJis},
        {"Shift-JIS, UTF-8 asked", cp932 + Record("https://x/a/"), TextEncoding::ShiftJis,
         TextEncoding::Utf8, none},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.File("list.csv"), c.content);
        const ExistingOutput file = ReadExistingOutput(dir.File("list.csv"));
        ASSERT_EQ(file.Status, ExistingOutput::Kind::Resumable) << file.Problem;
        EXPECT_EQ(file.Encoding, c.file);
        std::string refusal;
        EXPECT_EQ(ResumeEncoding(file, c.asked, refusal), c.result);
        EXPECT_EQ(refusal.empty(), c.result.has_value()) << refusal;
    }
    // A record after the UTF-8 header is read where the header ends.
    WriteFile(dir.File("list.csv"), utf8 + Record("https://x/a/"));
    EXPECT_EQ(ReadExistingOutput(dir.File("list.csv")).Records, 1);
}

}  // namespace
}  // namespace kel
