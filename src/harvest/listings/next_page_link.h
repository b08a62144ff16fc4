// The link from one result page of a listing or search to the next.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include "platform/line_list.h"

namespace kel {

// The href of the page's next-page link, its entities decoded: the first
// <link> or <a> whose rel names "next"; failing that, the first <a> whose
// visible text (tags removed, entities cleaned, trimmed, in CP932) begins with
// "次へ" or "次の". Nothing when the page has neither, or when `stop` is set
// before the scan has found it. The page is read where it lies, never copied.
std::optional<std::string> FindNextPageLink(const LineList& lines, const std::atomic<bool>& stop);

}  // namespace kel
