/*
 * Makes one attempt at a file lock and returns either the held lock or a Japanese text saying why
 * the run is refused.
 */
#include "harvest/run/run_lock.h"

#include "platform/file_system.h"

namespace kel {

const char* const RunLockBusyText =
    "別の取得処理が同じデータフォルダー（db）で実行中のため、開始できませんでした。\n"
    "その処理が終わってから再度実行してください。";

std::unique_ptr<FileLock> TakeRunLock(const std::string& runLockPath,
                                      const std::string& pageFilePath, std::string& refusal) {
    auto lock = std::make_unique<FileLock>();
    const std::string lockPath = runLockPath.empty() ? pageFilePath + ".lock" : runLockPath;
    if (lock->TryLock(lockPath)) return lock;
    // The lock object that failed is asked for the reason, so it has to live until both texts are
    // built; lockPath names the folder even when the path was derived.
    refusal = lock->HeldElsewhere()
                  ? std::string(RunLockBusyText)
                  : "データフォルダー「" + FolderOf(lockPath) +
                        "」に書き込めないため、開始できませんでした。\n" +
                        FileErrorText(lock->LastError()) +
                        "\nこのフォルダーに書き込めるユーザーで実行してください。";
    return nullptr;
}

}  // namespace kel
