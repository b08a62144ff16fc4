// Category and area lists of the command line: item texts as the window shows
// them, indexes counted from 0, or "all".
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kel::cli {

struct CheckedItems {
    std::vector<bool> Checked;  // one per item; empty when `Error` is set
    std::string Error;          // plain Japanese (UTF-8)
};

// Parses a comma-separated LIST against `items` (UTF-8). `what` names the list
// in messages ("美容サロン分類", "エリア"). Items without their "エリア" suffix
// are accepted too, so "関東" and "関東エリア" are the same region.
CheckedItems ParseItemList(std::string_view list, std::span<const std::string_view> items,
                           std::string_view what);

}  // namespace kel::cli
