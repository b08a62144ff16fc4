/*
 * Copies the built command-line program, its configuration and its postal database into a
 * temporary folder and runs that copy. The constructor does the copying, and the run methods then
 * start program_ from there. Harvest only puts an argument list together and hands it to Run,
 * while RunWithInput uses BackgroundProgram because its input has to come from a file.
 */
#include "support/cli_install.h"

#include <filesystem>

#include "support/sample_portal.h"

namespace kel {

#ifdef _WIN32
constexpr const char* kProgram = "kelmora-cli.exe";
#else
constexpr const char* kProgram = "kelmora-cli";
#endif

CliInstall::CliInstall() : program_(dir_.File(kProgram)) {
    namespace fs = std::filesystem;
    const fs::path bin = KELMORA_BIN_DIR;
    // copy_file creates no folders, so db has to exist before the two files go into it. A failed
    // copy throws, and then there is no install to run.
    fs::create_directories(NativePath(dir_.File("db")));
    fs::copy_file(bin / kProgram, NativePath(program_));
    for (const char* file : {"db/config.ini", "db/kel_data.db"})
        fs::copy_file(bin / file, NativePath(dir_.File(file)));
#ifdef _WIN32
    // The libraries the program loads from its own folder.
    for (const fs::directory_entry& entry : fs::directory_iterator(bin))
        if (entry.path().extension() == ".dll")
            fs::copy_file(entry.path(), NativePath(dir_.File(Utf8Path(entry.path().filename()))));
#endif
}

ProgramResult CliInstall::Run(const std::vector<std::string>& args) const {
    return RunProgram(program_, args);
}

ProgramResult CliInstall::Harvest(const SamplePortal& portal,
                                  const std::vector<std::string>& selection,
                                  const std::string& output,
                                  const std::vector<std::string>& extra) const {
    std::vector<std::string> args = selection;
    for (const std::string& arg :
         {std::string("-o"), File(output), std::string("--main-site"), portal.Base(),
          std::string("--clinic-site"), portal.Base(), std::string("--ca-file"), portal.CaFile()})
        args.push_back(arg);
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args);
}

ProgramResult CliInstall::RunWithInput(const std::vector<std::string>& args,
                                       const std::string& input) const {
    // The stream files have fixed names in the install folder, so overlapping calls on one install
    // would share them.
    WriteFile(dir_.File("stdin.txt"), input);
    BackgroundProgram program(program_, args, dir_.File("stdin.txt"), dir_.File("stdout.txt"),
                              dir_.File("stderr.txt"));
    ProgramResult result;
    // The output files are complete only once the program has ended, so the wait comes before the
    // reads.
    result.ExitCode = program.Wait();
    result.Output = ReadFile(dir_.File("stdout.txt")).value_or("");
    result.Errors = ReadFile(dir_.File("stderr.txt")).value_or("");
    return result;
}

}  // namespace kel
