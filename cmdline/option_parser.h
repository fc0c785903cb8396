// The command lines of the native programs (bexa, kadra, tvkdump), read by getopt_long:
//   --name value, --name=value, a unique prefix of a long name, -x value, -xvalue, bundled
//   short switches (-qv), "--" ends the options; options and operands may come in any order.
// Every mistake is told in one form, which the programs print as "<program>: <error>" before
// their usage, with exit status 2:
//   unknown option --foo          unknown option -z
//   option --dir needs a value    option --quiet takes no value
//   option --d is ambiguous (--description, --dir)
#pragma once

#include <string>
#include <vector>

namespace cmdline {

struct OptionSpec {
    const char* longName;  // without the dashes; nullptr: none
    char shortName;        // 0: none
    bool takesValue;
    int id;  // what ParsedOption::id gives back; any value but 0
};

struct ParsedOption {
    int id = 0;
    std::string spelling;  // as the user wrote it: "--dir" or "-o"
    std::string value;     // empty for a switch
};

struct ParsedCommandLine {
    std::vector<ParsedOption> options;  // in the order given
    std::vector<std::string> operands;  // the other arguments, in order
};

// Reads `args` (the arguments after the program name, or after a command word) against the
// table. False with `error` in the form above.
bool ParseCommandLine(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
                      ParsedCommandLine* parsed, std::string* error);

// The message for an option value that is not what the option takes: `option` needs `what`,
// not "value".
std::string BadValue(const std::string& option, const std::string& what, const std::string& value);

}  // namespace cmdline
