// Steps shared by the listing and search harvesters: starting a pair, fetching
// its page, reading the reported result count and handing a detail page over.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/pattern.h"
#include "extract/extractors.h"
#include "harvest/listings/pair_context.h"
#include "platform/line_list.h"

namespace kel {

// Zeroes ResultCount, DoneCount and PageNumber, marks the pair's first result
// page as not read yet and sets AreaName from the area list.
void BeginPair(PairContext& pair);

// Fetches a listing or search page and returns its lines (none when there is no
// page). One that got no response at all is noted by the run's page source: the
// run then could not reach the site while nothing is found (see FoundSoFar).
LineList FetchListingPage(PairContext& pair, const std::string& url);

// Reads ResultCount from the first count line: the whole match of `countPattern`
// on that line, tags removed, trimmed, every "件" removed, trimmed again, as a
// plain decimal number (0 otherwise). Lines that are not count lines are
// followed by a look at the stop request. A page read without any count line
// is rejected as no listing: true then.
bool ReadResultCount(PairContext& pair, const LineList& lines,
                     const std::function<bool(std::string_view)>& isCountLine,
                     const Pattern& countPattern);

// The reported result count on hair listings and on search result pages.
inline constexpr std::string_view ResultCountPattern =
    R"(<p><span class="numberOfResult">(.*?)</span>件)";

// A plain decimal integer, or 0 for any other text.
int CountFromText(std::string_view text);

// `count` more detail pages are due from the result page being read: what the
// time left of the run is reckoned from.
void FoundDetails(PairContext& pair, int count);
// The lines of `lines` that hold `marker`.
int CountMarkedLines(const LineList& lines, std::string_view marker);

// Runs ShowProgressStatus on the main thread.
void ShowStatus(PairContext& pair);

// The one place where a salon's record is written: calls `extract` for `url`,
// writes the record line when the extraction's fate (FateOf) says so (a detail
// page without a salon name is rejected as no salon's page), marks
// the run as having found the salon, counts the page in DoneCount and shows the
// status. A salon already in the file the run carries on from is counted and
// shown without any fetch. A salon that lost its record to a page that could not
// be read is noted for the second try. Returns whether the salon is in the file
// now. Throws OutputFileError when the line cannot be written. `url` is what is
// requested; `shown`, when given, the URL as the file writes it (the link's
// characters as the page wrote them, where `url` has them percent-encoded).
bool HandOverSalon(PairContext& pair, Extractor extract, const std::string& url,
                   const std::string& shown = {});

// The value of the first href="..." in `text` (the attribute name in any
// letter case), or nothing when there is none or its closing quote is missing.
std::optional<std::string> HrefValue(std::string_view text);

// `url` up to its first "?".
std::string CutAtQuery(const std::string& url);

}  // namespace kel
