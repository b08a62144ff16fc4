// Steps shared by the listing and search harvesters: starting a pair, fetching
// its page, reading the reported result count and handing a detail page over.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/pattern.h"
#include "harvest/my_thread.h"

namespace kel {

using Extractor = void (*)(ExtractContext&, const std::string&);

// Zeroes ResultCount, DoneCount and PageNumber and sets AreaName from the area list.
void BeginPair(TMyThread& thread);

// Fetches a listing or search page and returns its lines (none when there is no
// page). A page that got no response at all, before any record was written,
// marks the run as unable to reach the site.
std::vector<std::string> FetchListingPage(TMyThread& thread, const std::string& url);

// Reads ResultCount from the first count line: the whole match of `countPattern`
// on that line, tags removed, trimmed, every "件" removed, trimmed again, as a
// plain decimal number (0 otherwise). Lines that are not count lines are
// followed by a look at the stop request.
void ReadResultCount(TMyThread& thread, const std::vector<std::string>& lines,
                     const std::function<bool(std::string_view)>& isCountLine,
                     const Pattern& countPattern);

// A plain decimal integer, or 0 for any other text.
int CountFromText(std::string_view text);

// Runs ShowProgressStatus on the main thread.
void ShowStatus(TMyThread& thread);

// Calls `extract` for `url`, counts the page in DoneCount and shows the status.
void HandOver(TMyThread& thread, Extractor extract, const std::string& url);

// `url` up to its first "?".
std::string CutAtQuery(const std::string& url);

// Whether the trimmed `line` begins with `prefix` (exact, case-sensitive).
bool BeginsWith(std::string_view line, std::string_view prefix);
inline bool Contains(std::string_view line, std::string_view marker) {
    return line.find(marker) != std::string_view::npos;
}

}  // namespace kel
