/*
 * Tests the three readers of number_text.h against tables of texts and expected results, each
 * table walked in a loop under SCOPED_TRACE so a failure names its text. Every text is also
 * widened to a std::wstring and read again, and the wide result must match the narrow one field
 * for field. Range checks are tested separately, through Within for leading numbers and through
 * the low and high bounds for whole numbers.
 */
#include "number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using textnum::ReadLeadingDouble;
using textnum::ReadLeadingNumber;
using textnum::ReadWholeNumber;

// Expected fields of one ReadLeadingNumber call; magnitude is compared only when overflow is
// false, since it is not valid otherwise.
struct LeadingCase {
    const char* text;
    int base;
    bool found;
    bool negative;
    bool overflow;
    uint64_t magnitude;
    size_t end;
};

// Where nothing is found, end must be 0, as in "- 5": the blank after the sign stops the read.
// "0x10" in base 10 reads only the "0", so end is 1.
TEST(ReadLeadingNumber, ReadsAsScanfDoes) {
    const LeadingCase cases[] = {
        {"123", 10, true, false, false, 123, 3},
        {"  \t42abc", 10, true, false, false, 42, 5},
        {"-7", 10, true, true, false, 7, 2},
        {"+0009", 10, true, false, false, 9, 5},
        {"", 10, false, false, false, 0, 0},
        {"   ", 10, false, false, false, 0, 0},
        {"-", 10, false, false, false, 0, 0},
        {"x12", 10, false, false, false, 0, 0},
        {"- 5", 10, false, false, false, 0, 0},
        {"12 34", 10, true, false, false, 12, 2},
        {"ff", 10, false, false, false, 0, 0},
        {"ff", 16, true, false, false, 255, 2},
        {"0x1F", 16, true, false, false, 31, 4},
        {"0X", 16, true, false, false, 0, 1},  // "0" read, the "X" is the rest
        {"0xg", 16, true, false, false, 0, 1},
        {"-0xA", 16, true, true, false, 10, 4},
        {"0x10", 10, true, false, false, 0, 1},
        {"18446744073709551615", 10, true, false, false, 18446744073709551615u, 20},
        {"18446744073709551616", 10, true, false, true, 0, 20},
        {"99999999999999999999999999 rest", 10, true, false, true, 0, 26},
        {"00000000000000000000000000000001", 10, true, false, false, 1, 32},
    };
    for (const LeadingCase& c : cases) {
        SCOPED_TRACE(c.text);
        const textnum::LeadingNumber n = ReadLeadingNumber(std::string_view(c.text), c.base);
        EXPECT_EQ(n.found, c.found);
        EXPECT_EQ(n.negative, c.negative);
        EXPECT_EQ(n.overflow, c.overflow);
        // Magnitude is skipped here only against the table; the wide check below still compares
        // it, so both readers must leave the same magnitude even on overflow.
        if (!c.overflow) {
            EXPECT_EQ(n.magnitude, c.magnitude);
        }
        EXPECT_EQ(n.end, c.end);
        // The wide reader reads the same text the same way.
        const std::wstring wide(c.text, c.text + std::char_traits<char>::length(c.text));
        // Each char becomes one wchar_t, and every case text is ASCII, so indices line up and end
        // must match the narrow reading exactly.
        const textnum::LeadingNumber w = ReadLeadingNumber(std::wstring_view(wide), c.base);
        EXPECT_EQ(w.found, n.found);
        EXPECT_EQ(w.negative, n.negative);
        EXPECT_EQ(w.overflow, n.overflow);
        EXPECT_EQ(w.magnitude, n.magnitude);
        EXPECT_EQ(w.end, n.end);
    }
}

TEST(ReadLeadingNumber, WideTextsFollowTheCLocale) {
    // A full-width digit is no digit, an ideographic space no blank: the C locale's rules,
    // whatever locale the program runs in.
    EXPECT_FALSE(ReadLeadingNumber(std::wstring_view(L"\xFF11"), 10).found);
    // The literal is split in two because a \x escape takes every hex digit that follows, and
    // would otherwise swallow the "5".
    EXPECT_FALSE(ReadLeadingNumber(std::wstring_view(L"\x3000"
                                                     L"5"),
                                   10)
                     .found);
}

// Within must apply the sign before the range test, which the INT32 and INT64 edges below pin
// down.
TEST(ReadLeadingNumber, WithinAppliesSignAndRange) {
    auto within = [](const char* text, int64_t low, int64_t high) {
        return ReadLeadingNumber(std::string_view(text), 10).Within(low, high);
    };
    EXPECT_EQ(within("-5", -10, 10), -5);
    EXPECT_EQ(within("2147483647", INT32_MIN, INT32_MAX), 2147483647);
    EXPECT_FALSE(within("2147483648", INT32_MIN, INT32_MAX));
    // Magnitude 2147483648 lies one above INT32_MAX, yet with its sign it is exactly INT32_MIN, so
    // it is accepted where the unsigned text above is not.
    EXPECT_EQ(within("-2147483648", INT32_MIN, INT32_MAX), INT32_MIN);
    EXPECT_FALSE(within("-2147483649", INT32_MIN, INT32_MAX));
    // The magnitude 9223372036854775808 has no positive int64, so this passes only if negation
    // never goes through a positive int64.
    EXPECT_EQ(within("-9223372036854775808", INT64_MIN, INT64_MAX), INT64_MIN);
    EXPECT_FALSE(within("9223372036854775808", INT64_MIN, INT64_MAX));
    // Twenty nines exceed 64 bits, so the overflow flag alone must make Within give nothing.
    EXPECT_FALSE(within("99999999999999999999", INT64_MIN, INT64_MAX));
    EXPECT_FALSE(within("abc", INT64_MIN, INT64_MAX));
}

TEST(ReadWholeNumber, TakesOnlyANumberAndNothingElse) {
    struct Case {
        const char* text;
        int base;
        std::optional<uint64_t> value;
    } cases[] = {
        {"0", 10, 0},
        {"39", 10, 39},
        {"", 10, std::nullopt},
        {" 1", 10, std::nullopt},
        {"1 ", 10, std::nullopt},
        {"+1", 10, std::nullopt},
        {"-1", 10, std::nullopt},
        {"1e3", 10, std::nullopt},
        {"0x10", 10, std::nullopt},
        {"0x10", 16, 16},
        {"0X10", 16, 16},
        {"10", 16, 16},
        {"0x", 16, std::nullopt},
        {"deadBEEF", 16, 0xDEADBEEF},
        {"18446744073709551615", 10, UINT64_MAX},
        {"18446744073709551616", 10, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadWholeNumber(std::string_view(c.text), c.base), c.value);
        const std::wstring wide(c.text, c.text + std::char_traits<char>::length(c.text));
        EXPECT_EQ(ReadWholeNumber(std::wstring_view(wide), c.base), c.value);
    }
    // Both bounds are inclusive: 40 fails a high of 39, and 0 fails a low of 1.
    EXPECT_EQ(ReadWholeNumber(std::string_view("40"), 10, 0, 39), std::nullopt);
    EXPECT_EQ(ReadWholeNumber(std::string_view("0"), 10, 1, 39), std::nullopt);
    EXPECT_EQ(ReadWholeNumber(std::string_view("FFFFFFFF"), 16, 0, 0xFFFFFFFF), 0xFFFFFFFFu);
    // Hex 100000000 is 4294967296, one past the high of 0xFFFFFFFF.
    EXPECT_EQ(ReadWholeNumber(std::string_view("100000000"), 16, 0, 0xFFFFFFFF), std::nullopt);
}

TEST(ReadLeadingDouble, ReadsAsPercentLfDoes) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"6.25", 6.25},        {"  0.09 MB/s", 0.09}, {"-1.5", -1.5},      {"+2", 2.0},
        {"1e3", 1000.0},       {"1E-2x", 0.01},       {".5", 0.5},         {"5.", 5.0},
        {"", std::nullopt},    {"abc", std::nullopt}, {"-", std::nullopt}, {"1e400", INFINITY},
        {"-1e400", -INFINITY}, {"1e-400", 0.0},       {"inf", INFINITY},   {"-Infinity", -INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Optionals compare by exact double value; "1e-400" must come out as 0.0, not as nothing.
        EXPECT_EQ(ReadLeadingDouble(std::string_view(c.text)), c.value);
        const std::wstring wide(c.text, c.text + std::char_traits<char>::length(c.text));
        EXPECT_EQ(ReadLeadingDouble(std::wstring_view(wide)), c.value);
    }
    // NaN never compares equal to itself, so it is checked with std::isnan instead of through the
    // table.
    const std::optional<double> nan = ReadLeadingDouble(std::string_view("NaN"));
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));
}

}  // namespace
