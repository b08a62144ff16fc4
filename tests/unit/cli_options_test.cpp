// The command line of kelmora-cli parsed: what each option and command fills
// in, and the message of each usage error.
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kel::cli {
namespace {

// Any test that expects a usable command line goes through here. A failed parse records the
// parser's own message and then hands back default options, so the caller's field checks still run
// instead of reading an empty result.
Options Parsed(const std::vector<std::string>& args) {
    const ParsedOptions parsed = ParseOptions(args);
    EXPECT_TRUE(parsed.Value) << parsed.Error;
    return parsed.Value.value_or(Options{});
}

TEST(CliOptions, AHarvestTakesEachOfItsOptions) {
    const Options options = Parsed({"-c",
                                    "0,ネイルサロン",
                                    "-a",
                                    "all",
                                    "-m",
                                    "new",
                                    "-o",
                                    "out",
                                    "--resume",
                                    "--all-pages",
                                    "--max-pages",
                                    "7",
                                    "--main-site",
                                    "https://m.example",
                                    "--clinic-site=https://c.example",
                                    "--ca-file",
                                    "ca.pem",
                                    "--encoding",
                                    "utf-8",
                                    "--postal-literal",
                                    "--previous",
                                    "old.csv"});
    EXPECT_EQ(options.Kind, Command::Harvest);
    EXPECT_EQ(options.Categories, "0,ネイルサロン");
    EXPECT_EQ(options.Areas, "all");
    EXPECT_EQ(options.Mode, AreaMode::NewListings);
    EXPECT_EQ(options.Output, "out");
    EXPECT_TRUE(options.Resume);
    EXPECT_TRUE(options.AllPages);
    EXPECT_EQ(options.MaxPages, 7);
    EXPECT_EQ(options.MainSite, "https://m.example");
    EXPECT_EQ(options.ClinicSite, "https://c.example");
    EXPECT_EQ(options.CaFile, "ca.pem");
    EXPECT_EQ(options.Encoding, TextEncoding::Utf8);
    EXPECT_TRUE(options.PostalLiteral);
    EXPECT_EQ(options.Previous, "old.csv");

    // What is not given keeps its default.
    const Options plain = Parsed({"-o", "out", "-a", "0", "-c", "1"});
    EXPECT_EQ(plain.Mode, AreaMode::AllStores);
    EXPECT_FALSE(plain.Resume || plain.AllPages || plain.PostalLiteral);
    EXPECT_FALSE(plain.MaxPages || plain.MainSite || plain.ClinicSite || plain.CaFile ||
                 plain.Encoding);
}

TEST(CliOptions, ModesAndEncodingsHaveTheirSpellings) {
    const std::vector<std::string> harvest = {"-c", "0", "-a", "0", "-o", "x"};
    const auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), harvest.begin(), harvest.end());
        return Parsed(more);
    };
    EXPECT_EQ(with({"-m", "all"}).Mode, AreaMode::AllStores);
    EXPECT_EQ(with({"-m", "new"}).Mode, AreaMode::NewListings);
    for (const char* utf8 : {"utf-8", "utf8", "UTF-8"})
        EXPECT_EQ(with({"--encoding", utf8}).Encoding, TextEncoding::Utf8) << utf8;
    for (const char* cp932 : {"cp932", "CP932"})
        EXPECT_EQ(with({"--encoding", cp932}).Encoding, TextEncoding::ShiftJis) << cp932;
}

TEST(CliOptions, PostalAndExtractTakeTheirOptions) {
    const Options postal = Parsed({"--postal", "東京都", "--postal-explain", "大阪府"});
    EXPECT_EQ(postal.Kind, Command::Postal);
    EXPECT_EQ(postal.Addresses, (std::vector<std::string>{"東京都", "大阪府"}));
    EXPECT_TRUE(postal.PostalExplain);
    EXPECT_EQ(Parsed({"--postal", "-"}).Addresses, std::vector<std::string>{"-"});

    const Options page =
        Parsed({"--extract", "clinic", "--page", "p.html", "--url", "https://u/", "--tel-page",
                "t.html", "--category", "5", "--utf8", "--encoding", "cp932"});
    EXPECT_EQ(page.Kind, Command::Extract);
    EXPECT_EQ(page.ExtractKind, "clinic");
    EXPECT_EQ(page.Page, "p.html");
    EXPECT_EQ(page.Url, "https://u/");
    EXPECT_EQ(page.TelPage, "t.html");
    EXPECT_EQ(page.Category, 5);
    EXPECT_TRUE(page.Utf8);
    EXPECT_EQ(page.Encoding, TextEncoding::ShiftJis);
    EXPECT_EQ(Parsed({"--extract=hair", "--pages", "list.txt"}).PagesList, "list.txt");
    EXPECT_EQ(
        Parsed({"--extract", "salon", "--page", "p", "--url", "u", "--category", "0"}).Category, 0);
}

TEST(CliOptions, ACompareTakesTwoListsAndTheChangesFile) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--compare", "old.csv", "new.csv", "-o", "changes"},
          std::vector<std::string>{"-o", "changes", "--compare", "old.csv", "new.csv"}}) {
        const Options options = Parsed(args);
        EXPECT_EQ(options.Kind, Command::Compare);
        EXPECT_EQ(options.CompareFiles, (std::vector<std::string>{"old.csv", "new.csv"}));
        EXPECT_EQ(options.Output, "changes");
    }
}

TEST(CliOptions, HelpAndVersionEndTheCommandLineWhereTheyStand) {
    // Parsing ends at the first of these options. That is why the unknown --frobnicate after
    // --version does no harm, why "-c 0 --help" is not refused for lacking -a and -o, and why
    // --help wins over a later --version.
    const std::pair<std::vector<std::string>, Command> cases[] = {
        {{"-h"}, Command::Help},
        {{"--help"}, Command::Help},
        {{"--version"}, Command::Version},
        {{"-c", "0", "--help"}, Command::Help},
        {{"--version", "--frobnicate"}, Command::Version},
        {{"--help", "--version"}, Command::Help},
    };
    for (const auto& [args, command] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(Parsed(args).Kind, command);
    }
    // An error before them is still an error.
    EXPECT_FALSE(ParseOptions({"--frobnicate", "--help"}).Value);
}

TEST(CliOptions, EachUsageErrorSaysWhatIsWrong) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "何をするかを指定してください。"},
        {{"--postal-literal"}, "何をするかを指定してください。"},
        {{"--encoding", "utf-8"}, "何をするかを指定してください。"},
        {{"--frobnicate"}, "不明なオプション「--frobnicate」です。"},
        {{"-x=1"}, "不明なオプション「-x=1」です。"},
        {{"--frobnicate=1"}, "不明なオプション「--frobnicate」です。"},
        {{"-c", "0", "-a", "0", "-o"}, "オプション「-o」に値がありません。"},
        {{"-c", "0", "--postal", "東京都"},
         "オプション「--postal」はこの使い方では指定できません。"},
        {{"--postal", "東京都", "--page", "p"},
         "オプション「--page」はこの使い方では指定できません。"},
        {{"--postal", "東京都", "--resume"}, "--resume は取得（-c、-a、-o）と一緒に使います。"},
        {{"--extract", "hair", "--all-pages"},
         "--all-pages は取得（-c、-a、-o）と一緒に使います。"},
        {{"-c", "0", "--utf8"}, "--utf8 は --extract と一緒に使います。"},
        {{"-m", "news"}, "-m には all（全店舗）か new（新規掲載店のみ）を指定してください。"},
        {{"-c", "0", "--encoding", "latin1"},
         "--encoding には utf-8（全文字を保持）か "
         "cp932（Shift-JIS・Excel向け）を指定してください。"},
        {{"--extract", "nail"},
         "--extract の種類「nail」は使えません。hair、salon、clinic "
         "のいずれかを指定してください。"},
        {{"--max-pages", "0"}, "--max-pages には 1 以上のページ数を指定してください。"},
        {{"--max-pages", "5x"}, "--max-pages には 1 以上のページ数を指定してください。"},
        {{"--category", "6"}, "--category には 0 から 5 の分類番号を指定してください。"},
        {{"--category", "-1"}, "--category には 0 から 5 の分類番号を指定してください。"},
        {{"--page", "p.html", "--url", "u"},
         "--extract で hair、salon、clinic のいずれかを指定してください。"},
        {{"-a", "0", "-o", "x"}, "-c で美容サロン分類を指定してください。"},
        {{"-c", "0", "-o", "x"}, "-a でエリアを指定してください。"},
        {{"-c", "0", "-a", "0"}, "-o で出力ファイルを指定してください。"},
        {{"-c", "0", "-a", "0", "-o", "x", "--max-pages", "5"},
         "--max-pages は --all-pages と一緒に使います。"},
        {{"--postal", "東京都", "--encoding", "utf-8"},
         "--encoding は取得（-c、-a、-o）か --extract と一緒に使います。"},
        {{"--postal", "-", "--postal", "東京都"},
         "--postal - （標準入力）は他の住所と一緒には指定できません。"},
        {{"--extract", "hair"},
         "--extract には --page か --pages のどちらか一方を指定してください。"},
        {{"--extract", "hair", "--page", "p", "--pages", "l"},
         "--extract には --page か --pages のどちらか一方を指定してください。"},
        {{"--extract", "hair", "--page", "p"},
         "--page には --url でそのページの URL を指定してください。"},
        {{"--extract", "hair", "--pages", "l", "--tel-page", "t"},
         "--pages では --url、--tel-page、--category は一覧ファイルの各行に書いてください。"},
        {{"--postal", "東京都", "-o", "x"}, "オプション「-o」はこの使い方では指定できません。"},
        {{"--compare", "old.csv"},
         "--compare には前回のリストと新しいリストの2つのファイルを指定してください。"},
        {{"--compare", "old.csv", "new.csv"},
         "--compare には -o で変化の一覧の保存先を指定してください。"},
        {{"--compare", "old.csv", "new.csv", "-o", "c", "--encoding", "utf-8"},
         "--compare の変化の一覧は新しいリストの文字コードで書き出すため、--encoding "
         "は指定できません。"},
        {{"-c", "0", "--compare", "old.csv", "new.csv"},
         "--compare はこの使い方では指定できません。"},
        {{"--compare", "old.csv", "new.csv", "--previous", "p"},
         "オプション「--previous」はこの使い方では指定できません。"},
    };
    for (const auto& [args, error] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ParsedOptions parsed = ParseOptions(args);
        EXPECT_FALSE(parsed.Value);
        EXPECT_EQ(parsed.Error, error);
    }
}

}  // namespace
}  // namespace kel::cli
