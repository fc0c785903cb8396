#include "hex_digits.h"

#include "number_text.h"

namespace tvk {

std::optional<uint64_t> ReadHexDigits(std::string_view text) {
    // ReadWholeNumber also takes a "0x" before the digits; in a field of digits the x is wrong.
    if (text.size() > 1 && (text[1] == 'x' || text[1] == 'X')) return std::nullopt;
    return textnum::ReadWholeNumber(text, 16);
}

}  // namespace tvk
