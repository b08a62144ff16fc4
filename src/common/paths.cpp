/*
 * Works out the location of each file from a snapshot of the process environment, then creates the
 * per-user folders. A portable environment settles everything at once; otherwise build-time
 * package folders are combined with folders of the user. Failures travel in Error rather than as
 * exceptions, so it has to be read before the paths are used.
 */
#include "common/paths.h"

#include "build_info.h"

namespace kel {

namespace {

// An XDG variable counts only when it holds an absolute path; otherwise the
// base-directory rules say to use the default.
std::string XdgFolder(const std::string& value, const std::string& fallback) {
    return value.starts_with('/') ? value : fallback;
}

std::string WithSlash(std::string folder) {
    if (!folder.ends_with('/')) folder += '/';
    return folder;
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
    // A relative or empty home becomes "", which XdgFolder then passes on as "no default".
    const std::string home = environment.Home.starts_with('/') ? WithSlash(environment.Home) : "";
    const std::string config =
        XdgFolder(environment.XdgConfigHome, home.empty() ? "" : home + ".config");
    const std::string cache =
        XdgFolder(environment.XdgCacheHome, home.empty() ? "" : home + ".cache");
    // A missing home matters only if an XDG folder needs it: absolute config and cache folders are
    // enough without one.
    if (config.empty() || cache.empty()) {
        paths.Error =
            "ユーザーのホームフォルダーが分からないため、設定の保存先を決められません。"
            "環境変数 HOME を設定してください。";
        return paths;
    }
    // With home "/home/u" and no XDG values this gives "/home/u/.config/kelmora/".
    const std::string userConfig = WithSlash(config) + "kelmora/";
    const std::string userCache = WithSlash(cache) + "kelmora/";
    const std::string locks = environment.XdgRuntimeDir.starts_with('/')
                                  ? WithSlash(environment.XdgRuntimeDir) + "kelmora/"
                                  : userCache;

    paths.DatabaseFile = std::string(build::DataDir) + "kel_data.db";
    // A relative CaFile is taken from the folder of the file that names it.
    paths.ConfigFiles = {{std::string(build::ConfigDir) + "config.ini", build::ConfigDir},
                         {userConfig + "config.ini", userConfig}};
    paths.SettingsFile = userConfig + "kel.ini";
    paths.PageFile = userCache + "tmp.dat";
    paths.RunLockFile = locks + "run.lock";
    paths.InstanceLockFile = locks + "Kelmora_Search.lock";
    paths.Licences = std::string(build::DocDir) + "copyright";
    paths.UserFolders = {userConfig, userCache};
    // Without an absolute runtime folder the locks share the cache folder, which is already
    // listed.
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
