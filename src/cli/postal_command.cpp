#include "cli/postal_command.h"

#include <cstdio>
#include <string>

#include "cli/cli_config.h"
#include "common/text.h"
#include "platform/console.h"
#include "postal/postal_lookup.h"

namespace kel::cli {

namespace {

// The address as the extractors hold a page's "住所" value, then its code; with
// `explain`, a tab and the step that answered (or refused, or found nothing).
std::string PostalCodeFor(PostalDatabase& postal, const std::string& utf8Address, bool explain) {
    const std::string address = Trim(ToHalfWidth(Utf8ToShiftJis(utf8Address)));
    const PostalAnswer answer = address.empty() ? PostalAnswer{} : postal.Explain(address);
    std::string line = ShiftJisToUtf8(answer.Code);
    if (explain) {
        line += '\t';
        line += DescribePostalStep(answer.Step);
        if (answer.Refused) line += "：候補の郵便番号が複数あるため決められません";
    }
    return line;
}

// The next line of `in` without its "\n" or "\r\n"; false at the end of the input.
// Every byte is kept, a NUL too.
bool ReadLine(std::FILE* in, std::string& line) {
    line.clear();
    int c;
    while ((c = std::getc(in)) != EOF && c != '\n') line += static_cast<char>(c);
    if (c == EOF && line.empty()) return false;
    if (line.ends_with('\r')) line.pop_back();
    return true;
}

}  // namespace

ExitCode RunPostalCommand(const Options& options, const ProgramPaths& paths, CliStreams streams) {
    const std::optional<Config> config = LoadCliConfig(options, paths, streams.Err);
    if (!config) return ExitCode::Usage;
    const std::unique_ptr<PostalDatabase> postal =
        OpenCliPostalDatabase(paths, *config, options.Waits, streams.Err);
    if (!postal) return ExitCode::Usage;

    const auto answer = [&](const std::string& address) {
        WriteText(streams.Out, PostalCodeFor(*postal, address, options.PostalExplain) + "\n");
    };
    try {
        if (options.Addresses.size() == 1 && options.Addresses[0] == "-") {
            std::string line;
            while (ReadLine(streams.In, line)) answer(line);
        } else {
            for (const std::string& address : options.Addresses) answer(address);
        }
    } catch (const PostalDatabaseError& error) {
        std::fflush(streams.Out);
        WriteText(streams.Err,
                  std::string("kelmora-cli: 郵便番号データベースを読み込めませんでした。\n") +
                      error.what() + "\n");
        return ExitCode::Usage;
    }
    return ExitCode::RecordsWritten;
}

}  // namespace kel::cli
