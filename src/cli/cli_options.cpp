/*
 * Turns the argument list into a filled Options or one error message for the user. Each argument
 * goes to the reader for comparisons, for switches or for options with a value. The readers share
 * one optional command: the first option bound to a command sets it, and later bound options must
 * agree, so the user never names a harvest outright. The first error ends the parse. Checks for
 * missing or clashing options wait until every argument is read, so they do not depend on the
 * order given.
 */
#include "cli/cli_options.h"

#include <charconv>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "extract/category.h"

namespace kel::cli {

namespace {

// The options without a value: each sets its switch, and most belong to one command.
struct FlagOption {
    std::string_view Name;
    // Names the bool member to set, which lets ReadFlag handle each row alike.
    bool Options::*Field;
    std::optional<Command> Bound;  // the command it goes with, if only one
    // May be null only where Bound is empty, because ReadFlag returns it only after a clash with
    // Bound.
    const char* Misplaced;         // said when it comes with another command
};

const FlagOption* FindFlag(std::string_view name) {
    static const FlagOption flags[] = {
        {"--resume", &Options::Resume, Command::Harvest,
         "--resume は取得（-c、-a、-o）と一緒に使います。"},
        {"--all-pages", &Options::AllPages, Command::Harvest,
         "--all-pages は取得（-c、-a、-o）と一緒に使います。"},
        {"--utf8", &Options::Utf8, Command::Extract, "--utf8 は --extract と一緒に使います。"},
        {"--postal-literal", &Options::PostalLiteral, std::nullopt, nullptr},
    };
    // The pointer returned leads into the static table, so it stays valid after the call.
    for (const FlagOption& flag : flags)
        if (flag.Name == name) return &flag;
    return nullptr;
}

// Options that take a value, and the command each belongs to (none: more than one).
const std::map<std::string, std::optional<Command>>& ValueOptions() {
    // clang-format off
    static const std::map<std::string, std::optional<Command>> options = {
        {"-c", Command::Harvest},          {"-a", Command::Harvest},
        {"-m", Command::Harvest},          {"-o", std::nullopt},
        {"--previous", Command::Harvest},
        {"--main-site", Command::Harvest}, {"--clinic-site", Command::Harvest},
        {"--ca-file", Command::Harvest},   {"--max-pages", Command::Harvest},
        {"--postal", Command::Postal},     {"--extract", Command::Extract},
        {"--page", Command::Extract},      {"--url", Command::Extract},
        {"--tel-page", Command::Extract},  {"--category", Command::Extract},
        {"--pages", Command::Extract},
        {"--postal-explain", Command::Postal},
        {"--encoding", std::nullopt},
    };
    // clang-format on
    return options;
}

std::string Quoted(const std::string& text) { return "「" + text + "」"; }

// Keeps the value of an option taken as given; false when `name` is none of them.
bool KeepText(Options& options, const std::string& name, const std::string& value) {
    // Only options whose text needs no check at this stage belong in these tables. The ones with a
    // restricted value are left to the functions that Apply calls.
    static const std::pair<std::string_view, std::string Options::*> texts[] = {
        {"-c", &Options::Categories},      {"-a", &Options::Areas},
        {"-o", &Options::Output},          {"--previous", &Options::Previous},
        {"--page", &Options::Page},        {"--url", &Options::Url},
        {"--tel-page", &Options::TelPage}, {"--pages", &Options::PagesList},
    };
    // These fields are optional so that an empty value still counts as given: "--main-site="
    // stores an empty string, which ApplyCliConfig then checks like any other.
    static const std::pair<std::string_view, std::optional<std::string> Options::*> sites[] = {
        {"--main-site", &Options::MainSite},
        {"--clinic-site", &Options::ClinicSite},
        {"--ca-file", &Options::CaFile},
    };
    // The lambda is generic because the two tables point to members of different types. Assigning
    // replaces an earlier value, so the last of several equal options wins.
    const auto keep = [&](const auto& table) {
        for (const auto& [option, field] : table) {
            if (option != name) continue;
            options.*field = value;
            return true;
        }
        return false;
    };
    return keep(texts) || keep(sites);
}

// The whole of `value` as a number; nothing when it is not one.
std::optional<int> WholeNumber(const std::string& value) {
    int number = 0;
    // Parsing must also reach the end of the text: "12x" stops at the x and is refused. Empty text
    // and numbers too large for an int come back as errors. A minus sign is accepted, so callers
    // check the range themselves.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return number;
}

std::string ApplyMode(Options& options, const std::string& value) {
    if (value == "all")
        options.Mode = AreaMode::AllStores;
    else if (value == "new")
        options.Mode = AreaMode::NewListings;
    else
        return "-m には all（全店舗）か new（新規掲載店のみ）を指定してください。";
    return {};
}

// Spellings are matched exactly, so "Utf-8" is refused. Encoding stays unset when the option is
// absent, and CheckComplete relies on that to tell whether it was given.
std::string ApplyEncoding(Options& options, const std::string& value) {
    if (value == "utf-8" || value == "utf8" || value == "UTF-8")
        options.Encoding = TextEncoding::Utf8;
    else if (value == "cp932" || value == "CP932")
        options.Encoding = TextEncoding::ShiftJis;
    else
        return "--encoding には utf-8（全文字を保持）か cp932（Shift-JIS・Excel向け）を"
               "指定してください。";
    return {};
}

std::string ApplyExtractKind(Options& options, const std::string& value) {
    if (value != "hair" && value != "salon" && value != "clinic")
        return "--extract の種類" + Quoted(value) +
               "は使えません。hair、salon、clinic のいずれかを指定してください。";
    // Stays empty until --extract is read, which is how Conclude notices that the kind is missing.
    options.ExtractKind = value;
    return {};
}

std::string ApplyMaxPages(Options& options, const std::string& value) {
    const std::optional<int> number = WholeNumber(value);
    // Both 0 and negative numbers are refused here, so a MaxPages set by this function is at least
    // 1.
    if (!number || *number < 1) return "--max-pages には 1 以上のページ数を指定してください。";
    options.MaxPages = *number;
    return {};
}

std::string ApplyCategory(Options& options, const std::string& value) {
    const std::optional<int> number = WholeNumber(value);
    // The upper limit follows the enum, but the message spells the range out, so the two have to
    // change together.
    if (!number || *number < 0 || *number > static_cast<int>(Category::Clinic))
        return "--category には 0 から 5 の分類番号を指定してください。";
    options.Category = *number;
    return {};
}

// Fills `options` from one option and its value; returns an error or "".
std::string Apply(Options& options, const std::string& name, const std::string& value) {
    if (KeepText(options, name, value)) return {};
    // Addresses add up over repeated options, in the order given, where other options overwrite.
    if (name == "--postal" || name == "--postal-explain") options.Addresses.push_back(value);
    // There is one switch for the whole command: a single --postal-explain sets it for the
    // addresses given with --postal as well.
    if (name == "--postal-explain") options.PostalExplain = true;
    if (name == "-m") return ApplyMode(options, value);
    if (name == "--encoding") return ApplyEncoding(options, value);
    if (name == "--extract") return ApplyExtractKind(options, value);
    if (name == "--max-pages") return ApplyMaxPages(options, value);
    if (name == "--category") return ApplyCategory(options, value);
    // The two postal options end here. A name added to ValueOptions without a table row or branch
    // would end here too, accepted but with its value dropped.
    return {};
}

// Reports only the first thing wrong for the settled command, or "" when it is complete.
std::string CheckComplete(const Options& options) {
    switch (options.Kind) {
        case Command::Harvest:
            if (options.Categories.empty()) return "-c で美容サロン分類を指定してください。";
            if (options.Areas.empty()) return "-a でエリアを指定してください。";
            if (options.Output.empty()) return "-o で出力ファイルを指定してください。";
            if (options.MaxPages && !options.AllPages)
                return "--max-pages は --all-pages と一緒に使います。";
            return {};
        case Command::Compare:
            if (options.Output.empty())
                return "--compare には -o で変化の一覧の保存先を指定してください。";
            if (options.Encoding)
                return "--compare の変化の一覧は新しいリストの文字コードで書き出すため、"
                       "--encoding は指定できません。";
            return {};
        case Command::Postal:
            if (options.Encoding)
                return "--encoding は取得（-c、-a、-o）か --extract と一緒に使います。";
            // A lone "-" passes. With two or more addresses a "-" anywhere is refused, even when
            // they are all "-".
            if (options.Addresses.size() > 1)
                for (const std::string& address : options.Addresses)
                    if (address == "-")
                        return "--postal - （標準入力）は他の住所と一緒には指定できません。";
            return {};
        case Command::Extract:
            // The two sides are equal when both options are given or both are missing, so one test
            // covers the two mistakes.
            if (options.PagesList.empty() == options.Page.empty())
                return "--extract には --page か --pages のどちらか一方を指定してください。";
            if (!options.Page.empty() && options.Url.empty())
                return "--page には --url でそのページの URL を指定してください。";
            // In a list of pages these details differ from page to page, so one value for all of
            // them is refused.
            if (!options.PagesList.empty() &&
                (!options.Url.empty() || !options.TelPage.empty() || options.Category))
                return "--pages では --url、--tel-page、--category "
                       "は一覧ファイルの各行に書いてください。";
            return {};
        case Command::Help:
        case Command::Version:
            return {};
    }
    return {};
}

// -o belongs to a harvest and to a comparison only.
std::string CheckOutputOption(const Options& options) {
    // The option table leaves -o unbound because two commands use it, so its misuse with --postal
    // or --extract is caught only here.
    if (options.Output.empty() || options.Kind == Command::Harvest ||
        options.Kind == Command::Compare)
        return {};
    return "オプション「-o」はこの使い方では指定できません。";
}

// Makes `wanted` the command unless another one was chosen already; false then.
bool Choose(std::optional<Command>& command, Command wanted) {
    // Asking for the same command again is fine: -c and then -a both want a harvest, while -c and
    // then --postal clash.
    if (command && *command != wanted) return false;
    command = wanted;
    return true;
}

// Reads "--compare EARLIER NEWER" at arguments[i]; returns an error or "".
std::string ReadCompare(const std::vector<std::string>& arguments, std::size_t& i, Options& options,
                        std::optional<Command>& command) {
    if (!Choose(command, Command::Compare)) return "--compare はこの使い方では指定できません。";
    // With three arguments and i at 0, 2 >= 3 is false and both files exist; with two, 2 >= 2
    // reports the missing one. The second test refuses a repeated --compare.
    if (i + 2 >= arguments.size() || !options.CompareFiles.empty())
        return "--compare には前回のリストと新しいリストの2つのファイルを指定してください。";
    // The two lists, earlier then newer.
    options.CompareFiles = {arguments[i + 1], arguments[i + 2]};
    // Steps over the two file names; the loop in ParseOptions then steps over the option itself.
    i += 2;
    return {};
}

// Sets the switch of `flag`; returns an error or "".
std::string ReadFlag(const FlagOption& flag, Options& options, std::optional<Command>& command) {
    // Setting the switch before the clash check does no harm, since an error makes ParseOptions
    // discard the options.
    options.*flag.Field = true;
    if (flag.Bound && !Choose(command, *flag.Bound)) return flag.Misplaced;
    return {};
}

// Reads the option at arguments[i] and its value, given after "=" or as the next
// argument; returns an error or "".
std::string ReadValueOption(const std::vector<std::string>& arguments, std::size_t& i,
                            Options& options, std::optional<Command>& command) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    // Only names starting with "--" are split, and at the first "=": "--url=a?b=c" gives --url and
    // "a?b=c". A short form such as "-o=x" is looked up whole and reported as unknown.
    if (const std::size_t equals = name.find('='); name.starts_with("--") && equals != name.npos) {
        value = name.substr(equals + 1);
        name.resize(equals);
    }
    const auto option = ValueOptions().find(name);
    if (option == ValueOptions().end()) return "不明なオプション" + Quoted(name) + "です。";
    if (!value) {
        if (i + 1 >= arguments.size()) return "オプション" + Quoted(name) + "に値がありません。";
        // The next argument is taken whatever it looks like, which is what lets "--postal -" work.
        // Advancing the caller's index keeps the value from being read as an option.
        value = arguments[++i];
    }
    // -o and --encoding have no bound command and so choose none; given alone, they end in
    // Conclude's first error.
    if (option->second && !Choose(command, *option->second))
        return "オプション" + Quoted(name) + "はこの使い方では指定できません。";
    return Apply(options, name, *value);
}

// Settles the command once every argument is read and checks that it has what
// it needs; returns an error or "".
std::string Conclude(Options& options, std::optional<Command> command) {
    if (!command) return "何をするかを指定してください。";
    options.Kind = *command;
    // Options such as --page or --utf8 choose extraction by themselves, so the command can be
    // Extract without --extract having been given.
    if (options.Kind == Command::Extract && options.ExtractKind.empty())
        return "--extract で hair、salon、clinic のいずれかを指定してください。";
    // Runs before CheckComplete, so a misplaced -o is reported ahead of whatever else the command
    // lacks.
    if (std::string error = CheckOutputOption(options); !error.empty()) return error;
    return CheckComplete(options);
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& arguments) {
    Options options;
    std::optional<Command> command;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // Returns at once, without looking at later arguments or running the final checks. An
        // error in an earlier argument is still reported first, and a "--help" standing where an
        // option expects its value is taken as that value.
        if (name == "-h" || name == "--help" || name == "--version") {
            options.Kind = name == "--version" ? Command::Version : Command::Help;
            return {options, {}};
        }
        std::string error;
        if (name == "--compare")
            error = ReadCompare(arguments, i, options, command);
        else if (const FlagOption* flag = FindFlag(name))
            error = ReadFlag(*flag, options, command);
        else
            error = ReadValueOption(arguments, i, options, command);
        if (!error.empty()) return {std::nullopt, error};
    }
    if (std::string error = Conclude(options, command); !error.empty())
        return {std::nullopt, error};
    return {options, {}};
}

// The option names, defaults and exit codes are written out by hand here, so a change to the
// tables or limits above does not reach the user until this text is changed too.
const char* UsageText() {
    return "使い方:\n"
           "  kelmora-cli -c 分類 -a エリア [-m all|new] -o ファイル [--resume]\n"
           "              [--all-pages [--max-pages N]]\n"
           "              [--main-site URL] [--clinic-site URL] [--ca-file PEM]\n"
           "              [--encoding utf-8|cp932] [--previous 前回のファイル]\n"
           "  kelmora-cli --compare 前回のファイル 新しいファイル -o 変化の一覧\n"
           "  kelmora-cli --postal 住所 [--postal 住所 ...]\n"
           "  kelmora-cli --postal -        （住所を標準入力から1行に1つずつ）\n"
           "  kelmora-cli --postal-explain 住所   （郵便番号と、どの照合で見つかったか）\n"
           "  kelmora-cli --extract hair|salon|clinic --page ファイル --url URL\n"
           "              [--tel-page ファイル] [--category N] [--encoding utf-8|cp932] [--utf8]\n"
           "  kelmora-cli --extract hair|salon|clinic --pages 一覧ファイル\n"
           "              [--encoding utf-8|cp932] [--utf8]\n"
           "  kelmora-cli --version       （版、郵便番号データ、ライセンス）\n"
           "\n"
           "分類・エリアはカンマ区切りで、画面の表示どおりの名前（ネイルサロン、東京都、関東エリア"
           "）、\n"
           "0 から数えた番号、またはすべてを表す all で指定します。\n"
           "-m all は都道府県ごとの全店舗、-m new は地域ごとの新規掲載店です（既定は all）。\n"
           "--all-pages は一覧・検索結果の次のページもたどって全ページを取得します（既定は\n"
           "1ページ目のみ）。--max-pages N は組み合わせごとに読むページ数の上限です（既定 500）。\n"
           "--resume は中断した取得の続きから始め、ファイルにある店舗を飛ばして追記します。\n"
           "--encoding は出力の文字コードです。cp932（既定）は Excel 向けの Shift-JIS、\n"
           "utf-8 はページのすべての文字を保持する UTF-8（BOM 付き）です。--resume では\n"
           "ファイルの文字コードで続けます（別の文字コードを指定するとエラーになります）。\n"
           "--previous は前回のリストを最新にします。前回のリストにある店舗はその行を写し、\n"
           "新しい店舗だけを読み込みます。新規掲載と掲載終了を 出力ファイル.changes.csv に\n"
           "書き出します（前回のリストは書き換えません。文字コードは前回のリストと同じです）。\n"
           "--compare は2つのリストを比べ、新規掲載・変更・掲載終了の一覧を書き出します。\n"
           "--postal-literal を付けると、郵便番号を住所どおりの照合だけで探します\n"
           "（db/config.ini の [Postal] Fallbacks=0 と同じ。以前の一覧と同じ結果になります）。\n"
           "\n"
           "読み込めなかったページは 出力ファイル.failed.tsv に記録し、サイトの不調によるものは\n"
           "最後にもう一度取得します。\n"
           "\n"
           "終了コード: 0 店舗情報を書き出した  1 該当なし  2 使い方・設定の誤り  3 中断\n"
           "            4 サイトに接続できない  5 出力ファイルのエラー  6 取得中のエラー\n"
           "            7 取得は終わったが、読み込めなかったページがある（1 より優先）\n";
}

}  // namespace kel::cli
