// HTML character references, decoded as a browser shows them.
#pragma once

#include <string>
#include <string_view>

namespace kel {

// Decodes every character reference of UTF-8 `text` once ("&amp;lt;" gives
// "&lt;"): the named ones of the HTML standard (the legacy names without their
// ";" too, as browsers read them) and the numeric ones, decimal and hex. A
// reference that names no character stays as it is. Two differences from the
// character itself make the value read as the page shows it: "&nbsp;" is an
// ordinary space, and a reference to a control character (a line break, a tab)
// is a space too, so that no value holds a line break taken from a reference.
std::string DecodeEntities(std::string_view text);

}  // namespace kel
