#include "common/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace kel {
namespace {

TEST(PathsTest, FilesAreFoundBesideTheExecutableFromAnyWorkingFolder) {
    const std::string binDir =
        std::filesystem::canonical(KELMORA_BIN_DIR).string() + "/";  // where tests are built
    const std::string before = std::filesystem::current_path().string();
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(ExecutableDir(), binDir);
    EXPECT_EQ(ExecutablePath(PageFile), binDir + "db/tmp.dat");
    ASSERT_EQ(chdir(before.c_str()), 0);
}

}  // namespace
}  // namespace kel
