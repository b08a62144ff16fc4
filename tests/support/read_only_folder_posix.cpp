/*
 * Runs a write against a folder that refuses it, in one of two ways chosen by the effective user.
 * Without root the folder's mode is changed and the write runs in this process; with root it runs
 * in a child, whose exit status brings the answer back.
 */
#include "support/read_only_folder.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace kel::test {

// The order matters: private propagation keeps the later mounts from spreading outside, and the
// bind makes the folder a mount point, which the remount needs.
bool MountReadOnly(const std::string& folder) {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

bool WithReadOnlyFolder(const std::string& folder, const std::function<bool()>& write) {
    struct stat before {};
    if (stat(folder.c_str(), &before) != 0) throw std::runtime_error("no folder " + folder);
    if (geteuid() != 0) {
        chmod(folder.c_str(), 0555);
        const bool written = write();
        // The mask drops the file type bits that stat reports along with the permissions.
        chmod(folder.c_str(), before.st_mode & 07777);
        return written;
    }
    enum : int { NotWritten = 0, Written = 1, NoMount = 2 };
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot fork");
    // _exit skips the exit handlers and stream buffers copied from the parent. Anything else the
    // write changes in memory is lost with the child.
    if (pid == 0) _exit(!MountReadOnly(folder) ? NoMount : write() ? Written : NotWritten);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == NoMount)
        throw std::runtime_error("cannot mount " + folder + " read-only in a private namespace");
    return WEXITSTATUS(status) == Written;
}

}  // namespace kel::test
