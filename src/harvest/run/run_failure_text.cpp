/*
 * Sorts the exception that ended a run into a user message and an outcome, using one ordered chain
 * of handlers. Each message ends by saying that the records fetched so far are kept.
 */
#include "harvest/run/run_failure_text.h"

#include <cerrno>
#include <new>
#include <stdexcept>

#include "harvest/output/output_file.h"
#include "net/download.h"
#include "net/page_source.h"
#include "platform/file_system.h"
#include "postal/postal_lookup.h"

namespace kel {

std::string RunFailureText(const std::string& outputPath, RunOutcome& runError) {
    const char* const kept = "それまでに取得した店舗情報はファイルに保存されています。";
    try {
        // Rethrows the exception the caller is handling so that the handlers below can pick it by
        // type; with none being handled, this would end the program through std::terminate.
        throw;
    } catch (const PageFileError& e) {
        // A full disk that also holds the output file is the output's fault too.
        runError =
            OnSameFileSystem(e.Path(), outputPath) && e.Error() != EACCES && e.Error() != EPERM
                ? RunOutcome::OutputFileError
                : RunOutcome::RunFailed;
        // The text names the page file's folder whichever outcome was set: ENOSPC on a disk shared
        // with the output gives OutputFileError, while EACCES on that same disk gives RunFailed.
        return "ページの一時ファイルを保存するフォルダー「" + FolderOf(e.Path()) +
               "」に書き込めないため、取得処理を中止しました。\n" + FileErrorText(e.Error()) +
               "\n" + kept;
    } catch (const OutputFileError&) {
        runError = RunOutcome::OutputFileError;
        return std::string(
                   "出力ファイルへの書き込みに失敗したため、取得処理を中止しました。\n"
                   "ディスクの空き容量を確認してください。\n") +
               kept;
    } catch (const CertificateError& e) {
        runError = RunOutcome::RunFailed;
        return std::string(e.what()) + "\n取得処理を中止しました。\n" + kept;
    } catch (const PostalDatabaseError& e) {
        runError = RunOutcome::RunFailed;
        return std::string(
                   "郵便番号データベースを読み込めなかったため、取得処理を中止しました。\n") +
               e.what() + "\n" + kept;
    } catch (const std::bad_alloc&) {
        runError = RunOutcome::RunFailed;
        return std::string("メモリが不足したため、取得処理を中止しました。\n") + kept;
    } catch (const std::exception& e) {
        // Handlers are tried in order, so this one must stay below std::bad_alloc, which derives
        // from std::exception.
        runError = RunOutcome::RunFailed;
        return std::string("予期しないエラーのため、取得処理を中止しました。\n") + e.what() + "\n" +
               kept;
    } catch (...) {
        runError = RunOutcome::RunFailed;
        return std::string("予期しないエラーのため、取得処理を中止しました。\n") + kept;
    }
}

}  // namespace kel
