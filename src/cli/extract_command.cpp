#include "cli/extract_command.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/cli_config.h"
#include "common/paths.h"
#include "common/text.h"
#include "extract/category.h"
#include "extract/extractors.h"
#include "harvest/output/output_file.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/line_list.h"
#include "platform/native_path.h"
#include "postal/postal_lookup.h"

namespace kel::cli {

namespace {

// Ties a kind's name on the command line to its extractor and to the category used when a page
// gives none.
struct ExtractKind {
    std::string_view name;
    Extractor extract;
    int defaultCategory;
};

// The names have to match those that Apply accepts for --extract.
constexpr ExtractKind Kinds[] = {
    {"hair", ExtractHairSalon, static_cast<int>(Category::Hair)},
    {"salon", ExtractSalon, static_cast<int>(Category::Nail)},
    {"clinic", ExtractClinic, static_cast<int>(Category::Clinic)},
};

// Asks for a regular file first, so a folder or named pipe is refused before anything tries to
// read it.
bool IsReadable(const std::string& path) {
    return KindOfPath(path) == PathKind::RegularFile && CanRead(path);
}

// Accepts a whole number from 0 to Category::Clinic and nothing around it. `category` may already
// hold the number when an out-of-range one is refused, so use it only after true.
bool ParseCategory(std::string_view text, int& category) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), category);
    return error == std::errc() && end == text.data() + text.size() && category >= 0 &&
           category <= static_cast<int>(Category::Clinic);
}

// The fields of a line of the page list, split at each tab.
std::vector<std::string> TabFields(std::string_view line) {
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.emplace_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// The record line (CR LF included) exactly as a run writes it for this page.
std::string ExtractLine(const ExtractKind& kind, const SavedPage& saved, PostalLookup& postal,
                        TextEncoding encoding) {
    LocalPageSource pages;
    pages.Add(saved.Url, saved.File);
    // The telephone page is filed under the detail URL plus "tel/", so the URL has to end in a
    // slash: "x/" gives "x/tel/".
    if (!saved.TelFile.empty()) pages.Add(saved.Url + "tel/", saved.TelFile);

    const PageStop neverStops;
    ExtractContext context{neverStops, pages, postal, TextForm(encoding)};
    // 0 is a valid category, so only a negative number stands for "not given".
    const int category = saved.Category >= 0 ? saved.Category : kind.defaultCategory;
    return BuildCsvLine(kind.extract(context, saved.Url, category).Record.Values) + "\r\n";
}

const ExtractKind* FindKind(std::string_view name) {
    for (const ExtractKind& kind : Kinds)
        if (kind.name == name) return &kind;
    return nullptr;
}

// The pages to extract: the one of --page, or the usable lines of --pages, whose
// other lines are reported and set `failed`. Nothing when the list cannot be read.
std::optional<std::vector<SavedPage>> PagesToExtract(const Options& options, CliStreams streams,
                                                     bool& failed) {
    if (options.PagesList.empty())
        return std::vector<SavedPage>{
            {options.Page, options.Url, options.TelPage, options.Category.value_or(-1)}};
    std::string error;
    SavedPageList list = ReadSavedPageList(options.PagesList, error);
    if (!error.empty()) {
        WriteText(streams.Err, "kelmora-cli: " + error + "\n");
        return std::nullopt;
    }
    for (const std::string& message : list.Errors)
        WriteText(streams.Err, "kelmora-cli: " + message + "\n");
    failed = !list.Errors.empty();
    return std::move(list.Pages);
}

// Whether the files of `page` can be read; says which cannot.
bool PageFilesReadable(const SavedPage& page, CliStreams streams) {
    bool readable = true;
    for (const std::string* file : {&page.File, &page.TelFile}) {
        if (file->empty() || IsReadable(*file)) continue;
        WriteText(streams.Err, "kelmora-cli: ページファイル「" + *file + "」を読み込めません。\n");
        readable = false;
    }
    return readable;
}

// Writes the record line of `page` to the standard output.
void WriteRecordLine(const ExtractKind& kind, const SavedPage& page, PostalLookup& postal,
                     const Options& options, CliStreams streams) {
    const TextEncoding encoding = options.Encoding.value_or(TextEncoding::ShiftJis);
    const std::string line = ExtractLine(kind, page, postal, encoding);
    // --utf8 shows a Shift-JIS line converted for reading; a UTF-8 line is UTF-8 already.
    const std::string out =
        options.Utf8 && encoding == TextEncoding::ShiftJis ? ShiftJisToUtf8(line) : line;
    std::fwrite(out.data(), 1, out.size(), streams.Out);
    std::fflush(streams.Out);
}

}  // namespace

SavedPageList ReadSavedPageList(const std::string& listPath, std::string& error) {
    SavedPageList list;
    LineList lines;
    if (!IsReadable(listPath) || !LoadLines(listPath, lines)) {
        error = "一覧ファイル「" + listPath + "」を読み込めません。";
        return list;
    }
    const std::filesystem::path folder = NativePath(listPath).parent_path();
    const auto resolve = [&](const std::string& file) {
        return file.empty() || IsAbsolutePath(file) ? file : Utf8Path(folder / NativePath(file));
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        if (Trim(line).empty() || line.starts_with('#')) continue;
        const std::vector<std::string> fields = TabFields(line);
        const std::string where = listPath + " の " + std::to_string(n + 1) + " 行目: ";
        SavedPage page;
        page.File = resolve(fields[0]);
        page.Url = fields.size() > 1 ? fields[1] : "";
        bool ok = fields.size() <= 4 && !page.File.empty() && !page.Url.empty();
        if (ok && fields.size() == 3) {
            const bool digits = !fields[2].empty() &&
                                fields[2].find_first_not_of("0123456789") == std::string::npos;
            if (digits)
                ok = ParseCategory(fields[2], page.Category);
            else
                page.TelFile = resolve(fields[2]);
        } else if (ok && fields.size() == 4) {
            page.TelFile = resolve(fields[2]);
            ok = ParseCategory(fields[3], page.Category);
        }
        if (ok)
            list.Pages.push_back(std::move(page));
        else
            list.Errors.push_back(where +
                                  "「ファイル<TAB>URL[<TAB>電話番号ページ][<TAB>分類番号 "
                                  "0〜5]」の形式ではありません。");
    }
    return list;
}

ExitCode RunExtractCommand(const Options& options, const ProgramPaths& paths, CliStreams streams) {
    const ExtractKind* kind = FindKind(options.ExtractKind);
    if (kind == nullptr) {
        WriteText(
            streams.Err,
            "kelmora-cli: --extract には hair、salon、clinic のいずれかを指定してください。\n");
        return ExitCode::Usage;
    }
    bool failed = false;
    const std::optional<std::vector<SavedPage>> pages = PagesToExtract(options, streams, failed);
    if (!pages) return ExitCode::Usage;

    const std::optional<Config> config = LoadCliConfig(options, paths, streams.Err);
    if (!config) return ExitCode::Usage;
    const std::unique_ptr<PostalDatabase> postal =
        OpenCliPostalDatabase(paths, *config, options.Waits, streams.Err);
    if (!postal) return ExitCode::Usage;

    for (const SavedPage& page : *pages) {
        if (PageFilesReadable(page, streams))
            WriteRecordLine(*kind, page, *postal, options, streams);
        else
            failed = true;
    }
    return failed ? ExitCode::Usage : ExitCode::RecordsWritten;
}

}  // namespace kel::cli
