#include "support/sample_portal.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kel {

namespace {

using Clock = std::chrono::steady_clock;

// Waits up to `limit` for the child to end; true when it has (and is reaped).
bool WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (Clock::now() < end);
    return false;
}

std::string JsonQuoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

void WriteFile(const std::string& path, const std::string& content) {
    const std::filesystem::path file(path);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

namespace {

// The text of `"key": "value"` in the ready file, or nothing.
std::string JsonText(const std::string& json, const std::string& key) {
    const std::string head = JsonQuoted(key) + ": \"";
    const size_t at = json.find(head);
    if (at == std::string::npos) return "";
    const size_t start = at + head.size();
    return json.substr(start, json.find('"', start) - start);
}

}  // namespace

SamplePortal::SamplePortal(std::string root, std::vector<std::string> options)
    : root_(std::move(root)) {
    const std::string script = KELMORA_SOURCE_DIR "/tools/sample_portal/server.py";
    const std::string log = state_.File("server.log");
    // The certificates made at build time: no openssl call at each start.
    std::vector<std::string> args = {
        "python3", script,        "--root",         root_,
        "--state", state_.Path(), "--certificates", KELMORA_SAMPLE_CERT_DIR};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int failed = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start python3 for the sample portal");

    // The server writes its ready file (atomically) once it listens.
    const std::string ready = state_.File("ready.json");
    const auto end = Clock::now() + std::chrono::seconds(60);
    std::optional<std::string> info;
    while (!(info = ReadFile(ready))) {
        int status = 0;
        const bool exited = waitpid(pid_, &status, WNOHANG) != 0;
        if (exited || Clock::now() > end) {
            if (exited) pid_ = -1;
            Stop();
            throw std::runtime_error("the sample portal did not start:\n" +
                                     ReadFile(log).value_or(""));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const size_t at = info->find("\"port\":");
    if (at != std::string::npos) port_ = std::atoi(info->c_str() + at + 7);
    if (port_ <= 0) {
        Stop();
        throw std::runtime_error("the sample portal's ready file has no port: " + *info);
    }
    base_ = "https://127.0.0.1:" + std::to_string(port_);
    caFile_ = JsonText(*info, "ca_file");
    expiredBase_ = JsonText(*info, "expired_base");
    wrongHostBase_ = JsonText(*info, "wrong_host_base");
    requestsLog_ = state_.File("requests.log");
}

SamplePortal::~SamplePortal() { Stop(); }

void SamplePortal::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!WaitForExit(pid_, std::chrono::seconds(5))) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

std::string SamplePortal::HttpBase() const { return "http://127.0.0.1:" + std::to_string(port_); }

void SamplePortal::SetFault(const std::string& target, const std::string& mode) {
    if (mode.empty())
        faults_.erase(target);
    else
        faults_[target] = mode;
    WriteFaults();
}

void SamplePortal::ClearFaults() {
    faults_.clear();
    WriteFaults();
}

void SamplePortal::WriteFaults() const {
    std::string json = "{";
    for (const auto& [target, mode] : faults_)
        json += (json.size() > 1 ? ", " : "") + JsonQuoted(target) + ": " + JsonQuoted(mode);
    json += "}";
    // Written aside and renamed so that the server never reads half a file.
    const std::string path = state_.File("faults.json");
    WriteFile(path + ".new", json);
    std::filesystem::rename(path + ".new", path);
}

void SamplePortal::SetSite(const std::string& folder) {
    const std::string path = state_.File("site.txt");
    WriteFile(path + ".new", folder);
    std::filesystem::rename(path + ".new", path);
}

std::vector<SamplePortal::Request> SamplePortal::Requests() const {
    std::vector<Request> requests;
    std::istringstream log(ReadFile(requestsLog_).value_or(""));
    std::string line;
    while (std::getline(log, line)) {
        Request request;
        std::istringstream fields(line);
        std::getline(fields, request.Method, '\t');
        std::getline(fields, request.Target, '\t');
        std::getline(fields, request.UserAgent, '\t');
        std::string connection;
        std::getline(fields, connection);
        request.Connection = std::atoi(connection.c_str());
        requests.push_back(std::move(request));
    }
    return requests;
}

int SamplePortal::BadCertificateConnections() const {
    const std::string log = ReadFile(state_.File("bad-certificate-connections.log")).value_or("");
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
}

int SamplePortal::MaintenanceAnswers() const {
    const std::string log = ReadFile(state_.File("maintenance.log")).value_or("");
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
}

int SamplePortal::ClosedPort() {
    // Bind a free port and let it go: nothing listens there afterwards.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) close(fd);
    return port;
}

}  // namespace kel
