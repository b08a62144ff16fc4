/*
 * Returns the run's file lock, owned by the caller, or null when TryLock fails; an empty lock path
 * means the page file's path plus ".lock".
 */
#include "harvest/run_lock.h"

namespace kel {

const char* const RunLockBusyText =
    "別の取得処理が同じデータフォルダー（db）で実行中のため、開始できませんでした。\n"
    "その処理が終わってから再度実行してください。";

std::unique_ptr<FileLock> TakeRunLock(const std::string& runLockPath,
                                      const std::string& pageFilePath) {
    auto lock = std::make_unique<FileLock>();
    if (!lock->TryLock(runLockPath.empty() ? pageFilePath + ".lock" : runLockPath)) return nullptr;
    return lock;
}

}  // namespace kel
