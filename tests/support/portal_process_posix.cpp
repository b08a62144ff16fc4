/*
 * Runs the sample portal's python3 server as a child process and ends it with signals. Ended and
 * Stop hand the id from Start to waitpid, which works only in the process that started the server.
 * Once the child is reaped, its id may be given to another process. Paths pass through unchanged,
 * and the state folder and the port are not used here.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/portal_process.h"
#include "support/spawn_posix.h"

namespace kel::portal_process {

namespace {

// Waits up to `limit` for the child to end; true when it has (and is reaped).
bool WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // Checks at least once, whatever the limit, and then about every 10 ms.
    do {
        if (Ended(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

}  // namespace

int Start(const std::vector<std::string>& args, const std::string& log, const std::string&) {
    const pid_t pid = SpawnProgram("python3", args, "", log, "", true);
    if (pid < 0) throw std::runtime_error("cannot start python3 for the sample portal");
    return pid;
}

bool Ended(int id) {
    int status = 0;
    // waitpid gives 0 only while the child runs. The id means it was reaped just now, and -1, as
    // for a child reaped earlier, also counts as ended.
    return waitpid(id, &status, WNOHANG) != 0;
}

void Stop(int id, int) {
    kill(id, SIGTERM);
    // SIGTERM lets the server shut down by itself for up to 5 seconds. SIGKILL cannot be ignored,
    // so the wait after it needs no limit.
    if (!WaitForExit(id, std::chrono::seconds(5))) {
        kill(id, SIGKILL);
        waitpid(id, nullptr, 0);
    }
}

std::string ServerPath(const std::string& path) { return path; }
std::string OwnPath(const std::string& serverPath) { return serverPath; }

int ClosedPort() {
    // Bind a free port and let it go: nothing listens there afterwards.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port makes bind choose a free one, which getsockname then reads back. If a step
    // fails, the result is 0.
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

}  // namespace kel::portal_process
