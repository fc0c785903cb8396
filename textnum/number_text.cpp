/*
 * Reads numbers from narrow or wide text, independent of locale and errno. Each public overload
 * forwards to a template on the character type. The template copies the relevant ASCII run into a
 * std::string for std::from_chars. ReadLeadingNumber reports sign, magnitude, overflow and end
 * position, and LeadingNumber::Within then fits that into an int64 range. ReadWholeNumber accepts
 * only text that is all digits, with an optional 0x for base 16, inside an inclusive range.
 * ReadLeadingDouble turns overflow, underflow, inf and nan into the values strtod gives.
 */
#include "number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace textnum {

namespace {

// The blanks of the C locale, whatever locale the program runs in.
template <typename Char>
bool IsBlank(Char c) {
    // Only these six ASCII characters count, so wide text with other Unicode spaces is not
    // skipped.
    return c == Char(' ') || c == Char('\t') || c == Char('\n') || c == Char('\v') ||
           c == Char('\f') || c == Char('\r');
}

template <typename Char>
bool IsDigit(Char c, int base) {
    // Decimal digits are accepted for every base; letters only for base 16.
    if (c >= Char('0') && c <= Char('9')) return true;
    return base == 16 && ((c >= Char('a') && c <= Char('f')) || (c >= Char('A') && c <= Char('F')));
}

// The run of digits of `base` from `begin`, as ASCII, so that std::from_chars reads it.
template <typename Char>
std::string DigitRun(std::basic_string_view<Char> text, std::size_t begin, int base) {
    // The narrowing cast keeps each character's value, since IsDigit admitted only ASCII.
    std::string digits;
    for (std::size_t i = begin; i < text.size() && IsDigit(text[i], base); ++i)
        digits += static_cast<char>(text[i]);
    return digits;
}

// Reads the digits; false when there are none.
bool ConvertDigits(const std::string& digits, int base, uint64_t* value, bool* overflow) {
    if (digits.empty()) return false;
    const auto [ptr, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), *value, base);
    *overflow = error == std::errc::result_out_of_range;
    return ptr == digits.data() + digits.size() || *overflow;
}

template <typename Char>
LeadingNumber ReadLeading(std::basic_string_view<Char> text, int base) {
    LeadingNumber result;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == Char('+') || text[i] == Char('-')))
        negative = text[i++] == Char('-');
    // "0x" is skipped only when a hex digit follows, so "0x" alone or "0xg" reads as 0 ending
    // before the x.
    if (base == 16 && i + 2 < text.size() && text[i] == Char('0') &&
        (text[i + 1] == Char('x') || text[i + 1] == Char('X')) && IsDigit(text[i + 2], 16)) {
        i += 2;
    }
    const std::string digits = DigitRun(text, i, base);
    // No digits returns the empty result even after blanks or a sign, so "-" alone is no number.
    if (!ConvertDigits(digits, base, &result.magnitude, &result.overflow)) return LeadingNumber{};
    result.found = true;
    result.negative = negative;
    // The end counts blanks, sign and prefix too: "  -12x" gives magnitude 12, negative, end 5.
    result.end = i + digits.size();
    return result;
}

template <typename Char>
std::optional<uint64_t> ReadWhole(std::basic_string_view<Char> text, int base, uint64_t low,
                                  uint64_t high) {
    std::size_t i = 0;
    // Unlike the leading reader, no blanks or sign are accepted.
    if (base == 16 && text.size() > 2 && text[0] == Char('0') &&
        (text[1] == Char('x') || text[1] == Char('X'))) {
        i = 2;
    }
    const std::string digits = DigitRun(text, i, base);
    // Any character after the digits rejects the text, e.g. "12 ". Empty text passes this check
    // but fails in ConvertDigits.
    if (i + digits.size() != text.size()) return std::nullopt;
    uint64_t value = 0;
    bool overflow = false;
    if (!ConvertDigits(digits, base, &value, &overflow) || overflow) return std::nullopt;
    // Both bounds are inclusive.
    if (value < low || value > high) return std::nullopt;
    return value;
}

bool StartsWithWord(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        // Only the text is lowered, so `word` must be given in lower case.
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
        if (c != word[i]) return false;
    }
    return true;
}

// The longest text at the start that can be a fraction, in ASCII (the rest is not needed).
template <typename Char>
std::string FractionCandidate(std::basic_string_view<Char> text, std::size_t begin) {
    std::string out;
    // Stops at any blank, control or non-ASCII character. The 400-character cap bounds the copy of
    // very long text.
    for (std::size_t i = begin; i < text.size() && out.size() < 400; ++i) {
        const Char c = text[i];
        if (c < Char(0x21) || c > Char(0x7E)) break;
        out += static_cast<char>(c);
    }
    return out;
}

template <typename Char>
std::optional<double> ReadLeadingFraction(std::basic_string_view<Char> text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == Char('+') || text[i] == Char('-')))
        negative = text[i++] == Char('-');
    const std::string candidate = FractionCandidate(text, i);
    double value = 0.0;
    const auto [ptr, error] = std::from_chars(candidate.data(), candidate.data() + candidate.size(),
                                              value, std::chars_format::general);
    if (ptr == candidate.data()) {
        // from_chars reads "inf" and "nan" itself on most libraries; these are read here so that
        // every library takes them.
        if (StartsWithWord(candidate, "inf")) {
            value = std::numeric_limits<double>::infinity();
        } else if (StartsWithWord(candidate, "nan")) {
            value = std::numeric_limits<double>::quiet_NaN();
        } else {
            return std::nullopt;
        }
    } else if (error == std::errc::result_out_of_range) {
        // Too large is infinite, too small is 0, as strtod gives them.
        const std::size_t e = candidate.find_first_of("eE");
        const bool tiny =
            e != std::string::npos && e + 1 < candidate.size() && candidate[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    // The sign is applied last, so "-1e-400" gives negative zero and "-inf" gives negative
    // infinity.
    return negative ? -value : value;
}

}  // namespace

std::optional<int64_t> LeadingNumber::Within(int64_t low, int64_t high) const {
    if (!found || overflow) return std::nullopt;
    // Overflow and not-found are rejected before any range check.
    if (negative) {
        // The magnitude of the lowest int64 is one more than the highest.
        if (magnitude > uint64_t{1} << 63) return std::nullopt;
        // A magnitude of exactly 2^63 maps to the lowest int64, because negating it as int64 is
        // impossible.
        const int64_t value = magnitude == uint64_t{1} << 63 ? std::numeric_limits<int64_t>::min()
                                                             : -static_cast<int64_t>(magnitude);
        if (value < low || value > high) return std::nullopt;
        return value;
    }
    // Positive magnitudes above the highest int64 cannot be cast without wrapping, so they are
    // rejected first.
    if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    const int64_t value = static_cast<int64_t>(magnitude);
    if (value < low || value > high) return std::nullopt;
    return value;
}

LeadingNumber ReadLeadingNumber(std::string_view text, int base) {
    return ReadLeading(text, base);
}

LeadingNumber ReadLeadingNumber(std::wstring_view text, int base) {
    return ReadLeading(text, base);
}

std::optional<uint64_t> ReadWholeNumber(std::string_view text, int base, uint64_t low,
                                        uint64_t high) {
    return ReadWhole(text, base, low, high);
}

std::optional<uint64_t> ReadWholeNumber(std::wstring_view text, int base, uint64_t low,
                                        uint64_t high) {
    return ReadWhole(text, base, low, high);
}

std::optional<double> ReadLeadingDouble(std::string_view text) {
    return ReadLeadingFraction(text);
}

std::optional<double> ReadLeadingDouble(std::wstring_view text) {
    return ReadLeadingFraction(text);
}

}  // namespace textnum
