#include "option_parser.h"

#include <getopt.h>

#include <cstring>
#include <memory>

namespace cmdline {

namespace {

constexpr int kLongCode = 0x1000;

const OptionSpec* FindShort(const std::vector<OptionSpec>& specs, char name) {
    for (const OptionSpec& spec : specs) {
        if (spec.shortName != 0 && spec.shortName == name) return &spec;
    }
    return nullptr;
}

std::string Spelling(const OptionSpec& spec, bool asLong) {
    if (asLong || spec.shortName == 0) return std::string("--") + spec.longName;
    return std::string("-") + spec.shortName;
}

// What went wrong with the long option `arg` ("--name" or "--name=value"): getopt_long only
// says that something did.
std::string LongOptionError(const std::string& arg, const std::vector<OptionSpec>& specs) {
    const std::size_t equals = arg.find('=');
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    std::vector<const OptionSpec*> matches;
    for (const OptionSpec& spec : specs) {
        if (spec.longName == nullptr) continue;
        if (name == spec.longName) {
            matches = {&spec};
            break;
        }
        if (!name.empty() && std::strncmp(spec.longName, name.c_str(), name.size()) == 0)
            matches.push_back(&spec);
    }
    if (matches.empty()) return "unknown option " + arg.substr(0, equals);
    if (matches.size() > 1) {
        std::string error = "option --" + name + " is ambiguous (";
        for (std::size_t i = 0; i < matches.size(); ++i)
            error += (i ? ", --" : "--") + std::string(matches[i]->longName);
        return error + ")";
    }
    const OptionSpec& spec = *matches[0];
    if (spec.takesValue) return "option --" + std::string(spec.longName) + " needs a value";
    return "option --" + std::string(spec.longName) + " takes no value";
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
                      ParsedCommandLine* parsed, std::string* error) {
    // "-": operands come back in order as code 1 (whatever POSIXLY_CORRECT says); ":": no
    // messages of getopt's own, a missing value is told as ':'.
    std::string shortOptions = "-:";
    std::vector<option> longOptions;
    // Long options come back as kLongCode + their index in the table, clear of the short
    // names and of the operand code.
    for (std::size_t index = 0; index < specs.size(); ++index) {
        const OptionSpec& spec = specs[index];
        if (spec.shortName != 0) {
            shortOptions += spec.shortName;
            if (spec.takesValue) shortOptions += ':';
        }
        if (spec.longName != nullptr) {
            longOptions.push_back({spec.longName, spec.takesValue ? required_argument : no_argument,
                                   nullptr, kLongCode + static_cast<int>(index)});
        }
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // getopt_long wants argv as a program would get it: a name first, then writable texts.
    std::vector<std::unique_ptr<char[]>> storage;
    std::vector<char*> argv;
    auto add = [&](const std::string& text) {
        storage.push_back(std::make_unique<char[]>(text.size() + 1));
        std::memcpy(storage.back().get(), text.c_str(), text.size() + 1);
        argv.push_back(storage.back().get());
    };
    add("program");
    for (const std::string& arg : args)
        add(arg);
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size() + 1);

    ParsedCommandLine result;
    optind = 0;  // glibc: start over, also after an earlier parse
    opterr = 0;
    for (;;) {
        const int before = optind == 0 ? 1 : optind;
        int longIndex = -1;
        const int code =
            getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), &longIndex);
        if (code == -1) break;
        if (code == 1) {
            result.operands.emplace_back(optarg);
            continue;
        }
        if (code == '?' || code == ':') {
            // The argument getopt stopped at: the one before optind, or at it while it is still
            // inside a bundle of short options.
            const int at = before < argc ? before : argc - 1;
            const std::string arg = argv[at] != nullptr ? argv[at] : "";
            if (arg.rfind("--", 0) == 0) {
                *error = LongOptionError(arg, specs);
            } else if (code == ':') {
                const OptionSpec* spec = FindShort(specs, static_cast<char>(optopt));
                *error = "option " +
                         (spec ? Spelling(*spec, false) : "-" + std::string(1, char(optopt))) +
                         " needs a value";
            } else {
                *error = "unknown option -" + std::string(1, static_cast<char>(optopt));
            }
            return false;
        }
        const OptionSpec* spec = code >= kLongCode
                                     ? &specs[static_cast<std::size_t>(code - kLongCode)]
                                     : FindShort(specs, static_cast<char>(code));
        if (spec == nullptr) {
            *error = "unknown option -" + std::string(1, static_cast<char>(code));
            return false;
        }
        ParsedOption option;
        option.id = spec->id;
        option.spelling = Spelling(*spec, code >= kLongCode);
        if (spec->takesValue && optarg != nullptr) option.value = optarg;
        result.options.push_back(std::move(option));
    }
    // Whatever follows "--" is an operand.
    for (int i = optind; i < argc; ++i)
        result.operands.emplace_back(argv[i]);
    *parsed = std::move(result);
    return true;
}

std::string BadValue(const std::string& option, const std::string& what, const std::string& value) {
    return option + " needs " + what + ", not \"" + value + "\"";
}

}  // namespace cmdline
