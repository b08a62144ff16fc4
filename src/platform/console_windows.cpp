/*
 * Sends text to a console as wide characters and to anything else as unchanged bytes, and switches
 * the standard streams to binary mode.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <io.h>

#include <string>

#include "platform/windows_api.h"
#include "platform/windows_support.h"

namespace kel {

void WriteText(std::FILE* stream, std::string_view text) {
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    // GetConsoleMode fails for a file or pipe, which is how a redirected stream is told from a
    // console.
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
        std::fwrite(text.data(), 1, text.size(), stream);
        return;
    }
    // The status line redraws itself with "\r" and an erase-line sequence.
    if (!(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING))
        ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    // WriteConsoleW bypasses the stream's buffer, so text still waiting there must go out first to
    // keep its order.
    std::fflush(stream);
    const std::wstring wide = windows::Wide(text);
    DWORD written = 0;
    ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

void UseBinaryStandardStreams() {
    for (std::FILE* stream : {stdin, stdout, stderr}) ::_setmode(::_fileno(stream), _O_BINARY);
}

}  // namespace kel
