/*
 * Turns the words after the program name into a CliOptions. The first word picks the command, and
 * OptionsOf builds that command's option table. cmdline::ParseCommandLine then splits the rest
 * into options and operands. TakeOption stores each option in the order given, and TakeOperands
 * checks what is left. A help option anywhere returns the default CliOptions, whose command is
 * Help. `*options` is written only on success. CliUsage and ResultsForTerminal give the text the
 * native program prints.
 */
#include "cli_options.h"

#include "bk_paths.h"
#include "number_text.h"
#include "option_parser.h"
#include "request_queue.h"

namespace kadra {

namespace {

// Each id ties an entry of OptionsOf to a case of TakeOption. An id with no case falls to the
// default there, which is taken as help.
enum OptionId {
    kDir = 1,
    kSize,
    kDescription,
    kQueue,
    kPhys,
    kProduct,
    kIni,
    kBuffered,
    kUnbuffered,
    kQuick,
    kAllSizes,
    kPowerUser,
    kLog,
    kNoLog,
    kGraph,
    kJson,
    kCsv,
    kBufferPerRequest,
    kQuiet,
    kHelp,
};

// The options of a command: every command takes the common ones, and its own.
std::vector<cmdline::OptionSpec> OptionsOf(CliCommand command) {
    // The options every command takes. The command-specific ones are appended below, so each table
    // holds only what its command accepts.
    std::vector<cmdline::OptionSpec> specs = {
        {"queue", 0, true, kQueue},           {"phys", 0, true, kPhys},
        {"product", 0, true, kProduct},       {"ini", 0, true, kIni},
        {"buffered", 0, false, kBuffered},    {"unbuffered", 0, false, kUnbuffered},
        {"quick", 0, false, kQuick},          {"all-sizes", 0, false, kAllSizes},
        {"power-user", 0, false, kPowerUser}, {"log", 0, false, kLog},
        {"no-log", 0, false, kNoLog},         {"quiet", 'q', false, kQuiet},
        {"help", 'h', false, kHelp},
    };
    // The file test has no --dir or --size: it reads the PATH operand instead.
    if (command != CliCommand::File) {
        specs.push_back({"dir", 0, true, kDir});
        specs.push_back({"size", 0, true, kSize});
    }
    if (command == CliCommand::Disk) specs.push_back({"description", 0, true, kDescription});
    // The data test prints no curves or result files, so it gets no output options.
    if (command != CliCommand::Data) {
        specs.push_back({"graph", 0, true, kGraph});
        specs.push_back({"json", 0, true, kJson});
        specs.push_back({"csv", 0, true, kCsv});
        specs.push_back({"buffer-per-request", 0, false, kBufferPerRequest});
    }
    return specs;
}

// A path option's value: an empty one names no file and is refused rather than ignored.
bool TakePath(const cmdline::ParsedOption& option, std::string* value, std::string* error) {
    // `--dir=` gives the value "" and is refused here, rather than leaving the field empty and
    // falling back to the INI's.
    if (option.value.empty()) {
        *error = "option " + option.spelling + " needs a path, not an empty text";
        return false;
    }
    *value = option.value;
    return true;
}

// A number option's value: the whole value one number of `base` from low to high.
template <typename Number>
bool TakeNumber(const cmdline::ParsedOption& option, int base, uint64_t low, uint64_t high,
                const char* what, std::optional<Number>* value, std::string* error) {
    // The whole value must be one number in `base` within [low, high]. For example, "--size 0" or
    // "--size 12x" fails with BadValue's message.
    const std::optional<uint64_t> number = textnum::ReadWholeNumber(option.value, base, low, high);
    if (!number) {
        *error = cmdline::BadValue(option.spelling, what, option.value);
        return false;
    }
    *value = static_cast<Number>(*number);
    return true;
}

bool TakeOption(const cmdline::ParsedOption& option, CliOptions* o, std::string* error) {
    switch (option.id) {
        case kDir:
            return TakePath(option, &o->dir, error);
        case kSize:
            return TakeNumber(option, 10, 1, 0x7FFFFFFF, "a number of MB from 1 to 2147483647",
                              &o->sizeMB, error);
        case kQueue:
            return TakeNumber(option, 10, 0, kMaxQueueLength, "a number from 0 to 39",
                              &o->queueLength, error);
        case kPhys:
            // Read in base 16, so "--phys A0000" is 0xA0000, and 0 means main memory.
            return TakeNumber(option, 16, 0, 0xFFFFFFFF, "a hexadecimal address from 0 to FFFFFFFF",
                              &o->physAddress, error);
        case kDescription:
            // Taken as given, empty included: an empty description or product leaves the INI's in
            // force.
            o->description = option.value;
            return true;
        case kProduct:
            o->product = option.value;
            return true;
        case kIni:
            return TakePath(option, &o->ini, error);
        // Each pair of switches sets one field, so the last one given wins: "--buffered
        // --unbuffered" leaves unbuffered true. If neither is given, the optional stays unset.
        case kBuffered:
        case kUnbuffered:
            o->unbuffered = option.id == kUnbuffered;
            return true;
        case kQuick:
        case kAllSizes:
            o->quick = option.id == kQuick;
            return true;
        case kPowerUser:
            o->powerUser = true;
            return true;
        case kLog:
        case kNoLog:
            o->log = option.id == kLog;
            return true;
        case kGraph:
            return TakePath(option, &o->graphPrefix, error);
        case kJson:
            return TakePath(option, &o->json, error);
        case kCsv:
            return TakePath(option, &o->csv, error);
        case kBufferPerRequest:
            o->bufferPerRequest = true;
            return true;
        case kQuiet:
            o->quiet = true;
            return true;
        // Help is recorded and the loop goes on, so a later bad option still fails the command
        // line.
        case kHelp:
        default:
            o->command = CliCommand::Help;
            return true;
    }
}

// The operands: the file of the file test, nothing for the others.
bool TakeOperands(const std::vector<std::string>& operands, const std::string& command,
                  CliOptions* o, std::string* error) {
    // `next` counts the operands consumed; only the file test consumes one.
    std::size_t next = 0;
    if (o->command == CliCommand::File) {
        // An empty path (`kadra file ''`) is refused, like an empty path option.
        if (operands.empty() || operands[0].empty()) {
            *error = "kadra file needs the path of the file to read";
            return false;
        }
        o->path = operands[next++];
        // The length is counted in KText characters after conversion from UTF-8 and must be below
        // kTextCapacity. So at most kTextCapacity - 1 characters pass.
        if (FromUtf8(o->path).size() >= kTextCapacity) {
            *error = "path too long (at most " + std::to_string(kTextCapacity - 1) +
                     " characters): " + o->path;
            return false;
        }
    }
    // Any operand not consumed is an error: for disk and data the first one, for file the second.
    if (next < operands.size()) {
        *error = "unexpected argument \"" + operands[next] + "\" for kadra " + command;
        return false;
    }
    return true;
}

}  // namespace

bool ParseCliOptions(const std::vector<std::string>& args, CliOptions* options,
                     std::string* error) {
    // Filled locally and copied out only at the end, so a failure leaves the caller's options as
    // they were.
    CliOptions o;
    if (args.empty()) {
        *error = "no command given";
        return false;
    }
    // The command must come first: "kadra --dir x disk" fails as the unknown command "--dir".
    const std::string& command = args[0];
    if (command == "disk") {
        o.command = CliCommand::Disk;
    } else if (command == "file") {
        o.command = CliCommand::File;
    } else if (command == "data") {
        o.command = CliCommand::Data;
    } else if (command == "--help" || command == "-h" || command == "help") {
        *options = CliOptions{};
        return true;
    } else {
        *error = "unknown command " + command;
        return false;
    }
    // The option table is built for the command named, before TakeOption can turn o.command into
    // Help.
    const CliCommand chosen = o.command;
    cmdline::ParsedCommandLine parsed;
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (!cmdline::ParseCommandLine(rest, OptionsOf(chosen), &parsed, error)) return false;
    for (const cmdline::ParsedOption& option : parsed.options) {
        if (!TakeOption(option, &o, error)) return false;
    }
    // Help takes precedence over the operand and --dir checks, so "kadra disk --help" prints the
    // usage even without --dir.
    if (o.command == CliCommand::Help) {
        *options = CliOptions{};
        return true;
    }
    if (!TakeOperands(parsed.operands, command, &o, error)) return false;
    // Only disk and data need --dir; the file test has no such option in its table.
    if ((o.command == CliCommand::Disk || o.command == CliCommand::Data) && o.dir.empty()) {
        *error = "kadra " + command + " needs --dir DIR";
        return false;
    }
    *options = o;
    return true;
}

std::string CliUsage() {
    // BK_SYSTEM_CONFIG_DIR is joined to the literals around it at compile time, so it must expand
    // to a string literal.
    return "Usage:\n"
           "  kadra disk --dir DIR [--size MB] [--description TEXT] [options]\n"
           "      linear write, linear read and random read of a temporary file in DIR\n"
           "  kadra file PATH [options]\n"
           "      linear and random read of an existing file (never written)\n"
           "  kadra data --dir DIR [--size MB] [--ini PATH]\n"
           "      writes, copies and compares two files in DIR, counting data errors\n"
           "Options (defaults from [INIT] of the first KADRA.INI of: --ini, beside the program,\n"
           "$XDG_CONFIG_HOME/kadra or ~/.config/kadra, " BK_SYSTEM_CONFIG_DIR
           "/kadra):\n"
           "  --queue N              0 = synchronous, else queued requests (at most 39)\n"
           "  --buffered, --unbuffered   system caching on or off (O_DIRECT)\n"
           "  --quick, --all-sizes   only the product's block sizes, or all eight\n"
           "  --product NAME|INDEX   the product profile that sets limits and usage\n"
           "  --phys HEX             transfer buffer in physical memory (0 = main memory)\n"
           "  --power-user           as POWERUSER=1 in the INI file\n"
           "  --ini PATH             another KADRA.INI\n"
           "  --log, --no-log        disk, file: the RTF log \"kadra TITLE.rtf\" in the INI's\n"
           "                         LogPath, else in the current folder\n"
           "  --graph PREFIX         disk, file: also each curve as PREFIX<pass> <kB> kB.png\n"
           "  --json FILE, --csv FILE   disk, file: the results for scripts (- = standard output)\n"
           "  --buffer-per-request   queued runs: every request its own buffer (as fio does)\n"
           "  --quiet, -q            no progress line on standard error\n"
           "An option's value follows it or an \"=\" (--dir=DIR); \"--\" ends the options.\n"
           "Without the power-user setting the INI's queue length, buffer and caching give way\n"
           "to 10, main memory and no caching, as in the window program; options still apply.\n"
           "Values of KADRA.INI that cannot be used are told as warnings, and their defaults "
           "used.\n"
           "Ctrl-C, SIGTERM or SIGHUP stops a test; its files are deleted.\n"
           "Exit status: 0 done, 1 a pass failed, data errors or an output not written,\n"
           "2 not started, 130 stopped.\n";
}

// Drops the CR of each CR LF pair and keeps a lone CR. It then adds a final LF when one is
// missing, so an empty text prints as "\n".
std::string ResultsForTerminal(const KText& text) {
    std::string out;
    std::string utf8 = ToUtf8(text);
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
        out += utf8[i];
    }
    if (out.empty() || out.back() != '\n') out += '\n';
    return out;
}

}  // namespace kadra
