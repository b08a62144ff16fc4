// The INI reader and the configuration check on an arbitrary file, then a write
// that must keep it readable.
// The file lives in /dev/shm, where the writer's fsync costs nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/config.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path =
        "/dev/shm/kelmora-ini-fuzz-" + std::to_string(getpid()) + ".ini";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    kel::LoadConfig(path);
    kel::IniFile ini(path);
    ini.ReadString("Config", "Category", "");
    ini.ReadInteger("Config", "Areasel", 0);
    ini.ReadString("Site", "MainSiteBase", "");
    ini.WriteInteger("Config", "Areasel", -1);
    ini.WriteString("Config", "Area", "0101");
    if (ini.ReadString("Config", "Area", "") != "0101") __builtin_trap();
    return 0;
}
