// Reading numbers out of texts: the one digit reader of both programs. Every grammar the
// programs accept is built on these three:
//   - ReadLeadingNumber: a number at the start of a text as scanf's "%d", "%ld" and "%lx" read
//     it (blanks, a sign, digits; the rest of the text is not looked at);
//   - ReadWholeNumber: a text that is one number and nothing else (command-line values, the
//     words of machine files and dialog scripts, hex fields);
//   - ReadLeadingDouble: a decimal fraction at the start of a text, as "%lf" reads it.
// Narrow texts are read as ASCII, wide texts as UTF-16 or UTF-32 code units; digits are the
// ASCII digits only, hexadecimal digits in either case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace textnum {

struct LeadingNumber {
    bool found = false;      // at least one digit was read
    bool negative = false;   // a "-" came before the digits
    bool overflow = false;   // the digits make more than 64 bits; magnitude is then not valid
    uint64_t magnitude = 0;  // the value of the digits, without the sign
    std::size_t end = 0;     // the index after the last character read (0 when none was found)

    // The value with its sign when it was found and lies from low to high.
    std::optional<int64_t> Within(int64_t low, int64_t high) const;
};

// The number at the start of `text` in base 10 or 16: blanks skipped, an optional "+" or "-",
// then digits; base 16 also takes a "0x" or "0X" before them (when a hex digit follows it).
LeadingNumber ReadLeadingNumber(std::string_view text, int base);
LeadingNumber ReadLeadingNumber(std::wstring_view text, int base);

// The whole text as one unsigned number in base 10 or 16 from low to high: digits only, no
// blanks and no sign; base 16 takes an optional "0x" or "0X". Nothing for anything else.
std::optional<uint64_t> ReadWholeNumber(std::string_view text, int base, uint64_t low = 0,
                                        uint64_t high = UINT64_MAX);
std::optional<uint64_t> ReadWholeNumber(std::wstring_view text, int base, uint64_t low = 0,
                                        uint64_t high = UINT64_MAX);

// The decimal fraction at the start of `text` as "%lf" reads it: blanks, an optional sign,
// digits with an optional point and exponent, or "inf", "infinity", "nan" in any case.
// Nothing when there is none. A value beyond the range of double is infinite.
std::optional<double> ReadLeadingDouble(std::string_view text);
std::optional<double> ReadLeadingDouble(std::wstring_view text);

}  // namespace textnum
