// The hexadecimal texts of Bexa's windows: the edit fields ("Write ConfReg", "Write Memory")
// and the values of the BAR space window's list lines. Every hex text of bexa/ui is read
// here, on textnum's digit reader.
#pragma once

#include <cstdint>

namespace bexa {

// One "%X" conversion from `p`: white space, an optional sign, an optional 0x, hex digits.
// Values beyond 32 bits saturate, a minus sign negates (as scanf's "%lX" reduced to 32 bits
// does), the same on every C library. False, `value` untouched, when no digit is there.
bool ScanHex(const char* p, uint32_t& value);

}  // namespace bexa
