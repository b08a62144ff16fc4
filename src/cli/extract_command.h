// kelmora-cli --extract KIND --page FILE --url URL | --pages LIST: what the
// extractors make of saved detail pages, read through a local page source with
// no download and no pause.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_streams.h"
#include "common/paths.h"
#include "harvest/run/run_outcome.h"

namespace kel::cli {

struct SavedPage {
    std::string File;     // the saved detail page
    std::string Url;      // the detail-page URL it was saved from
    std::string TelFile;  // the saved telephone sub-page; may be empty
    int Category = -1;    // CategoryIndex; -1 for the kind's default
};

struct SavedPageList {
    std::vector<SavedPage> Pages;
    std::vector<std::string> Errors;  // plain Japanese, one per unusable line
};

// Reads a UTF-8 list of FILE<TAB>URL[<TAB>TEL-FILE][<TAB>N] lines. Empty lines
// and lines starting with "#" are skipped; a third field of digits only is N;
// relative files are taken from the list file's folder.
SavedPageList ReadSavedPageList(const std::string& listPath, std::string& error);

ExitCode RunExtractCommand(const Options& options, const ProgramPaths& paths, CliStreams streams);

}  // namespace kel::cli
