/*
 * Runs the server as a separate process and deals with it through files in the state folder. The
 * constructor starts it and polls for ready.json, which tells the port, the CA file and the other
 * addresses. Later calls steer it by replacing faults.json and site.txt, and learn what it did by
 * reading its logs. Folders named to the server pass through ServerPath, and the CA path it
 * reports comes back through OwnPath. The destructor stops the process before the state folder
 * goes, since members are destroyed after the destructor's body.
 */
#include "support/sample_portal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/file_system.h"
#include "platform/native_path.h"
#include "support/portal_process.h"

namespace kel {

namespace {

using Clock = std::chrono::steady_clock;

// Puts a backslash before quotes and backslashes, so a"b becomes "a\"b".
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
    const std::filesystem::path file = NativePath(path);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps the bytes as given; text mode on Windows would turn LF into CR LF.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    // The flush comes before the check because a failed write may show only when the buffer is
    // emptied.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// An empty file gives an empty string, not nothing. The start loop below depends on that
// difference to tell whether the ready file is there.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

namespace {

// The text of `"key": "value"` in the ready file, or nothing.
std::string JsonText(const std::string& json, const std::string& key) {
    // For the key ca_file this looks for "ca_file": " with exactly one space after the colon, so
    // the server must write it in that form.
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
    std::vector<std::string> args = {script,
                                     "--root",
                                     portal_process::ServerPath(root_),
                                     "--state",
                                     portal_process::ServerPath(state_.Path()),
                                     "--certificates",
                                     KELMORA_SAMPLE_CERT_DIR};
    args.insert(args.end(), options.begin(), options.end());
    // From here a process may be running, and a constructor that throws gets no destructor call.
    // That is why the failures below call Stop themselves.
    pid_ = portal_process::Start(args, log, state_.Path());

    // The server writes its ready file (atomically) once it listens.
    const std::string ready = state_.File("ready.json");
    const auto end = Clock::now() + std::chrono::seconds(60);
    std::optional<std::string> info;
    while (!(info = ReadFile(ready))) {
        const bool exited = portal_process::Ended(pid_);
        if (exited || Clock::now() > end) {
            // The process is over already, so this turns the Stop that follows into a no-op.
            if (exited) pid_ = -1;
            Stop();
            // The log must be read now: the state folder is removed as the exception leaves.
            throw std::runtime_error("the sample portal did not start:\n" +
                                     ReadFile(log).value_or(""));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const size_t at = info->find("\"port\":");
    // 7 is the length of "port": with its quotes and colon, and atoi skips the space after it.
    // Text without a number gives 0, which is refused below.
    if (at != std::string::npos) port_ = std::atoi(info->c_str() + at + 7);
    if (port_ <= 0) {
        Stop();
        throw std::runtime_error("the sample portal's ready file has no port: " + *info);
    }
    base_ = "https://127.0.0.1:" + std::to_string(port_);
    caFile_ = portal_process::OwnPath(JsonText(*info, "ca_file"));
    expiredBase_ = JsonText(*info, "expired_base");
    wrongHostBase_ = JsonText(*info, "wrong_host_base");
    requestsLog_ = state_.File("requests.log");
}

SamplePortal::~SamplePortal() { Stop(); }

// Can be called again without effect, since the id is cleared after the first time. During a
// failed start port_ is still 0.
void SamplePortal::Stop() {
    if (pid_ <= 0) return;
    portal_process::Stop(pid_, port_);
    pid_ = -1;
}

std::string SamplePortal::HttpBase() const { return "http://127.0.0.1:" + std::to_string(port_); }

// The whole set of faults is kept here and written out in full at each change, so faults set
// earlier stay in force.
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
    // A size above 1 means an entry already follows the opening brace, so a comma is due: {"/a/":
    // "m", "/b/": "n"}.
    for (const auto& [target, mode] : faults_)
        json += (json.size() > 1 ? ", " : "") + JsonQuoted(target) + ": " + JsonQuoted(mode);
    json += "}";
    // Written aside and renamed so that the server never reads half a file.
    const std::string path = state_.File("faults.json");
    WriteFile(path + ".new", json);
    RenameReplacing(path + ".new", path);
}

// Replaced by renaming, like the faults file, and written without a line end.
void SamplePortal::SetSite(const std::string& folder) {
    const std::string path = state_.File("site.txt");
    WriteFile(path + ".new", portal_process::ServerPath(folder));
    RenameReplacing(path + ".new", path);
}

// Reads the log from its start at each call. A line holds method, target, user agent and
// connection number, parted by tabs. A missing log gives an empty list, and missing fields stay
// empty or 0.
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

// One line stands for one connection. Counting line ends leaves out a line still being written,
// and a missing log counts as 0.
int SamplePortal::BadCertificateConnections() const {
    const std::string log = ReadFile(state_.File("bad-certificate-connections.log")).value_or("");
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
}

int SamplePortal::MaintenanceAnswers() const {
    const std::string log = ReadFile(state_.File("maintenance.log")).value_or("");
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
}

int SamplePortal::ClosedPort() { return portal_process::ClosedPort(); }

}  // namespace kel
