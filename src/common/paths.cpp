#include "common/paths.h"

#include <unistd.h>

#include <vector>

namespace kel {

std::string ExecutableDir() {
    // /proc/self/exe names the running file even when started through a link or
    // from another working folder; grow the buffer until the whole path fits.
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return "./";
        if (static_cast<size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(length));
            return path.substr(0, path.rfind('/') + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string ExecutablePath(const char* relative) { return ExecutableDir() + relative; }

}  // namespace kel
