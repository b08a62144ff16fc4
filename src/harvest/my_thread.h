// The worker of one run: opens the output file, walks every checked category for
// every checked area, and hands each pair to its listing harvester.
#pragma once

#include <memory>
#include <string>

#include "common/config.h"
#include "extract/extract_context.h"
#include "harvest/front_end.h"
#include "harvest/run_state.h"
#include "platform/thread.h"

namespace kel {

struct RunSetup {
    Config Sites;                    // MainSiteBase, ClinicSiteBase, CaFile
    std::string OutputPath;          // the CSV file of this run
    std::string PageFilePath;        // ProgramPaths::PageFile
    std::string RunLockPath;         // ProgramPaths::RunLockFile; empty: PageFilePath + ".lock"
    PostalLookup* Postal = nullptr;  // owned by the front end, outlives the run
    // Where pages come from; when empty, the network through the page file.
    // Tests hand in their own source.
    std::shared_ptr<PageSource> Pages;
};

class TMyThread : public TThread {
public:
    TMyThread(FrontEnd& frontEnd, RunState& state, Selection selection, RunSetup setup);
    // Stops a run still going and joins it before any member below is destroyed:
    // the running Execute uses them all.
    ~TMyThread() override;

    // What the harvesters use.
    RunState& State() { return state_; }
    const Selection& GetSelection() const { return selection_; }
    const Config& Sites() const { return setup_.Sites; }
    PageSource& Pages() { return *pages_; }
    ExtractContext& Extraction() { return extraction_; }
    FrontEnd& Front() { return frontEnd_; }
    // Runs one of the front end's progress routines on the main thread.
    void Synchronize(void (FrontEnd::*routine)());

protected:
    void Execute() override;

private:
    void RunHarvest();

    FrontEnd& frontEnd_;
    RunState& state_;
    Selection selection_;
    RunSetup setup_;
    std::shared_ptr<PageSource> pages_;
    ExtractContext extraction_;
};

}  // namespace kel
