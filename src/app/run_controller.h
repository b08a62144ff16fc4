// The window's side of a run that the engine sees: it owns the worker, is the
// engine's front end, hands the worker's calls onto the main thread and reports
// them as signals. The main window decides what the user is shown.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <mutex>

#include "eliding_label.h"
#include "harvest/run/front_end.h"
#include "harvest/run/harvest_worker.h"
#include "harvest/run/run_outcome.h"
#include "harvest/run/run_state.h"

namespace kel {

class RunController : public QObject, public FrontEnd {
    Q_OBJECT

public:
    explicit RunController(QObject* parent = nullptr);
    // Stops a run still going and waits for its worker.
    ~RunController() override;

    // A run has started and its end has not been handled yet.
    bool isActive() const { return worker_ != nullptr; }
    // The user may still ask this run to stop: it is going and no stop is under way.
    bool canCancel() const { return workerRunning() && outcome_ == RunOutcome::Normal; }
    // The run's worker is still inside its run: false once it has left it, also
    // while its end is being handled.
    bool workerRunning() const;
    const RunState& state() const { return state_; }
    // The status line of the last progress call in pieces (see ProgressStatusParts).
    QList<LinePart> statusParts() const { return statusParts_; }
    // The run requests nothing while the portal is given time (its last status said so).
    bool coolingDown() const { return coolingDown_; }
    // How the last run ended, once its end has been handled (empty before).
    const RunResult& result() const { return result_; }
    // The reason given with a failed end, plain Japanese.
    QString errorText() const { return QString::fromStdString(result_.ErrorText); }

    // Starts a worker on `selection`; its end arrives through ended(), also when
    // the worker could not be started.
    void start(Selection selection, RunSetup setup);
    // The user confirmed the cancel question.
    void cancel();
    // The user confirmed closing the window during the run: the run stops as on
    // a cancel, and its end then closes the window.
    void requestClose();
    // The window is to close once the run has ended.
    bool closeRequested() const { return closeRequested_; }

signals:
    void progressReset(int pairs);
    // At the start of each pair: the status text naming it. state().Whole holds
    // the whole run's progress.
    void pairStarted(const QString& text);
    // After each salon and at the end of a pair: the status text. state().Whole
    // holds the whole run's progress.
    void statusChanged(const QString& text);
    void ended(kel::RunOutcome outcome);

private:
    void ResetProgress() override;
    void StepProgress() override;
    void ShowProgressStatus() override;
    void EndRunOnMainThread(const RunResult& result) override;
    void RunOnMainThread(const std::function<void()>& call) override;
    // Joins the worker whose run has ended.
    void reapWorker();
    // The status text of the run as it stands, kept in pieces too.
    QString statusText();

    RunState state_;
    Timer timer_;  // the run's: the status line's cool-down is seen at its wall clock
    RunOutcome outcome_ = RunOutcome::Normal;  // how the run was asked to end, then how it ended
    bool closeRequested_ = false;
    RunResult result_;
    std::unique_ptr<HarvestWorker> worker_;
    std::unique_ptr<HarvestWorker> endedWorker_;  // ended, joined once its last call has returned
    bool inWorkerCall_ = false;                   // a call of the worker is running
    bool coolingDown_ = false;
    QList<LinePart> statusParts_;

    // Calls from the worker onto the main thread. Once closing_ is set no call is
    // posted any more, and those already posted return without running.
    std::mutex dispatchMutex_;
    bool closing_ = false;
};

}  // namespace kel
