// The output-name rule shared by the window and the command line.
#include "harvest/run/selection_lists.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

TEST(WithCsvExtension, AppendsCsvUnlessTheFileNameEndsInCsvInAnyCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"list", "list.csv"},
        {"list.csv", "list.csv"},
        {"list.CSV", "list.CSV"},
        {"list.Csv", "list.Csv"},
        {"list.txt", "list.txt.csv"},
        {"/home/u/data.csv.d/list", "/home/u/data.csv.d/list.csv"},  // a folder's dot is not it
        {"list.csvx", "list.csvx.csv"},
        {"一覧.csv", "一覧.csv"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(WithCsvExtension(given), expected) << given;
}

}  // namespace
}  // namespace kel
