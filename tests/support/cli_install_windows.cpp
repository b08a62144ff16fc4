/*
 * Starts a program with CreateProcessW and keeps its process handle in pid_, where -1 means that
 * there is none. The arguments are joined into one quoted command line, and the three standard
 * streams are opened as inheritable files. Wait is the one place that closes the process handle
 * and resets pid_, so the destructor and WaitAtMost finish through it after ending the program.
 */
#include <signal.h>

#include <stdexcept>

#include "platform/native_path.h"
#include "platform/windows_api.h"
#include "support/cli_install.h"

namespace kel {

namespace {

// An argument quoted as the program's command-line parser reads it back.
std::wstring Quoted(const std::wstring& argument) {
    // An empty argument still needs its pair of quotes, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only in front of a quote. There each one is doubled and one more
        // escapes the quote, so a\"b, with one backslash, gets 1 * 2 + 1 = 3 and becomes a\\\"b.
        // Before other characters the count stays as it is.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Backslashes at the end stand before the closing quote and are doubled, or the last one would
    // escape it.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// Opens a stream file for the child, with the NUL device for an empty path. The TRUE in the
// attributes makes the handle inheritable, without which the child could not use it.
HANDLE Inherited(const std::string& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(NativePath(path.empty() ? std::string("NUL") : path).c_str(),
                       write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE AsHandle(std::intptr_t pid) { return reinterpret_cast<HANDLE>(pid); }

}  // namespace

BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::string& inputPath, const std::string& outputPath,
                                     const std::string& errorPath) {
    std::wstring command = Quoted(NativePath(program).wstring());
    for (const std::string& arg : args) command += L" " + Quoted(NativePath(arg).wstring());
    const HANDLE streams[3] = {Inherited(inputPath, false), Inherited(outputPath, true),
                               Inherited(errorPath, true)};
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = streams[0];
    startup.hStdOutput = streams[1];
    startup.hStdError = streams[2];
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. The TRUE
    // passes on the inheritable handles.
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // The child has its own copies of the handles by now. Closing ours before the check for
    // failure keeps them from leaking when the constructor throws.
    for (const HANDLE stream : streams)
        if (stream != INVALID_HANDLE_VALUE) CloseHandle(stream);
    if (!started) throw std::runtime_error("cannot start " + program);
    CloseHandle(process.hThread);
    pid_ = reinterpret_cast<std::intptr_t>(process.hProcess);
}

BackgroundProgram::~BackgroundProgram() {
    if (pid_ == -1) return;
    TerminateProcess(AsHandle(pid_), 137);
    Wait();
}

void BackgroundProgram::Signal(int signal) const {
    if (signal != SIGKILL) throw std::logic_error("Windows has no signals to send another process");
    if (pid_ != -1) TerminateProcess(AsHandle(pid_), 137);
}

int BackgroundProgram::WaitAtMost(std::chrono::milliseconds limit, bool& timedOut) {
    timedOut = false;
    if (pid_ == -1) return -1;
    // Results other than a timeout go on to Wait, which fetches the exit code and closes the
    // handle.
    if (WaitForSingleObject(AsHandle(pid_), static_cast<DWORD>(limit.count())) == WAIT_TIMEOUT) {
        timedOut = true;
        TerminateProcess(AsHandle(pid_), 137);
        Wait();
        return -1;
    }
    return Wait();
}

int BackgroundProgram::Wait() {
    if (pid_ == -1) return -1;
    WaitForSingleObject(AsHandle(pid_), INFINITE);
    DWORD code = 0;
    // The exit code has to be read while the handle is open. After Signal it is 137, the code
    // given to TerminateProcess.
    const bool known = GetExitCodeProcess(AsHandle(pid_), &code);
    CloseHandle(AsHandle(pid_));
    pid_ = -1;
    return known ? static_cast<int>(code) : -1;
}

}  // namespace kel
