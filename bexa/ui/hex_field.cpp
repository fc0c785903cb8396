/*
 * Reads one hexadecimal number from a text through textnum's leading-number reader and reduces it
 * to 32 bits.
 */
#include "hex_field.h"

#include <string_view>

#include "number_text.h"

namespace bexa {

bool ScanHex(const char* p, uint32_t& value) {
    const textnum::LeadingNumber number = textnum::ReadLeadingNumber(std::string_view(p), 16);
    if (!number.found) return false;
    const uint32_t magnitude = number.overflow || number.magnitude > 0xFFFFFFFFu
                                   ? 0xFFFFFFFFu
                                   : static_cast<uint32_t>(number.magnitude);
    // Unsigned wraparound does the negation: "-1" gives 0 - 1 = 0xFFFFFFFF.
    value = number.negative ? uint32_t(0u - magnitude) : magnitude;
    return true;
}

}  // namespace bexa
