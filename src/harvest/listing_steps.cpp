#include "harvest/listing_steps.h"

#include <charconv>

#include "common/text.h"

namespace kel {

void BeginPair(HarvestWorker& thread) {
    RunState& state = thread.State();
    state.ResultCount = 0;
    state.DoneCount = 0;
    state.PageNumber = 0;
    const std::vector<std::string>& items = thread.GetSelection().AreaItems;
    const int index = state.AreaIndex;
    state.AreaName = index >= 0 && index < static_cast<int>(items.size()) ? Trim(items[index]) : "";
}

LineList FetchListingPage(HarvestWorker& thread, const std::string& url) {
    Page page = thread.Pages().Fetch(url, PageKind::Listing);
    if (!page.Responded) {
        HarvestState nothingYet = HarvestState::NothingYet;
        thread.Front().HarvestResult.compare_exchange_strong(nothingYet,
                                                             HarvestState::SiteUnreachable);
    } else if (page.Read) {
        // The site answers after all (a listing read on its second try, or the
        // next pair's): an earlier page without a response no longer makes the
        // run one that could not reach it.
        HarvestState unreachable = HarvestState::SiteUnreachable;
        thread.Front().HarvestResult.compare_exchange_strong(unreachable, HarvestState::NothingYet);
    }
    return std::move(page.Lines);
}

int CountFromText(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

bool ReadResultCount(HarvestWorker& thread, const LineList& lines,
                     const std::function<bool(std::string_view)>& isCountLine,
                     const Pattern& countPattern) {
    for (std::string_view line : lines) {
        const std::string trimmed = Trim(line);
        if (isCountLine(trimmed)) {
            if (auto match = countPattern.FindFirst(Utf8ToShiftJis(trimmed))) {
                const std::string digits = Trim(RemoveAll(Trim(StripTags(*match)), KEL_SJIS("件")));
                thread.State().ResultCount = CountFromText(digits);
            }
            return false;
        }
        if (thread.Terminated()) return false;
    }
    // A page without any count line is no listing (a maintenance page served as
    // one, an empty body), not a listing of no salons.
    return thread.Pages().RejectPage() != RunPageSource::NoFailure;
}

void ShowStatus(HarvestWorker& thread) { thread.Synchronize(&FrontEnd::ShowProgressStatus); }

bool HandOver(HarvestWorker& thread, Extractor extract, const std::string& url) {
    RunState& state = thread.State();
    FrontEnd& front = thread.Front();
    bool written = true;
    if (thread.AlreadyInFile(url)) {
        // Carrying on from an earlier run: this salon is in the file already.
        ++front.Counts.DetailsSkipped;
        front.HarvestResult = HarvestState::RecordWritten;
    } else {
        thread.Pages().BeginRecord();
        const Extraction extraction = extract(thread.Extraction(), url, state.CategoryIndex);
        // A salon that lost a page it needs, or whose reading the stop request cut
        // short, writes no record: a resume (or the second try, when the portal
        // failed) fetches it again. Nor does a page without a salon name, which
        // is no salon's page (a maintenance page) and is tried again as such.
        written = !thread.Pages().RecordLost() && !extraction.CutShort;
        if (written && extraction.Record[sfName].empty()) {
            thread.Pages().RejectPage();
            written = false;
        }
        if (written) {
            if (!state.OutputFile.WriteLine(BuildCsvLine(extraction.Record.Values))) {
                throw OutputFileError(
                    "出力ファイルに書き込めませんでした。ディスクの空き容量と保存先を確認してくださ"
                    "い"
                    "。");
            }
            front.HarvestResult = HarvestState::RecordWritten;
        } else if (const int failure = thread.Pages().LostBy();
                   failure != RunPageSource::NoFailure) {
            thread.NoteRetry({failure, state.CategoryIndex, state.AreaIndex, extract, url, {}});
        }
    }
    ++state.DoneCount;
    ShowStatus(thread);
    return written;
}

std::string CutAtQuery(const std::string& url) { return url.substr(0, url.find('?')); }

}  // namespace kel
