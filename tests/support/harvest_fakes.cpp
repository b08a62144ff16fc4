/*
 * Runs a HarvestWorker against fake pages, a fake postal lookup and a front end that turns each
 * call into a text event. HarvestRig::Make takes the locks, swaps the fakes into the setup and
 * creates the worker; Run then starts and joins it, while MakeForPair leaves it unstarted for
 * direct harvester calls. The rig's options are read in Make, so a test sets them beforehand.
 * Events are guarded by a mutex because the worker may report from its own thread.
 */
#include "support/harvest_fakes.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "common/text.h"
#include "harvest/run/run_preparation.h"
#include "harvest/run/selection_lists.h"
#include "platform/line_list.h"

namespace kel::test {

void RecordingFrontEnd::RunOnMainThread(const std::function<void()>& call) { call(); }

void RecordingFrontEnd::ResetProgress() { Record("reset " + std::to_string(state_.ProgressTotal)); }
void RecordingFrontEnd::StepProgress() { Record("step"); }
void RecordingFrontEnd::ShowProgressStatus() {
    // Category 2 with 3 of 10 done on page 4 gives "status 2|<area>|3/10 p4". A page number of 0
    // leaves out the page part.
    Record("status " + std::to_string(state_.CategoryIndex) + "|" +
           ShiftJisToUtf8(state_.AreaName) + "|" + std::to_string(state_.DoneCount) + "/" +
           std::to_string(state_.ResultCount) +
           (state_.PageNumber > 0 ? " p" + std::to_string(state_.PageNumber) : "") +
           (state_.CoolDownCause.empty() ? "" : " cool-down " + state_.CoolDownCause));
}
void RecordingFrontEnd::EndRunOnMainThread(const RunResult& result) {
    result_ = result;
    // Asked during the call itself, since the answer may differ once the worker has finished.
    runningAtEnd_ = Worker != nullptr && Worker->Running();
    Record("end");
}

void RecordingFrontEnd::Record(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
}

std::vector<std::string> RecordingFrontEnd::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::string> RecordingFrontEnd::StatusEvents() const {
    std::vector<std::string> result;
    for (const std::string& event : Events())
        if (event.starts_with("status ")) result.push_back(event.substr(7));
    return result;
}

Selection MakeSelection(const std::vector<int>& categories, const std::vector<int>& areas,
                        AreaMode mode) {
    Selection selection;
    selection.Mode = mode;
    // The area list depends on the mode, so an area index means a position in this mode's list.
    // The check marks get the same length.
    selection.AreaItems = AreaItemsForMode(mode);
    selection.CategoryChecked.assign(6, false);
    selection.AreaChecked.assign(selection.AreaItems.size(), false);
    // at() throws for an index outside 0 to 5 instead of writing past the end.
    for (int category : categories) selection.CategoryChecked.at(category) = true;
    for (int area : areas) selection.AreaChecked.at(area) = true;
    return selection;
}

HarvestRig::HarvestRig() {
    Pages->PageFilePath = PageFilePath();
    Postal.Code.clear();
}

HarvestWorker& HarvestRig::Make(Selection selection) {
    // These overwrite what the caller's selection held, so the rig's fields decide.
    selection.AllPages = AllPages;
    selection.MaxPages = MaxPages;
    // The locks as a front end takes them.
    RunPreparation preparation(PageFilePath(), "");
    std::optional<RunRefusal> refused = preparation.TakeDataFolder();
    // The output is tried only when the data folder was granted; either refusal ends in the
    // exception below.
    if (!refused) refused = preparation.TakeOutput(OutputPath(), false, std::nullopt);
    if (refused) throw std::runtime_error("the run cannot start: " + refused->Text);
    RunSetup setup = preparation.TakeSetup();
    setup.Sites.MainSiteBase = MainSite;
    setup.Sites.ClinicSiteBase = ClinicBase;
    // The setup holds the address of Postal, and the Sleep function below captures the rig, so the
    // rig must stay in place as long as its worker.
    setup.Postal = &Postal;
    setup.Pages = Pages;
    setup.Resume = Resume;
    setup.PageStopGrace = PageStopGrace;
    // The pages are in memory: only the cool-downs wait.
    setup.Time.Sleep = [this](std::chrono::milliseconds step, const std::atomic<bool>*) {
        // Each call is noted, even the one that brings the stop. With StopInCoolDown the request
        // is made first, then the step reports false.
        CoolDownSteps.push_back(step);
        if (!StopInCoolDown) return true;
        Worker->RequestStop();
        return false;
    };
    // This destroys the worker of an earlier Make, so references to that one are no longer valid.
    Worker = std::make_unique<HarvestWorker>(Front, State, std::move(selection), std::move(setup));
    Front.Worker = Worker.get();
    return *Worker;
}

void HarvestRig::Run(Selection selection) {
    Make(std::move(selection)).Start();
    Worker->Join();
}

PairContext& HarvestRig::MakeForPair(int category, int area, AreaMode mode) {
    PairContext& pair = Make(MakeSelection({category}, {area}, mode)).Pair();
    // The worker is not started here, so the indexes and the open output file that go with the
    // pair are set by hand.
    State.CategoryIndex = category;
    State.AreaIndex = area;
    if (!State.OutputFile.Open(OutputPath())) throw std::runtime_error("cannot open output");
    return pair;
}

std::vector<std::string> HarvestRig::OutputLines() const {
    // Binary mode keeps the bytes as written, with no line-end translation on Windows.
    std::ifstream in(OutputPath(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return SplitLines(content.str());
}

}  // namespace kel::test
