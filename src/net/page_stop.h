// The run's stop request as the reading of a page sees it.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>

namespace kel {

// A page being read when the stop comes gets `grace` more to finish, so that the
// salon it belongs to is still read whole; only a page whose reading goes on
// longer (many megabytes of hostile markup) is cut short, and then the stop
// holds at every later look. The grace counts from the first look that sees the
// stop, anew for each page begun.
class PageStop {
public:
    PageStop() = default;  // never stops
    explicit PageStop(const std::atomic<bool>& requested,
                      std::chrono::milliseconds grace = std::chrono::milliseconds(0))
        : requested_(&requested), grace_(grace) {}

    // Whether to stop reading now. Called by the thread that reads.
    explicit operator bool() const;
    // A page's reading begins: a stop already seen gets a full grace again.
    void BeginPage() { seen_.reset(); }
    // Whether a reading was cut short since the run began: a record read then
    // is not whole.
    bool CutShort() const { return cutShort_; }

private:
    const std::atomic<bool>* requested_ = nullptr;
    std::chrono::milliseconds grace_{0};
    mutable std::optional<std::chrono::steady_clock::time_point> seen_;
    mutable bool cutShort_ = false;
};

}  // namespace kel
