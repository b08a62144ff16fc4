// File-system questions the engine and the command line ask: what a path is,
// whether two paths share a disk, and a local file error in plain Japanese.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kel {

// Unreachable: the path cannot be examined at all (a folder on the way without
// search permission, a name too long for the file system, ...).
enum class PathKind { Missing, RegularFile, Other, Unreachable };

// What `path` names, following symbolic links; for Unreachable, `error` (when
// given) gets the errno that says why.
PathKind KindOfPath(const std::string& path, int* error = nullptr);

// Creates or truncates `path` for writing, as a regular file only: a named
// pipe, a device or a folder is refused (nullptr) without ever waiting for a
// reader, so the caller never blocks on the open.
std::FILE* CreateRegularFile(const std::string& path);

// Cuts the file open as `file` back to its first `length` bytes (its buffer
// flushed or cleared first); false when the system refused.
bool TruncateOpenFile(std::FILE* file, long length);

// Whether this process may read `path`.
bool CanRead(const std::string& path);

// Whether `stream` is a terminal (where a status line can be redrawn in place).
bool IsTerminal(std::FILE* stream);

// Whether this process may pass through the folder `folder`.
bool CanEnterFolder(const std::string& folder);

// Renames `from` to `to`, replacing a file of that name; false (errno set on
// Linux) when the system refused.
bool RenameReplacing(const std::string& from, const std::string& to);

// Writes `text` to a temporary file beside `path`, has it reach the disk and
// renames it over `path`, keeping the old file's permissions: a failed write
// leaves the old file whole.
bool ReplaceFileContents(const std::string& path, std::string_view text);

// Whether the files (or the folders that would hold them) `a` and `b` live on
// the same file system: a full disk then stops both.
bool OnSameFileSystem(const std::string& a, const std::string& b);

// The folder that holds `path`, for messages.
std::string FolderOf(const std::string& path);

// The cause of a failed file operation (an errno value), in plain Japanese.
std::string FileErrorText(int error);

// Why `path` cannot be reached (an errno value from looking it up or opening
// it), in plain Japanese: for a missing permission, the folder on the way that
// cannot be entered, with its path.
std::string PathErrorText(const std::string& path, int error);

}  // namespace kel
