// Stand-ins for a harvest run's surroundings: a front end that records what the
// worker asks of it, and a rig that holds it with the page source and postal
// lookup fakes and a worker worker.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "harvest/run/front_end.h"
#include "harvest/run/harvest_worker.h"
#include "harvest/run/run_state.h"
#include "support/extract_fakes.h"
#include "support/temp_dir.h"

namespace kel::test {

// Runs every call at once on the calling thread and writes down what happened:
// "reset 6", "step", "status <category>|<area name>|<done>/<total>[ p<page>]
// [ cool-down <cause>]", "end" (the page number when every result page is
// followed, the cause while the run cools down), and keeps the result the run
// ended with.
class RecordingFrontEnd : public FrontEnd {
public:
    explicit RecordingFrontEnd(const RunState& state) : state_(state) {}
    void RunOnMainThread(const std::function<void()>& call) override;
    void ResetProgress() override;
    void StepProgress() override;
    void ShowProgressStatus() override;
    void EndRunOnMainThread(const RunResult& result) override;

    // How the run ended, once it has (empty before).
    const RunResult& Result() const { return result_; }
    // Whether the worker still said it was running when it told its end.
    bool RunningAtEnd() const { return runningAtEnd_; }
    const HarvestWorker* Worker = nullptr;  // the rig's, set when it is made
    std::vector<std::string> Events() const;
    std::vector<std::string> StatusEvents() const;  // only the "status ..." ones

private:
    void Record(std::string event);
    const RunState& state_;
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    RunResult result_;
    bool runningAtEnd_ = false;
};

// The smallest salon pages: a name and nothing else. Of a nail, eyelash,
// relaxation or esthetic salon, of a hair salon and of a clinic.
inline constexpr const char* NamedSalonPage =
    "<html>\n<p class=\"detailTitle\">サロン</p>\n</html>\n";
inline constexpr const char* NamedHairSalonPage =
    "<p class=\"detailTitle\"><a href=\"x\">ヘアサロン</a></p>\n";
inline constexpr const char* NamedClinicPage =
    "<header><h1 class=\"clinic-header__name\">クリニック</h1></header>\n";

// A salon listing (nail, eyelash, relaxation, esthetic) that reports no salon.
inline constexpr const char* NoSalonListing =
    "<option><span class=\"numberOfResult\">0</span>件</option>\n";

inline constexpr const char* MainBase = "https://main.test";
inline constexpr const char* ClinicBase = "https://clinic.test";

// A selection with the given category and area indexes checked.
Selection MakeSelection(const std::vector<int>& categories, const std::vector<int>& areas,
                        AreaMode mode = AreaMode::AllStores);

// Everything one run needs, with the output file and page file in a temporary folder.
struct HarvestRig {
    TempDir Folder;
    RunState State;
    RecordingFrontEnd Front{State};
    FakePostalLookup Postal;  // finds nothing: Code is cleared
    std::shared_ptr<MemoryPageSource> Pages = std::make_shared<MemoryPageSource>();
    std::unique_ptr<HarvestWorker> Worker;
    std::string MainSite = MainBase;  // MainSiteBase of the runs made from here on
    bool AllPages = false;            // and their every-result-page option
    int MaxPages = Selection::DefaultMaxPages;
    // The file the runs made from here on carry on from (empty: written afresh).
    std::shared_ptr<const ExistingOutput> Resume;
    std::chrono::milliseconds PageStopGrace = RunSetup().PageStopGrace;
    // The steps of the cool-downs of the runs, noted instead of waited.
    std::vector<std::chrono::milliseconds> CoolDownSteps;
    // Set: the stop request comes during the first step of a cool-down.
    bool StopInCoolDown = false;

    HarvestRig();
    // Creates the worker (not started) for `selection`.
    HarvestWorker& Make(Selection selection);
    // Creates the worker, runs the whole run and waits for its end.
    void Run(Selection selection);
    // For calling a harvester directly: the pair context of a worker with the output file open.
    PairContext& MakeForPair(int category, int area, AreaMode mode = AreaMode::AllStores);

    std::string OutputName = "out.csv";  // in Folder
    std::string OutputPath() const { return Folder.File(OutputName); }
    std::string PageFilePath() const { return Folder.File("tmp.dat"); }
    // The output file's lines (CP932, without their CR LF).
    std::vector<std::string> OutputLines() const;
};

}  // namespace kel::test
