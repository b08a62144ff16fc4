// kelmora-cli: the command-line front end over the harvest engine.
#include <cstdio>

#include "cli/cli_entry.h"
#include "platform/console.h"
#include "platform/stop_signals.h"
#include "platform/user_environment.h"

int main(int argc, char** argv) {
    // First of all: a stop signal that comes before a harvest watches for it waits.
    kel::BlockStopSignals();
    kel::UseBinaryStandardStreams();
    return kel::cli::RunCli(kel::ProgramArguments(argc, argv), {stdout, stderr});
}
