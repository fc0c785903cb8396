/*
 * Tests ParseCommandLine against one table of six options. Each case gives an argument list and
 * expects either a single string for the whole parse or an exact error text. The first table
 * covers the accepted forms: long names, prefixes, attached values, bundled short switches, "--"
 * and a lone "-". The second table covers every error message. The last test reuses one result
 * object after a failed call.
 */
#include "option_parser.h"

#include <gtest/gtest.h>

namespace {

using cmdline::OptionSpec;
using cmdline::ParseCommandLine;
using cmdline::ParsedCommandLine;

// Ids start at 1 because the spec reserves 0; kDir is 1 and kCount is 6, the numbers that appear
// in the expected strings.
enum { kDir = 1, kDescription, kQuiet, kOutput, kVerbose, kCount };

// "dir" and "description" share the prefix "d", so "--d" is ambiguous while "--di" is unique; 'v'
// has no long name, so only -v reaches kVerbose.
const std::vector<OptionSpec> kSpecs = {
    {"dir", 0, true, kDir},          {"description", 0, true, kDescription},
    {"quiet", 'q', false, kQuiet},   {"output", 'o', true, kOutput},
    {nullptr, 'v', false, kVerbose}, {"count", 'n', true, kCount},
};

// The options as "id=value" words and the operands, for comparing a whole parse at once.
std::string Describe(const ParsedCommandLine& parsed) {
    std::string out;
    // Each option becomes "id(spelling)=value " and each operand "[operand] ", so {"-qn16", "x"}
    // reads "3(-q)= 6(-n)=16 [x] ".
    for (const cmdline::ParsedOption& o : parsed.options)
        out += std::to_string(o.id) + "(" + o.spelling + ")=" + o.value + " ";
    for (const std::string& operand : parsed.operands)
        out += "[" + operand + "] ";
    return out;
}

TEST(ParseCommandLine, AcceptsEveryWayOfWritingAnOption) {
    struct Case {
        std::vector<std::string> args;
        std::string parsed;
    } cases[] = {
        {{"--dir", "d1"}, "1(--dir)=d1 "},
        {{"--dir=d1"}, "1(--dir)=d1 "},
        {{"--dir="}, "1(--dir)= "},
        {{"--dir", "--quiet"}, "1(--dir)=--quiet "},  // a value may look like an option
        {{"--di", "x"}, "1(--dir)=x "},               // a unique prefix
        {{"-o", "f"}, "4(-o)=f "},
        {{"-of"}, "4(-o)=f "},
        {{"--output", "f"}, "4(--output)=f "},
        {{"-qv"}, "3(-q)= 5(-v)= "},
        {{"-qvo", "f"}, "3(-q)= 5(-v)= 4(-o)=f "},
        {{"-qn16"}, "3(-q)= 6(-n)=16 "},
        {{"a", "-q", "b"}, "3(-q)= [a] [b] "},
        {{"-q", "--", "-v", "--dir"}, "3(-q)= [-v] [--dir] "},
        {{"-"}, "[-] "},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parsed);
        ParsedCommandLine parsed;
        std::string error;
        // ASSERT returns from the test, so no case after a failing one is checked.
        ASSERT_TRUE(ParseCommandLine(c.args, kSpecs, &parsed, &error)) << error;
        EXPECT_EQ(Describe(parsed), c.parsed);
    }
}

TEST(ParseCommandLine, TellsEveryMistakeInOneForm) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--foo"}, "unknown option --foo"},
        {{"--foo=1"}, "unknown option --foo"},
        {{"-z"}, "unknown option -z"},
        {{"-qz"}, "unknown option -z"},
        {{"--dir"}, "option --dir needs a value"},
        {{"-q", "--output"}, "option --output needs a value"},
        {{"-o"}, "option -o needs a value"},
        {{"--quiet=yes"}, "option --quiet takes no value"},
        {{"--d", "x"}, "option --d is ambiguous (--dir, --description)"},
        {{"a", "--nope", "b"}, "unknown option --nope"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        ParsedCommandLine parsed;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.args, kSpecs, &parsed, &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(ParseCommandLine, StartsOverOnEveryCall) {
    ParsedCommandLine parsed;
    std::string error;
    EXPECT_FALSE(ParseCommandLine({"-qz"}, kSpecs, &parsed, &error));
    // Uses the same parsed and error as the failed "-qz" call; the expected text has no -q, so
    // nothing from that call may remain.
    ASSERT_TRUE(ParseCommandLine({"-v", "x"}, kSpecs, &parsed, &error)) << error;
    EXPECT_EQ(Describe(parsed), "5(-v)= [x] ");
}

}  // namespace
