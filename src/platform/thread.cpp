/*
 * Starts, joins and tears down the worker; Join skips a thread never started or already joined.
 */
#include "platform/thread.h"

namespace kel {

WorkerThread::~WorkerThread() { Join(); }

void WorkerThread::Start() {
    thread_ = std::thread([this] { Run(); });
}

void WorkerThread::Join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace kel
