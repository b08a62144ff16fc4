// A small worker-thread class in the manner of the original platform's thread:
// an atomic Terminated flag and a blocking Synchronize onto the main thread.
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
    // Waits for Execute to return. A derived class whose Execute uses its own
    // members must join in its own destructor, before they are destroyed.
    virtual ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void Start();    // starts Execute on a new thread (the thread is created "suspended")
    void WaitFor();  // joins; safe to call more than once
    void Terminate() { terminated_.store(true); }
    bool Terminated() const { return terminated_.load(); }
    const std::atomic<bool>& TerminatedFlag() const { return terminated_; }

protected:
    virtual void Execute() = 0;
    void Synchronize(const std::function<void()>& call) { dispatcher_.RunOnMainThread(call); }

private:
    MainThreadDispatcher& dispatcher_;
    std::atomic<bool> terminated_{false};
    std::thread thread_;
};

}  // namespace kel
