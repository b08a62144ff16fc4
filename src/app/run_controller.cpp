#include "run_controller.h"

#include <QCoreApplication>
#include <QThread>
#include <future>

#include "harvest/run/run_report.h"

namespace kel {

RunController::RunController(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("runController"));
}

RunController::~RunController() {
    {
        const std::lock_guard lock(dispatchMutex_);
        closing_ = true;
    }
    if (worker_) worker_->RequestStop();
    // Calls the worker posted before closing_ was set release it without running.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    worker_.reset();
    endedWorker_.reset();
}

void RunController::start(Selection selection, RunSetup setup) {
    endedWorker_.reset();  // the previous run's worker has made its last call
    outcome_ = RunOutcome::Normal;
    closeRequested_ = false;
    result_ = {};  // also when the worker cannot start: no earlier run's figures
    state_.Whole = {};
    coolingDown_ = false;
    timer_ = setup.Time;
    try {
        worker_ =
            std::make_unique<HarvestWorker>(*this, state_, std::move(selection), std::move(setup));
        worker_->Start();
    } catch (const std::exception& error) {
        worker_.reset();
        RunResult failed;
        failed.ErrorText = std::string("取得処理を開始できませんでした。\n") + error.what();
        failed.Error = RunError::RunFailed;
        EndRunOnMainThread(failed);
    }
}

void RunController::cancel() {
    if (!canCancel()) return;
    outcome_ = RunOutcome::Cancelled;
    worker_->RequestStop();
}

void RunController::requestClose() {
    // Also once the worker has left its run: its end (still on its way) ends the program.
    outcome_ = RunOutcome::Cancelled;
    closeRequested_ = true;
    if (worker_) worker_->RequestStop();
}

bool RunController::workerRunning() const {
    const HarvestWorker* worker = worker_ ? worker_.get() : endedWorker_.get();
    return worker != nullptr && worker->Running();
}

void RunController::reapWorker() {
    // Inside the worker's last call (a box of the end of the run is open) the
    // worker still waits for it; the call posts another reap when it returns.
    if (!inWorkerCall_) endedWorker_.reset();
}

void RunController::ResetProgress() { emit progressReset(state_.ProgressTotal); }

QString RunController::statusText() {
    statusParts_.clear();
    for (const StatusPart& part : ProgressStatusParts(state_, timer_))
        statusParts_.append(
            {QString::fromStdString(part.Text), QString::fromStdString(part.Short), part.Rank});
    QString text;
    for (const LinePart& part : statusParts_) text += part.Text;
    return text;
}

void RunController::StepProgress() { emit pairStarted(statusText()); }

void RunController::ShowProgressStatus() {
    coolingDown_ = !state_.CoolDownCause.empty();
    emit statusChanged(statusText());
}

void RunController::EndRunOnMainThread(const RunResult& result) {
    endedWorker_ = std::move(worker_);
    result_ = result;
    outcome_ = OutcomeOfRun(outcome_, result_);
    emit ended(outcome_);
}

void RunController::RunOnMainThread(const std::function<void()>& call) {
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    // Owned by both sides: the worker may return as soon as it is set.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    {
        const std::lock_guard lock(dispatchMutex_);
        if (closing_) return;
        QMetaObject::invokeMethod(
            this,
            [this, &call, done] {
                // Pairs with the worker's lock above: what it wrote before the call
                // is seen here (the event queue's own locking is Qt's).
                { const std::lock_guard seen(dispatchMutex_); }
                if (!closing_) {
                    inWorkerCall_ = true;
                    call();
                    inWorkerCall_ = false;
                }
                done->set_value();
                // The worker whose run has just ended is joined once it is free to end.
                if (endedWorker_)
                    QMetaObject::invokeMethod(this, &RunController::reapWorker,
                                              Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }
    finished.wait();
}

}  // namespace kel
