// kelmora-cli --version: the version and the postal data found when the build was
// configured, and a licence pointer that leads to the licence texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/run_program.h"

namespace kel {
namespace {

TEST(CliVersion, NamesTheVersionThePostalDataAndWhereTheLicencesAre) {
    const ProgramResult result =
        RunProgram(std::string(KELMORA_BIN_DIR) + "/kelmora-cli", {"--version"});
    ASSERT_EQ(result.ExitCode, 0) << result.Errors;
    std::smatch match;
    EXPECT_TRUE(
        std::regex_search(result.Output, std::regex("^kelmora-cli [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << result.Output;
    EXPECT_TRUE(std::regex_search(
        result.Output,
        std::regex(
            "jquery-jpostal-ja [0-9]+\\.[0-9]+\\.[0-9]+（データ日付 [0-9]{4}-[0-9]{2}-[0-9]{2}）")))
        << result.Output;
    ASSERT_TRUE(std::regex_search(result.Output, match, std::regex("ライセンス全文: (.+)\n")))
        << result.Output;
    for (const char* name : {"LICENSE", "jquery-jpostal-ja-MIT.txt", "Unicode-3.0.txt"})
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(match[1].str()) / name))
            << match[1] << name;
}

}  // namespace
}  // namespace kel
