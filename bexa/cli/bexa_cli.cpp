/*
 * Runs the bexa command line. ParseOptions turns the arguments into Options and checks that
 * exactly one known command is given. RunBexa then selects the machine, loads the optional ID file
 * and marks both inputs as protected, so no output may replace them. It builds the device list
 * once over a MemoryTree, renders it as a listing, a memory map or the interrupt routing, and
 * writes the text to standard output or to an output file. Each error goes to `err` as one "bexa:
 * " line, and the run ends with kExitOk, kExitFailure or kExitUsage.
 */
#include "bexa_cli.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>

#include "bexa_options.h"
#include "device_list.h"
#include "id_database.h"
#include "input_file.h"
#include "interrupt_routing.h"
#include "listing.h"
#include "memory_map.h"
#include "memory_tree.h"
#include "number_text.h"
#include "option_parser.h"
#include "output_file.h"
#include "platform.h"
#include "service.h"

namespace bexa {

namespace {

// Printed after every usage error and ahead of the help text; the tests look for its first line,
// "usage: bexa list".
const char kUsage[] =
    "usage: bexa list [--machine SOURCE] [-n 16|64] [--registers] [--ids PATH] [-o FILE]\n"
    "       bexa memmap [--io] [--machine SOURCE] [-o FILE]\n"
    "       bexa irq [--machine SOURCE] [-o FILE]\n"
    "       bexa --help\n";

const char kHelp[] =
    "Lists the PCI bus: every function reachable through configuration mechanism #1, as a\n"
    "tree under \"host CPU\", each line indented by one \":  \" per bridge above it.\n"
    "\n"
    "commands:\n"
    "  list            the device listing, as Bexa's \"write to file\" writes it\n"
    "  memmap          the memory map derived from the configuration spaces: for every 8 MByte\n"
    "                  block, the bridge windows and BARs in it (--io: the I/O BARs)\n"
    "  irq             the interrupt routing: the functions on each interrupt line 0-15\n"
    "\n"
    "options:\n"
    "  --machine SOURCE  live (this machine, through sysfs), embedded (the built-in simulated\n"
    "                    machine) or the path of an lspci -x, -xxx or -xxxx dump; without it\n"
    "                    TRAVIK_MACHINE, travik.cfg or the default machine is used\n"
    "  -n 16|64          configuration dwords read per function (default 16)\n"
    "  --io              memmap: list I/O space instead of memory space\n"
    "  --registers       follow each function's line with its register dump\n"
    "  --ids PATH        the ID file with vendor and device names (default: pcidevs.txt in\n"
    "                    the current directory, when present); a regular file of at most\n"
    "                    16 MiB\n"
    "  -o, --output FILE write to FILE instead of standard output\n"
    "  --stats           report functions, configuration reads and time on standard error\n"
    "  -h, --help        show this text\n"
    "A value follows its option (--ids PATH, -n 64) or is joined to it (--ids=PATH, -n64);\n"
    "a long option may be shortened while it stays unique (--reg); \"--\" ends the options.\n"
    "\n"
    "exit status: 0 done, 1 machine, ID file or output file failed, 2 wrong usage (an ID\n"
    "file that is a folder, a FIFO or a device too)\n";

// Each id ties a row of kOptionTable to a case in the switch in ParseOptions.
enum OptionId {
    kOptionHelp = 1,
    kOptionMachine,
    kOptionIds,
    kOptionOutput,
    kOptionRegisterCount,
    kOptionRegisters,
    kOptionIo,
    kOptionStats
};

// Each row gives the long name, the short letter (0 for none), whether a value follows, and the
// id. -n has no long name, so it is reached only as -n. --ids and --io share the prefix --i, which
// the parser reports as ambiguous.
const std::vector<cmdline::OptionSpec> kOptionTable = {
    {"help", 'h', false, kOptionHelp},
    {"machine", 0, true, kOptionMachine},
    {"ids", 0, true, kOptionIds},
    {"output", 'o', true, kOptionOutput},
    {nullptr, 'n', true, kOptionRegisterCount},
    {"registers", 0, false, kOptionRegisters},
    {"io", 0, false, kOptionIo},
    {"stats", 0, false, kOptionStats},
};

}  // namespace

// Fills `options` from the parsed options in the order given, so a repeated option keeps its last
// value; returns false with the message in `error`. The checks run in this order: parser errors,
// the -n value, a second operand, and then, unless help was asked for, a missing or unknown
// command and --io outside memmap. So `bexa list extra` fails on "extra", while `bexa --help`
// succeeds without a command.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    cmdline::ParsedCommandLine parsed;
    if (!cmdline::ParseCommandLine(args, kOptionTable, &parsed, &error)) return false;
    for (const cmdline::ParsedOption& option : parsed.options) {
        switch (option.id) {
            case kOptionHelp:
                options.help = true;
                break;
            case kOptionMachine:
                options.machine = option.value;
                break;
            case kOptionIds:
                options.ids = option.value;
                break;
            case kOptionOutput:
                options.output = option.value;
                break;
            case kOptionRegisterCount: {
                // Only exactly 16 or 64 pass, whatever the reader accepts. The tests show "32",
                // "0x10", an empty value and a number too large for 64 bits all refused with the
                // same message.
                const auto count = textnum::ReadWholeNumber(option.value, 10, 16, 64);
                if (!count || (*count != 16 && *count != 64)) {
                    error = cmdline::BadValue(option.spelling, "16 or 64", option.value);
                    return false;
                }
                options.registerCount = static_cast<int>(*count);
                break;
            }
            case kOptionRegisters:
                options.registers = true;
                break;
            case kOptionIo:
                options.io = true;
                break;
            case kOptionStats:
                options.stats = true;
                break;
        }
    }
    // Only the command may be an operand; anything after it is refused here, including text after
    // "--".
    if (parsed.operands.size() > 1) {
        error = "unexpected argument \"" + parsed.operands[1] + "\"";
        return false;
    }
    const bool haveCommand = !parsed.operands.empty();
    if (haveCommand) options.command = parsed.operands[0];
    // Help is answered before the command is checked, so --help needs no command and may follow an
    // unknown one such as "show".
    if (options.help) return true;
    if (!haveCommand) {
        error = "no command given";
        return false;
    }
    if (options.command != "list" && options.command != "memmap" && options.command != "irq") {
        error = "unknown command \"" + options.command + "\"";
        return false;
    }
    // --io only changes the memory map, so any other command given with it is a usage error.
    if (options.io && options.command != "memmap") {
        error = "--io belongs to memmap";
        return false;
    }
    return true;
}

namespace {

// Makes the machine the service reaches; false with a message on `err`.
bool SelectMachine(const Options& options, std::FILE* err) {
    // An explicit source replaces whatever machine the service would otherwise reach. Without one,
    // the service's own selection must already have produced a machine.
    if (options.machine) {
        std::string error;
        std::unique_ptr<tvk::Machine> machine = tvk::OpenMachine(*options.machine, error);
        if (!machine) {
            std::fprintf(err, "bexa: %s\n", error.c_str());
            return false;
        }
        tvk::InstallMachine(std::move(machine));
        return true;
    }
    if (!tvk::CurrentMachine()) {
        std::fprintf(err, "bexa: no machine to reach: %s\n", tvk::SelectionError().c_str());
        return false;
    }
    return true;
}

// Loads the ID file; the exit code when it must end the run, kExitOk otherwise. The default
// pcidevs.txt is optional: missing or unreadable it is passed over without a word, and taken
// by something that is not a regular file or too large with a warning.
int LoadIds(const Options& options, std::FILE* err, bool* loaded) {
    std::string reason;
    if (!options.ids) {
        const InputFileStatus status = LoadIdFile("pcidevs.txt", &reason);
        *loaded = status == InputFileStatus::Opened;
        if (status == InputFileStatus::NotRegularFile || status == InputFileStatus::TooLarge) {
            std::fprintf(err, "bexa: pcidevs.txt: %s; names from the built-in tables\n",
                         reason.c_str());
        }
        return kExitOk;
    }
    const char* path = options.ids->c_str();
    switch (LoadIdFile(path, &reason)) {
        case InputFileStatus::Opened:
            *loaded = true;
            return kExitOk;
        case InputFileStatus::CannotOpen:
            std::fprintf(err, "bexa: cannot read ID file %s: %s\n", path, reason.c_str());
            return kExitFailure;
        case InputFileStatus::NotRegularFile:
            std::fprintf(err, "bexa: %s: %s\n", path, reason.c_str());
            return kExitUsage;
        case InputFileStatus::TooLarge:
            std::fprintf(err, "bexa: ID file %s: %s\n", path, reason.c_str());
            return kExitFailure;
    }
    return kExitFailure;
}

// Writes `text` to the output file, or to `out` without one; false with a message on `err`.
// The file is replaced in one step, never written through a link or in place; a stop signal
// waits until it is in place (or the old one is kept), so no temporary file is left behind.
bool WriteOutput(const Options& options, const std::string& text, std::FILE* out, std::FILE* err) {
    // Standard output is written directly, with no signal holding and no file replacement.
    if (!options.output) return WriteStandardOutput(text, out, err);
    std::string error;
    bool ok;
    {
        // Stop signals are held only for the scope of the write; `held` releases them when it is
        // destroyed, before any error is printed.
        outfile::StopSignalsHeld held;
        ok = outfile::WriteOutputFile(outfile::PathFromNarrow(*options.output), text, &error);
    }
    if (!ok) std::fprintf(err, "bexa: %s\n", error.c_str());
    return ok;
}

// The files the run reads, which no output may replace: the machine dump and the ID file.
void ProtectInputs(const Options& options, bool idFileLoaded) {
    // Without --machine, the source is worked out from TRAVIK_MACHINE and the program's directory,
    // so a dump in use is protected even when the command line did not name it.
    const std::string source =
        options.machine ? *options.machine
                        : tvk::SelectMachineSource(tvk::EnvironmentValue("TRAVIK_MACHINE"),
                                                   tvk::ProgramDirectory());
    // An empty source, "embedded" and "live" name no file, so only a dump path is protected.
    if (!source.empty() && source != "embedded" && source != "live") {
        outfile::ProtectInput(outfile::PathFromNarrow(source));
    }
    if (idFileLoaded) {
        outfile::ProtectInput(outfile::PathFromNarrow(options.ids ? *options.ids : "pcidevs.txt"));
    }
}

}  // namespace

bool WriteStandardOutput(const std::string& text, std::FILE* out, std::FILE* err) {
    // errno is cleared first so that a value left by earlier calls is not reported. When the
    // stream fails without setting errno, EIO's text is printed instead.
    errno = 0;
    // fflush is part of the check because fwrite may only buffer the text; a full device such as
    // /dev/full shows its error at the flush.
    const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                    std::fflush(out) == 0 && !std::ferror(out);
    if (!ok) {
        std::fprintf(err, "bexa: standard output: %s\n", std::strerror(errno != 0 ? errno : EIO));
    }
    return ok;
}

int RunBexa(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    Options options;
    std::string error;
    if (!ParseOptions(args, options, error)) {
        std::fprintf(err, "bexa: %s\n%s", error.c_str(), kUsage);
        return kExitUsage;
    }
    if (options.help) {
        const bool shown = WriteStandardOutput(std::string(kUsage) + "\n" + kHelp, out, err);
        return shown ? kExitOk : kExitFailure;
    }
    // Protected inputs are cleared at the start of every run, so an earlier RunBexa call in the
    // same process leaves none behind.
    outfile::ClearProtectedInputs();
    // The machine is selected before the ID file is read, so a bad machine ends the run with 1
    // even when the ID file would also fail.
    if (!SelectMachine(options, err)) return kExitFailure;
    bool idFileLoaded = false;
    if (const int code = LoadIds(options, err, &idFileLoaded); code != kExitOk) return code;
    ProtectInputs(options, idFileLoaded);

    // The timer and the read counter start here. So --stats covers building, rendering and writing
    // the output, but not option parsing, machine selection or the ID file.
    const auto start = std::chrono::steady_clock::now();
    const uint64_t readsBefore = ConfigReadCount();
    MemoryTree tree;
    // The list is built once, with the register count from -n, whichever command runs; every
    // renderer below reads this same list.
    std::unique_ptr<PciDeviceList> list =
        BuildDeviceList(tree, AccessMode::Ports, options.registerCount);
    std::string text;
    if (options.command == "list") {
        AppendListing(tree, *list, options.registerCount, options.registers, text);
    } else if (options.command == "memmap") {
        text = MemoryMapText(*list, options.io ? MapSpace::Io : MapSpace::Memory, "\n");
    } else {
        text = InterruptRoutingText(*list, "\n");
    }
    // The output is written before the dropped-function warning and the statistics, so those reach
    // `err` only after the write attempt.
    const bool written = WriteOutput(options, text, out, err);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    // Reported even when writing failed; it does not change the exit code.
    if (list->dropped > 0) {
        std::fprintf(err, "bexa: more than %d functions; %d not listed\n",
                     PciDeviceList::kMaxEntries, list->dropped);
    }
    if (options.stats) {
        std::fprintf(err, "bexa: %d functions, %llu configuration reads, %.3f ms\n", list->Count(),
                     static_cast<unsigned long long>(ConfigReadCount() - readsBefore),
                     std::chrono::duration<double, std::milli>(elapsed).count());
    }
    FreeIdFile();
    return written ? kExitOk : kExitFailure;
}

}  // namespace bexa
