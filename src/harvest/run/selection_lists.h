// The fixed items of the selection lists as UTF-8 text, for front ends without
// a window toolkit, and the output-name rule of a run.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/run/area_mode.h"

namespace kel {

// The six categories, by category index.
extern const std::array<std::string_view, 6> CategoryNames;
// The areas of the all-stores mode: the 47 prefectures in JIS X 0401 order.
extern const std::array<std::string_view, 47> PrefectureNames;
// The areas of the new-listings mode: the nine region items ("北海道エリア", ...).
extern const std::array<std::string_view, 9> RegionItemNames;

// The area list's items for a mode (regions or prefectures), CP932, as a run's
// Selection holds them.
std::vector<std::string> AreaItemsForMode(AreaMode areaMode);

// `path` with ".csv" appended unless its file name already ends in ".csv" in
// any letter case ("list.txt" -> "list.txt.csv", "list.CSV" stays).
std::string WithCsvExtension(const std::string& path);

}  // namespace kel
