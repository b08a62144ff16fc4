#include "platform/thread.h"

namespace kel {

WorkerThread::~WorkerThread() { WaitFor(); }

void WorkerThread::Start() {
    thread_ = std::thread([this] { Execute(); });
}

void WorkerThread::WaitFor() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace kel
