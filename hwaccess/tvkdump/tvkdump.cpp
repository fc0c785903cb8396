// tvkdump: prints every PCI function reachable through the hardware-access service's
// configuration mechanism #1 in the format of `lspci -n -xxx` (so `lspci -F` reads it).
//   tvkdump [--machine SOURCE]    (also --machine=SOURCE or a unique prefix such as --mach)
// Exit codes: 0 done, 1 the machine cannot be opened or standard output cannot be written,
// 2 bad usage.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bk_version.h"
#include "config_dump.h"
#include "option_parser.h"
#include "service.h"

namespace {

const char kUsage[] =
    "Usage: tvkdump [--machine SOURCE]\n"
    "Prints every PCI function reachable through ports 0xCF8/0xCFC in lspci -xxx format.\n"
    "SOURCE: embedded, live, or the path of a machine file (an lspci -x/-xxx/-xxxx dump).\n"
    "Without --machine the service chooses: TRAVIK_MACHINE, else travik.cfg beside the\n"
    "program, else the default machine.\n"
    "Options: --machine SOURCE or --machine=SOURCE, --help (-h), --version; -- ends them.\n";

enum OptionId { kHelp = 1, kVersion, kMachine };

const std::vector<cmdline::OptionSpec> kOptionTable = {
    {"help", 'h', false, kHelp},
    {"version", 0, false, kVersion},
    {"machine", 0, true, kMachine},
};

// A mistake in the command line: told in the one form, with the usage, exit code 2.
int UsageError(const std::string& error) {
    std::fprintf(stderr, "tvkdump: %s\n%s", error.c_str(), kUsage);
    return 2;
}

// Writes `text` to standard output; a failed write (a full disk, a reader that has gone) is
// told on standard error and gives exit code 1.
int Print(const std::string& text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
        std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return 0;
    }
    std::fprintf(stderr, "tvkdump: standard output: %s\n", std::strerror(errno != 0 ? errno : EIO));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a failed write, not a death
#endif
    cmdline::ParsedCommandLine parsed;
    std::string error;
    if (!cmdline::ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                                   kOptionTable, &parsed, &error)) {
        return UsageError(error);
    }
    if (!parsed.operands.empty())
        return UsageError("unexpected argument \"" + parsed.operands[0] + "\"");
    std::string source;
    bool haveSource = false;
    for (const cmdline::ParsedOption& option : parsed.options) {
        if (option.id == kHelp) return Print(kUsage);
        if (option.id == kVersion) return Print(BK_VERSION_BANNER("tvkdump"));
        source = option.value;  // kMachine: the last one given counts
        haveSource = true;
    }
    if (haveSource) {
        auto machine = tvk::OpenMachine(source, error);
        if (!machine) {
            std::fprintf(stderr, "tvkdump: %s\n", error.c_str());
            return 1;
        }
        tvk::InstallMachine(std::move(machine));
    } else if (!tvk::CurrentMachine()) {
        std::fprintf(stderr, "tvkdump: %s\n", tvk::SelectionError().c_str());
        return 1;
    }
    return Print(tvk::DumpConfigSpaces());
}
