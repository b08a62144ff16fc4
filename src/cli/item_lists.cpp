/*
 * Turns a comma-separated LIST into one checked flag per item. Each trimmed piece is either "all"
 * or goes through FindItem, which tries it as an index and then as an item text. The first piece
 * that matches nothing ends the parse with a message naming the accepted values, and no flags.
 */
#include "cli/item_lists.h"

#include <charconv>

#include "common/text.h"

namespace kel::cli {

namespace {

constexpr std::string_view AreaSuffix = "エリア";

// The index of `text` among `items`, or -1.
int FindItem(std::string_view text, std::span<const std::string_view> items) {
    int index = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    // A piece that is wholly a number is settled here: out of range it gives -1 and is not tried
    // as a text. "3x" stops before its end and goes on to the texts.
    if (error == std::errc() && end == text.data() + text.size())
        return index >= 0 && index < static_cast<int>(items.size()) ? index : -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::string_view item = items[i];
        if (text == item) return static_cast<int>(i);
        if (item.ends_with(AreaSuffix) && text == item.substr(0, item.size() - AreaSuffix.size()))
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

CheckedItems ParseItemList(std::string_view list, std::span<const std::string_view> items,
                           std::string_view what) {
    CheckedItems result;
    result.Checked.assign(items.size(), false);
    std::size_t start = 0;
    // `<=` gives the empty piece after a last comma its turn, so "1," is refused, and so is an
    // empty list.
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string piece = Trim(list.substr(start, comma - start));
        start = comma + 1;
        if (piece == "all" || piece == "ALL") {
            // The loop goes on, so a wrong piece after "all" is still an error.
            result.Checked.assign(items.size(), true);
            continue;
        }
        const int index = piece.empty() ? -1 : FindItem(piece, items);
        if (index < 0) {
            std::string known;
            for (std::string_view item : items)
                known += (known.empty() ? "" : "、") + std::string(item);
            return {{},
                    std::string(what) + "「" + piece + "」は見つかりません。\n指定できるのは " +
                        known + "、0 から " + std::to_string(items.size() - 1) +
                        " の番号、または all です。"};
        }
        result.Checked[index] = true;
    }
    return result;
}

}  // namespace kel::cli
