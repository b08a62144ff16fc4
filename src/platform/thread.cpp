#include "platform/thread.h"

namespace kel {

TThread::~TThread() { WaitFor(); }

void TThread::Start() {
    thread_ = std::thread([this] { Execute(); });
}

void TThread::WaitFor() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace kel
