/*
 * Builds up a run's setup in setup_ one step at a time; each step returns nothing on success, or a
 * refusal with its kind and its text. The locks taken are stored in the setup itself, so they stay
 * with it when a front end moves it out. The earlier list's encoding reaches the output step
 * through setup_.Previous, which is why the earlier list has to be taken before the output.
 */
#include "harvest/run/run_preparation.h"

#include <memory>
#include <utility>

#include "harvest/output/list_compare.h"
#include "harvest/output/output_lock.h"
#include "harvest/output/resume.h"
#include "harvest/run/run_lock.h"
#include "platform/file_system.h"

namespace kel {

RunPreparation::RunPreparation(std::string pageFilePath, std::string runLockPath)
    : runLockPath_(std::move(runLockPath)) {
    setup_.PageFilePath = std::move(pageFilePath);
}

std::optional<RunRefusal> RunPreparation::ReadConfig(const std::vector<ConfigSource>& files) {
    // The sites are replaced only when the whole load succeeded; after a refusal setup_.Sites is
    // as it was before.
    ConfigResult loaded = LoadConfig(files);
    if (!loaded.Value) return RunRefusal{RunRefusal::Kind::Config, std::move(loaded.Error)};
    setup_.Sites = std::move(*loaded.Value);
    return std::nullopt;
}

std::optional<RunRefusal> RunPreparation::TakeDataFolder() {
    std::string refusal;
    setup_.RunLock = TakeRunLock(runLockPath_, setup_.PageFilePath, refusal);
    if (!setup_.RunLock) return RunRefusal{RunRefusal::Kind::DataFolder, std::move(refusal)};
    return std::nullopt;
}

std::optional<RunRefusal> RunPreparation::CheckOutputPath(const std::string& outputPath) {
    int pathError = 0;
    // Only the Unreachable case uses pathError, to word the reason. A missing file passes, because
    // taking the output lock creates it.
    switch (KindOfPath(outputPath, &pathError)) {
        case PathKind::Other:
            return RunRefusal{RunRefusal::Kind::OutputNotAFile,
                              "出力ファイル「" + outputPath +
                                  "」を開けませんでした。\n"
                                  "名前付きパイプやフォルダーなどで、通常のファイルではありません。"
                                  "別のファイル名を指定してください。"};
        case PathKind::Unreachable:
            return RunRefusal{RunRefusal::Kind::OutputUnusable,
                              OutputUnusableText(outputPath, pathError)};
        case PathKind::Missing:
        case PathKind::RegularFile:
            break;
    }
    return std::nullopt;
}

std::optional<RunRefusal> RunPreparation::TakePrevious(const std::string& previousPath,
                                                       const std::string& outputPath,
                                                       std::optional<TextEncoding> asked) {
    const std::string named = "前回のリスト「" + previousPath + "」";
    // Compared before the earlier list is opened or locked: a run writing to the file it copies
    // records from would destroy its own source.
    if (SameFile(previousPath, outputPath))
        return RunRefusal{RunRefusal::Kind::Previous,
                          named + "と同じファイル「" + outputPath +
                              "」には書き出せません。前回のリストは読むだけで、書き換えません。"
                              "更新したリストの保存先には別のファイルを指定してください。"};
    OpenedList list;
    if (std::optional<RunRefusal> refused = OpenList(previousPath, named, list)) return refused;
    const TextEncoding encoding = list.Encoding();
    // Without an `asked` encoding any encoding of the list will do. A refusal here returns before
    // the two moves below, so setup_ never holds a list without its lock, or one the run cannot
    // use.
    if (asked && *asked != encoding)
        return RunRefusal{RunRefusal::Kind::Previous,
                          named + "は " + EncodingName(encoding) +
                              " で書き出されているため、更新したリスト「" + outputPath + "」を " +
                              EncodingName(*asked) +
                              " で書き出すことはできません。更新したリストは前回のリストと同じ " +
                              EncodingName(encoding) + " で書き出します。"};
    setup_.Previous = std::move(list.File);
    setup_.PreviousLock = std::move(list.Lock);
    return std::nullopt;
}

std::optional<RunRefusal> RunPreparation::TakeOutput(const std::string& outputPath, bool resume,
                                                     std::optional<TextEncoding> asked) {
    if (std::optional<RunRefusal> refused = CheckOutputPath(outputPath)) return refused;
    // An encoding asked for comes first, then the earlier list's, then Shift-JIS. With nothing
    // asked and an earlier list in UTF-8, `asked` becomes UTF-8 here, so the resume check below
    // also measures the existing file against the earlier list's encoding.
    if (setup_.Previous && !asked) asked = setup_.Previous->Encoding;
    setup_.OutputPath = outputPath;
    setup_.Encoding = asked.value_or(TextEncoding::ShiftJis);
    // The data folder's lock keeps out runs of the same data folder only; a copy
    // of the program with another one may be writing the file.
    std::string refusal;
    // Starts as RunFailed, so that the refusal counts as a busy file unless TakeOutputLock reports
    // OutputFile.
    RunError refusedAs = RunError::RunFailed;
    setup_.OutputLock = TakeOutputLock(outputPath, refusal, refusedAs);
    if (!setup_.OutputLock)
        return RunRefusal{refusedAs == RunError::OutputFile ? RunRefusal::Kind::OutputUnusable
                                                            : RunRefusal::Kind::OutputBusy,
                          std::move(refusal)};
    if (!resume) return std::nullopt;
    // Read now that no other run can add to it.
    auto existing = std::make_shared<ExistingOutput>(ReadExistingOutput(outputPath));
    // Holds the reader's reason for a refused file; ResumeEncoding gets the same string, so
    // whichever of the two refuses, the single return at the end hands over the text.
    std::string problem = existing->Problem;
    switch (existing->Status) {
        // Nothing to carry on from: the run goes ahead as a fresh one, with the encoding chosen
        // above and Resume left unset.
        case ExistingOutput::Kind::Missing:
            return std::nullopt;
        case ExistingOutput::Kind::Resumable:
            if (const std::optional<TextEncoding> encoding =
                    ResumeEncoding(*existing, asked, problem)) {
                // The file's own encoding replaces the default, so that the appended records match
                // those already there: a UTF-8 file resumed with nothing asked is not continued in
                // Shift-JIS.
                setup_.Encoding = *encoding;
                setup_.Resume = std::move(existing);
                return std::nullopt;
            }
            break;
        case ExistingOutput::Kind::Refused:
            break;
    }
    // The output lock stays in setup_ after this refusal, so the file is still held while the
    // preparation lives.
    return RunRefusal{RunRefusal::Kind::Resume, std::move(problem)};
}

}  // namespace kel
