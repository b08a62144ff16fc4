/*
 * Runs the derived class's run on one std::thread; join skips a call made from that thread itself,
 * which could never finish.
 */
#include "platform/thread.h"

namespace kel {

WorkerThread::~WorkerThread() { join(); }

void WorkerThread::start() {
    thread_ = std::thread([this] { run(); });
}

void WorkerThread::join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace kel
