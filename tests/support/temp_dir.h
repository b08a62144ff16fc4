// A temporary folder for one test, removed with everything in it on destruction.
//
//   kel::TempDir dir;
//   std::string page = dir.File("tmp.dat");  // dir.Path() + "/tmp.dat"
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/native_path.h"

namespace kel {

class TempDir {
public:
    TempDir() {
        // A new folder of a random name (created by this call alone, or tried again).
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const std::filesystem::path folder =
                base / ("kelmora-" + std::to_string(random()) + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(folder, error)) {
                std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::replace, error);
                path_ = Utf8Path(folder);
            }
        }
        if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(NativePath(path_), ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace kel
