// Fixed fields of hexadecimal digits, as the dump lines and Plug and Play ids hold them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tvk {

// `text` as hexadecimal digits and nothing else: no "0x", no sign, no blanks; either case.
// Nothing for an empty text, any other character or more than 64 bits.
std::optional<uint64_t> ReadHexDigits(std::string_view text);

}  // namespace tvk
