// Text for the user on the standard streams.
#pragma once

#include <cstdio>
#include <string_view>

namespace kel {

// Writes the UTF-8 text `text` to `stream`. A Windows console is given it as
// wide characters (it shows UTF-8 bytes garbled, whatever its code page), with
// its terminal sequences on; a file or pipe gets the UTF-8 bytes as on Linux.
void WriteText(std::FILE* stream, std::string_view text);

// Has the standard streams pass bytes as they are: on Windows they would turn
// every LF into CR LF, which the records written to the output (already CR LF)
// and the messages redirected to a file must not get. Nothing to do on Linux.
void UseBinaryStandardStreams();

}  // namespace kel
