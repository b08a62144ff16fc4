/*
 * Answers whether reading must stop now, and keeps a yes for good.
 */
#include "net/page_stop.h"

namespace kel {

PageStop::operator bool() const {
    if (cutShort_) return true;
    if (requested_ == nullptr || !requested_->load()) return false;
    const auto now = std::chrono::steady_clock::now();
    // With zero grace, this same look already cuts short.
    if (!seen_) seen_ = now;
    cutShort_ = now - *seen_ >= grace_;
    return cutShort_;
}

}  // namespace kel
