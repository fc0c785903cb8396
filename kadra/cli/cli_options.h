// The command line of the native kadra program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ktext.h"

namespace kadra {

enum class CliCommand { Disk, File, Data, Help };

struct CliOptions {
    CliCommand command = CliCommand::Help;
    std::string dir;   // disk, data: the folder that plays the drive
    std::string path;  // file: the file to read
    // The numbers of the options, read once here; unset: the INI's.
    std::optional<int64_t> sizeMB;        // disk, data: 1 to 2147483647
    std::optional<uint32_t> queueLength;  // 0 to 39
    std::optional<uint32_t> physAddress;  // 0 = main memory
    std::string description;              // disk: the run's title; empty: the INI's
    std::string product;                  // name or index; empty: the INI's
    std::string ini;                      // empty: the first KADRA.INI of FindKadraIni
    std::optional<bool> unbuffered;
    std::optional<bool> quick;
    bool powerUser = false;
    // disk, file: the RTF log (unset: "Logfile" of [INIT]), each curve as a PNG file
    // "<graphPrefix><pass> <kB> kB.png", the results as JSON and CSV ("-": standard output).
    std::optional<bool> log;
    std::string graphPrefix;
    std::string json;
    std::string csv;
    bool quiet = false;             // no progress line
    bool bufferPerRequest = false;  // queued runs: a buffer of its own for every request
};

// Reads the arguments after the program name: a command, then its options and operands in any
// order (see cmdline/option_parser.h for the forms). False with `error` set for a bad command
// line.
bool ParseCliOptions(const std::vector<std::string>& args, CliOptions* options, std::string* error);

// The usage text of --help.
std::string CliUsage();

// The results text as the native program prints it: LF line ends.
std::string ResultsForTerminal(const KText& text);

}  // namespace kadra
