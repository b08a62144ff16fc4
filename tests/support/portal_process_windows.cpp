// Under wine a Windows program can start a Linux program (CreateProcess takes its
// Linux path) but gets no handle to wait on or end it: the server is started
// through a shell that records its Linux process id, and ended with kill.
#include "platform/windows_api.h"
// After windows_api.h:
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/native_path.h"
#include "support/portal_process.h"

namespace kel::portal_process {

namespace {

// wine's own conversions between its paths and the Linux ones.
using UnixFileName = char*(CDECL*)(const wchar_t*);
using DosFileName = wchar_t*(CDECL*)(const char*);

// Looks up an export that wine adds to kernel32.dll. Windows itself lacks it, so the lookup gives
// null there and this throws. The caller's pointer type is taken on trust: signature and calling
// convention must match the export.
template <class Function>
Function WineFunction(const char* name) {
    // The step through void* keeps compilers from warning about a cast between unlike function
    // types.
    const auto function = reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
    if (function == nullptr)
        throw std::runtime_error("the sample portal runs only under wine on Windows");
    return function;
}

// Makes one literal word for the shell. Nothing can be escaped inside single quotes, so a quote in
// the text closes them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a Linux command line through /bin/sh, without waiting for it.
void RunShell(const std::string& command) {
    // The shell's argument in double quotes on the Windows command line.
    std::string escaped;
    // A bare double quote would end the argument early: say "a" becomes say \"a\".
    for (const char c : command) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
    // Kept in a non-const string because CreateProcessW may write into the command line it is
    // given.
    std::wstring line = L"/bin/sh -c \"" + NativePath(escaped).wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        throw std::runtime_error("cannot start /bin/sh for the sample portal");
    // A handle may be missing for a Linux program. Closing one that came does not end the process.
    if (process.hProcess != nullptr) CloseHandle(process.hProcess);
    if (process.hThread != nullptr) CloseHandle(process.hThread);
}

// The file that holds the Linux process id of each server started here.
std::mutex guard;
// Keyed by the ids Start hands out, which are not process ids. The mutex covers this map and
// nextId together.
std::map<int, std::string> pidFiles;
int nextId = 1;

// Reads the file anew at each call and gives 0 while it is missing or holds no number: the shell
// may write it only after Start has returned.
int LinuxPid(int id) {
    std::string file;
    {
        // The lock covers the map lookup alone, not the file read.
        const std::lock_guard<std::mutex> hold(guard);
        file = pidFiles[id];
    }
    std::ifstream in(NativePath(file));
    int pid = 0;
    in >> pid;
    return pid;
}

// Tells whether a connection to the port on loopback succeeds. Its first call also starts Winsock,
// which ClosedPort relies on.
bool Listening(int port) {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) return false;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    const bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    closesocket(s);
    return connected;
}

}  // namespace

// Returns at once, before the server is up. The id it gives is what Ended and Stop take.
int Start(const std::vector<std::string>& args, const std::string& log, const std::string& state) {
    const std::string pidFile = state + "/server.pid";
    // $$ is the shell's own process id, and exec puts python3 in that same process, so the
    // recorded id is the server's. Without exec, kill would reach only the shell.
    std::string command = "echo $$ > " + ShellQuoted(ServerPath(pidFile)) + "; exec python3";
    for (const std::string& arg : args) command += " " + ShellQuoted(arg);
    command += " </dev/null >" + ShellQuoted(ServerPath(log)) + " 2>&1";
    RunShell(command);
    // Storing and counting under one lock keeps two threads from getting the same id.
    const std::lock_guard<std::mutex> hold(guard);
    pidFiles[nextId] = pidFile;
    return nextId++;
}

// False while the process id is not yet known: a server still starting has not ended.
bool Ended(int id) {
    const int pid = LinuxPid(id);
    return pid > 0 && !std::filesystem::exists("/proc/" + std::to_string(pid));
}

// With no process handle to wait on, the port is the sign of life: TERM first, then KILL if the
// port still answers after five seconds. With port 0 it sends TERM and returns without waiting.
void Stop(int id, int port) {
    const int pid = LinuxPid(id);
    if (pid <= 0) return;
    RunShell("kill -TERM " + std::to_string(pid));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (port > 0 && Listening(port) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (port > 0 && Listening(port)) RunShell("kill -KILL " + std::to_string(pid));
}

// A path that begins with a slash counts as a Linux path already and stays as it is, as does one
// wine cannot convert.
std::string ServerPath(const std::string& path) {
    if (path.starts_with('/')) return path;
    static const auto toUnix = WineFunction<UnixFileName>("wine_get_unix_file_name");
    char* unix = toUnix(NativePath(path).c_str());
    if (unix == nullptr) return path;
    std::string converted(unix);
    // wine allocates the result on the process heap, so it is copied first and then given back
    // with HeapFree.
    HeapFree(GetProcessHeap(), 0, unix);
    return converted;
}

std::string OwnPath(const std::string& serverPath) {
    static const auto toDos = WineFunction<DosFileName>("wine_get_dos_file_name");
    wchar_t* dos = toDos(serverPath.c_str());
    if (dos == nullptr) return serverPath;
    std::wstring converted(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    // Drops the long-path prefix: \\?\Z:\tmp\ca.pem becomes Z:\tmp\ca.pem.
    if (converted.starts_with(L"\\\\?\\")) converted.erase(0, 4);
    return Utf8Path(std::filesystem::path(converted));
}

// Binds to port 0, which makes the system choose a free port, and closes the socket without ever
// listening on it. Returns 0 when a step fails.
int ClosedPort() {
    Listening(1);  // starts Winsock
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    int port = 0;
    if (s != INVALID_SOCKET &&
        bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (s != INVALID_SOCKET) closesocket(s);
    return port;
}

}  // namespace kel::portal_process
