/*
 * Tries to lock the output file and, when that fails, turns the lock's state into a message for
 * the user and an error kind for the caller.
 */
#include "harvest/output/output_lock.h"

#include "platform/file_system.h"

namespace kel {

std::string OutputUnusableText(const std::string& outputPath, int error) {
    return "出力ファイル「" + outputPath + "」を開けませんでした。\n" +
           PathErrorText(outputPath, error);
}

// `refusal` and `refusedAs` are set only on failure; with a lock returned they keep what the
// caller had in them.
std::unique_ptr<FileLock> TakeOutputLock(const std::string& outputPath, std::string& refusal,
                                         RunError& refusedAs) {
    auto lock = std::make_unique<FileLock>();
    if (lock->TryLock(outputPath, LockedFile::Document)) return lock;
    if (lock->HeldElsewhere()) {
        refusedAs = RunError::RunFailed;
        refusal = "別の取得処理が出力ファイル「" + outputPath +
                  "」に書き込み中のため、開始できませんでした。\n"
                  "その処理が終わってから再度実行するか、別のファイルを指定してください。";
    } else {
        refusedAs = RunError::OutputFile;
        refusal = OutputUnusableText(outputPath, lock->LastError());
    }
    return nullptr;
}

}  // namespace kel
