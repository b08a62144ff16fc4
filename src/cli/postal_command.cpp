#include "cli/postal_command.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "cli/cli_config.h"
#include "common/text.h"
#include "extract/postal_lookup.h"

namespace kel::cli {

namespace {

// The address as the extractors hold a page's "住所" value, then its code.
std::string PostalCodeFor(PostalLookup& postal, const std::string& utf8Address) {
    const std::string address = Trim(ToHalfWidth(Utf8ToShiftJis(utf8Address)));
    return address.empty() ? std::string() : ShiftJisToUtf8(postal.LookupPostalCode(address));
}

}  // namespace

ExitCode RunPostalCommand(const Options& options, const ProgramPaths& paths) {
    const std::optional<Config> config = LoadCliConfig(options, paths);
    if (!config) return ExitCode::Usage;
    PostalDatabase postal(paths.DatabaseFile, config->DatabasePassword);

    const auto answer = [&](const std::string& address) {
        std::printf("%s\n", PostalCodeFor(postal, address).c_str());
    };
    try {
        if (options.Addresses.size() == 1 && options.Addresses[0] == "-") {
            std::string line;
            while (std::getline(std::cin, line)) {
                if (line.ends_with('\r')) line.pop_back();
                answer(line);
            }
        } else {
            for (const std::string& address : options.Addresses) answer(address);
        }
    } catch (const PostalDatabaseError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "kelmora-cli: 郵便番号データベースを読み込めませんでした。\n%s\n",
                     error.what());
        return ExitCode::Usage;
    }
    return ExitCode::RecordsWritten;
}

}  // namespace kel::cli
