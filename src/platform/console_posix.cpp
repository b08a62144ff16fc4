/*
 * Passes text to the stream byte for byte, with no conversion.
 */
#include "platform/console.h"

namespace kel {

void WriteText(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

void UseBinaryStandardStreams() {}

}  // namespace kel
