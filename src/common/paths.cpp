#include "common/paths.h"

#include "build_info.h"
#include "platform/native_path.h"

namespace kel {

namespace {

// An XDG variable counts only when it holds an absolute path; otherwise the
// base-directory rules say to use the default.
std::string XdgFolder(const std::string& value, const std::string& fallback) {
    return IsAbsolutePath(value) ? value : fallback;
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || !IsPathSeparator(folder.back())) folder += '/';
    return folder;
}

// What the package put in `folder`: there, or beside the executable when relative.
std::string Installed(const PathEnvironment& environment, const char* folder) {
    return IsAbsolutePath(folder) ? folder : environment.ExecutableDir + folder;
}

}  // namespace

// InstanceLockFile and UserFolders stay empty here, so StartupPaths creates no folder in portable
// mode.
ProgramPaths PortablePaths(const std::string& folder) {
    ProgramPaths paths;
    paths.Portable = true;
    paths.DatabaseFile = folder + DatabaseFile;
    // A relative CaFile has always been taken from the executable's folder.
    paths.ConfigFiles = {{folder + ConfigFile, folder}};
    paths.SettingsFile = folder + SettingsFile;
    paths.PageFile = folder + PageFile;
    paths.RunLockFile = paths.PageFile + ".lock";
    paths.Licences = folder + "licenses/";
    return paths;
}

ProgramPaths DecidePaths(const PathEnvironment& environment) {
    if (environment.PortableDbFolder) return PortablePaths(environment.ExecutableDir);

    ProgramPaths paths;
    const std::string home = IsAbsolutePath(environment.Home) ? WithSlash(environment.Home) : "";
    const std::string config =
        XdgFolder(environment.XdgConfigHome, home.empty() ? "" : home + ".config");
    const std::string cache =
        XdgFolder(environment.XdgCacheHome, home.empty() ? "" : home + ".cache");
    if (config.empty() || cache.empty()) {
        paths.Error =
            "ユーザーのホームフォルダーが分からないため、設定の保存先を決められません。"
            "環境変数 HOME を設定してください。";
        return paths;
    }
    const std::string userConfig = WithSlash(config) + "kelmora/";
    const std::string userCache = WithSlash(cache) + "kelmora/";
    const std::string locks = IsAbsolutePath(environment.XdgRuntimeDir)
                                  ? WithSlash(environment.XdgRuntimeDir) + "kelmora/"
                                  : userCache;

    paths.DatabaseFile = Installed(environment, build::DataDir) + "kel_data.db";
    // A relative CaFile is taken from the folder of the file that names it.
    const std::string sharedConfig = Installed(environment, build::ConfigDir);
    paths.ConfigFiles = {{sharedConfig + "config.ini", sharedConfig},
                         {userConfig + "config.ini", userConfig}};
    paths.SettingsFile = userConfig + "kel.ini";
    paths.PageFile = userCache + "tmp.dat";
    paths.RunLockFile = locks + "run.lock";
    paths.InstanceLockFile = locks + "Kelmora_Search.lock";
    paths.Licences = Installed(environment, build::Licences);
    paths.UserFolders = {userConfig, userCache};
    if (locks != userCache) paths.UserFolders.push_back(locks);
    return paths;
}

ProgramPaths StartupPaths() {
    ProgramPaths paths = DecidePaths(ReadPathEnvironment());
    for (const std::string& folder : paths.UserFolders) {
        // Stops at the first failure, keeping its message; the paths themselves stay filled in.
        if (!paths.Error.empty()) break;
        if (!MakePrivateFolder(folder))
            paths.Error =
                "フォルダー " + folder + " を作成できません。書き込めるか確認してください。";
    }
    return paths;
}

}  // namespace kel
