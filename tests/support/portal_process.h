// The sample portal's server process: starting and stopping it, and the paths as
// it sees them. In the Windows build's tests (run under wine) the server is the
// build machine's python3, a Linux process that takes Linux paths.
#pragma once

#include <string>
#include <vector>

namespace kel::portal_process {

// Starts python3 with `args` (after the program name), its output going to `log`;
// `state` is the server's state folder. Gives the process id; throws when it
// cannot start.
int Start(const std::vector<std::string>& args, const std::string& log, const std::string& state);
// Whether the process `id` has ended (and is reaped).
bool Ended(int id);
// Ends the process `id`, which listens on `port`, and waits for it.
void Stop(int id, int port);

// A path of the tests as the server takes it, and one the server gave as the tests take it.
std::string ServerPath(const std::string& path);
std::string OwnPath(const std::string& serverPath);

// A port on 127.0.0.1 where nothing listens.
int ClosedPort();

}  // namespace kel::portal_process
