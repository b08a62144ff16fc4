#include "harvest/listings/listing_steps.h"

#include <algorithm>
#include <charconv>

#include "common/text.h"
#include "extract/record_frame.h"
#include "platform/ascii_case.h"

namespace kel {

void BeginPair(PairContext& pair) {
    RunState& state = pair.State;
    state.ResultCount = 0;
    state.DoneCount = 0;
    state.PageNumber = 0;
    state.DetailsFound = RunState::NotYetRead;
    state.LastPage = false;
    const std::vector<std::string>& items = pair.RunSelection.AreaItems;
    const int index = state.AreaIndex;
    state.AreaName = index >= 0 && index < static_cast<int>(items.size()) ? Trim(items[index]) : "";
}

LineList FetchListingPage(PairContext& pair, const std::string& url) {
    Page page = pair.Pages.Fetch(url, PageKind::Listing);
    return std::move(page.Lines);
}

int CountFromText(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

bool ReadResultCount(PairContext& pair, const LineList& lines,
                     const std::function<bool(std::string_view)>& isCountLine,
                     const Pattern& countPattern) {
    pair.State.DetailsFound = 0;
    for (std::string_view line : lines) {
        const std::string trimmed = Trim(line);
        if (isCountLine(trimmed)) {
            if (auto match = countPattern.FindFirst(Utf8ToShiftJis(trimmed))) {
                const std::string digits =
                    Trim(RemoveAll(Trim(StripTags(*match)), KEL_SHIFT_JIS("件")));
                pair.State.ResultCount = CountFromText(digits);
            }
            return false;
        }
        if (pair.StopRequested()) return false;
    }
    // A page without any count line is no listing (a maintenance page served as
    // one, an empty body), not a listing of no salons.
    return pair.Pages.RejectPage() != RunPageSource::NoFailure;
}

void FoundDetails(PairContext& pair, int count) {
    RunState& state = pair.State;
    state.DetailsFound = std::max(state.DetailsFound, 0) + std::max(count, 0);
}

int CountMarkedLines(const LineList& lines, std::string_view marker) {
    int count = 0;
    for (std::string_view line : lines) count += HasMarker(line, marker) ? 1 : 0;
    return count;
}

void ShowStatus(PairContext& pair) { pair.RunOnMainThread(&FrontEnd::ShowProgressStatus); }

namespace {

void WriteRecordLine(RunState& state, const std::vector<std::string>& values) {
    if (!state.OutputFile.WriteLine(BuildCsvLine(values)))
        throw OutputFileError(
            "出力ファイルに書き込めませんでした。ディスクの空き容量と保存先を確認してください。");
}

// The report line of the page a salon that wrote no record lost to, or
// NoFailure when the stop request cut its reading short.
int LostPageOf(PairContext& pair, RecordFate fate, const Extraction& extraction) {
    switch (fate) {
        case RecordFate::PageLost:
            if (const FetchedPage* lost = FailedPageOf(extraction))
                return lost->Ending == PageEnding::NotThePage
                           ? pair.Pages.RejectPage(lost->Kind)
                           : pair.Pages.FailureOf(lost->Url, lost->Kind);
            break;
        case RecordFate::NoSalon:
            return pair.Pages.RejectPage(PageKind::Detail);
        case RecordFate::Written:
        case RecordFate::CutShort:
            break;
    }
    return RunPageSource::NoFailure;
}

// Reads the salon from its pages; whether its record was written.
bool ReadSalon(PairContext& pair, Extractor extract, const std::string& url,
               const std::string& shown) {
    RunState& state = pair.State;
    const SteadyClock::time_point started = pair.Progress.Now();
    pair.Pages.BeginSalon();
    Extraction extraction = extract(pair.Extractor, url, state.CategoryIndex);
    if (!shown.empty()) SetPageUrl(extraction.Record, shown);
    // A salon that lost a page it needs, or whose reading the stop request cut
    // short, writes no record: a resume (or the second try, when the portal
    // failed) fetches it again. Nor does a page without a salon name, which
    // is no salon's page (a maintenance page) and is tried again as such.
    const RecordFate fate = FateOf(extraction);
    const bool written = fate == RecordFate::Written;
    if (written) {
        WriteRecordLine(state, extraction.Record.Values);
        pair.Ledger.NoteRecordFound();
        pair.Progress.DetailRead(started);
    }
    const int failure = LostPageOf(pair, fate, extraction);
    pair.Pages.EndSalon(written, failure);
    if (failure != RunPageSource::NoFailure)
        pair.Ledger.NoteRetry(
            {failure, state.CategoryIndex, state.AreaIndex, extract, url, {}, shown});
    return written;
}

}  // namespace

bool HandOverSalon(PairContext& pair, Extractor extract, const std::string& url,
                   const std::string& shown) {
    bool inFile = true;  // skipped, copied or written
    const RunLedger::SalonSource source = pair.Ledger.SourceOf(shown.empty() ? url : shown);
    if (source.InFile) {
        // Carrying on from an earlier run: this salon is in the file already.
        pair.Ledger.NoteRecordFound();
    } else if (source.Previous) {
        // An update run: the earlier list's line, as it stands.
        WriteRecordLine(pair.State, source.Previous->Values());
        pair.Ledger.NoteRecordFound();
        pair.Progress.DetailCopied();
    } else {
        inFile = ReadSalon(pair, extract, url, shown);
    }
    ++pair.State.DoneCount;
    ShowStatus(pair);
    return inFile;
}

std::optional<std::string> HrefValue(std::string_view text) {
    constexpr std::string_view attribute = "href=\"";
    for (std::size_t at = 0; at + attribute.size() <= text.size(); ++at) {
        if (!EqualsIgnoringAsciiCase(text.substr(at, attribute.size()), attribute)) continue;
        const std::size_t start = at + attribute.size();
        const std::size_t quote = text.find('"', start);
        if (quote == std::string_view::npos) return std::nullopt;
        return std::string(text.substr(start, quote - start));
    }
    return std::nullopt;
}

std::string CutAtQuery(const std::string& url) { return url.substr(0, url.find('?')); }

}  // namespace kel
