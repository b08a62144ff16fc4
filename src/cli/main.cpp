// kelmora-cli: the command-line front end over the harvest engine.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_entry.h"
#include "platform/stop_signals.h"

int main(int argc, char** argv) {
    // First of all: a stop signal that comes before a harvest watches for it waits.
    kel::BlockStopSignals();
    return kel::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc), {stdout, stderr});
}
