// A small worker-thread class: a stop request the work polls, and a blocking
// hand-over of calls onto the front end's main thread.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace kel {

// Runs a call on the front end's main thread and returns only when it has run.
class MainThreadDispatcher {
public:
    virtual ~MainThreadDispatcher() = default;
    virtual void RunOnMainThread(const std::function<void()>& call) = 0;
};

class WorkerThread {
public:
    explicit WorkerThread(MainThreadDispatcher& dispatcher) : dispatcher_(dispatcher) {}
    // Waits for run to return. A derived class whose run uses its own
    // members must join in its own destructor, before they are destroyed.
    virtual ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void Start();  // runs Run on a new thread; nothing runs before this is called
    void Join();   // safe to call more than once
    void RequestStop() { stopRequested_.store(true); }
    bool StopRequested() const { return stopRequested_.load(); }
    const std::atomic<bool>& StopFlag() const { return stopRequested_; }

protected:
    virtual void Run() = 0;
    void RunOnMainThread(const std::function<void()>& call) { dispatcher_.RunOnMainThread(call); }

private:
    MainThreadDispatcher& dispatcher_;
    std::atomic<bool> stopRequested_{false};
    std::thread thread_;
};

}  // namespace kel
