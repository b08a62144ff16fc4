// The command line of kelmora-cli, parsed into what each command needs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "common/timer.h"
#include "harvest/run/area_mode.h"

namespace kel::cli {

enum class Command { Harvest, Compare, Postal, Extract, Help, Version };

struct Options {
    Command Kind = Command::Harvest;
    // Harvest.
    std::string Categories;  // -c LIST
    std::string Areas;       // -a LIST
    // -m all | new
    AreaMode Mode = AreaMode::AllStores;
    std::string Output;  // -o FILE
    std::optional<std::string> MainSite, ClinicSite, CaFile;
    bool AllPages = false;        // --all-pages
    std::optional<int> MaxPages;  // --max-pages N
    bool Resume = false;          // --resume: carry on from the file an earlier run left
    std::string Previous;         // --previous FILE: bring that earlier list up to date
    // Compare: --compare EARLIER NEWER, the changes file in Output.
    std::vector<std::string> CompareFiles;
    // Postal: the addresses, or the single "-" for standard input; with the step
    // that answered each (--postal-explain).
    std::vector<std::string> Addresses;
    bool PostalExplain = false;
    bool PostalLiteral = false;  // --postal-literal: no fallbacks, for any command
    // --encoding utf-8|cp932 for a harvest and --extract; when not given, cp932,
    // or for --resume the encoding of the file.
    std::optional<TextEncoding> Encoding;
    // Extract.
    std::string ExtractKind;  // hair | salon | clinic
    std::string Page, Url, TelPage, PagesList;
    std::optional<int> Category;
    bool Utf8 = false;
    // Not an option: the environment's test waits, read once by RunCli.
    TestWaits Waits;
};

struct ParsedOptions {
    std::optional<Options> Value;
    std::string Error;  // plain Japanese (UTF-8) when Value is empty
};

ParsedOptions ParseOptions(const std::vector<std::string>& arguments);

// The usage text (UTF-8).
const char* UsageText();

}  // namespace kel::cli
