// tvkdump end to end: its output read by lspci -F gives what lspci -F gives on the dump the
// machine came from; on this machine's live backend it equals `lspci -n -xxx`; exit codes.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "embedded_machine.h"
#include "test_support.h"

namespace tvk {
namespace {

// A child's exit status and everything it wrote to standard output.
struct CommandResult {
    int status;
    std::string out;
};

// Runs `command` through the shell, so redirections and quoting in it take effect.
CommandResult Command(const std::string& command) {
    CommandResult run{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    // The status stays -1 when popen fails.
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    const int status = pclose(pipe);
    // -1 also when the child did not exit normally, for example when killed by a signal, so that
    // case never matches an expected code.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

const char kLspci[] = "/usr/bin/lspci";

// Runs lspci on a machine file, with standard error discarded. The output is returned even when
// the status check fails, so the comparisons still show what differs.
std::string Lspci(const std::string& options, const std::string& file) {
    const CommandResult run =
        Command(std::string(kLspci) + " " + options + " -F '" + file + "' 2>/dev/null");
    EXPECT_EQ(run.status, 0) << file;
    return run.out;
}

// Unsets TRAVIK_MACHINE so the caller's environment cannot choose the machine. `arguments` is
// passed unquoted, so it may carry shell redirections.
CommandResult Tvkdump(const std::string& arguments) {
    return Command(std::string("env -u TRAVIK_MACHINE '") + TVK_TVKDUMP + "' " + arguments);
}

TEST(TvkdumpRoundTrip, LspciReadsTheSameMachineBack) {
    if (access(kLspci, X_OK) != 0) GTEST_SKIP() << "no " << kLspci;
    test::TempFolder folder;
    struct Case {
        const char* file;
        const char* options;  // -vv compares decoded registers too (256-byte dumps only)
    } cases[] = {{"vm-xxx.txt", "-vv"}, {"vm-vv-xxx.txt", "-vv"},     {"vm-domain-x.txt", ""},
                 {"vm-xxxx.txt", ""},   {"bridge-vv-xxx.txt", "-vv"}, {"annotated.txt", ""}};
    // Each case dumps a data file through tvkdump and checks that lspci reads the same devices
    // from the dump as from the source.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string source = test::DataFile(c.file);
        const std::string out = folder.file(std::string(c.file) + ".dump");
        const CommandResult run = Tvkdump("--machine '" + source + "' > '" + out + "'");
        ASSERT_EQ(run.status, 0);
        const std::string expected = Lspci(c.options, source);
        // Guards against both sides being empty, which would compare equal.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(Lspci(c.options, out), expected);
        // The -n listing is compared too, so the numeric IDs agree as well as the decoded text.
        EXPECT_EQ(Lspci("-n", out), Lspci("-n", source));
    }
    // The embedded machine: its text is a machine file too.
    const std::string embedded = folder.file("embedded.dump");
    ASSERT_EQ(Tvkdump("--machine embedded > '" + embedded + "'").status, 0);
    const std::string text = folder.file("embedded.txt");
    // The embedded machine's own text, written out, is the source to compare its dump against.
    test::WriteFile(text, EmbeddedMachineText());
    EXPECT_EQ(Lspci("-vv", embedded), Lspci("-vv", text));
    // The embedded text must contain this CardBus bridge, so the comparison above is not made on
    // an empty machine.
    EXPECT_NE(Lspci("", text).find("CardBus bridge: Texas Instruments PCI1520"), std::string::npos);
}

TEST(TvkdumpRoundTrip, AnnotationsDoNotChangeWhatLspciReads) {
    if (access(kLspci, X_OK) != 0) GTEST_SKIP() << "no " << kLspci;
    test::TempFolder folder;
    for (const char* name : {"annotated.txt", "bridge-vv-xxx.txt"}) {
        const std::string original = test::DataFile(name);
        const std::string text = test::ReadFile(original);
        std::string stripped;
        // Keeps each line, with its newline, unless it starts with '#'.
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end - start + 1);
            if (line.rfind("#", 0) != 0) stripped += line;
            start = end == std::string::npos ? text.size() : end + 1;
        }
        test::WriteFile(folder.file("stripped.txt"), stripped);
        // At least one line must remain after the '#' lines are removed.
        EXPECT_NE(stripped.size(), 0u);
        EXPECT_EQ(Lspci("-vv -xxx", folder.file("stripped.txt")), Lspci("-vv -xxx", original))
            << name;
    }
}

TEST(Tvkdump, LiveMachineEqualsLspci) {
    // `lspci -xxx` shows the whole configuration space only to root, so the test needs root as
    // well as sysfs.
    if (access(kLspci, X_OK) != 0 || access("/sys/bus/pci/devices", R_OK) != 0 || geteuid() != 0)
        GTEST_SKIP() << "needs lspci, sysfs and root";
    const CommandResult lspci = Command(std::string(kLspci) + " -n -xxx 2>/dev/null");
    const CommandResult dump = Tvkdump("--machine live");
    ASSERT_EQ(dump.status, 0);
    // Compared byte for byte with what lspci reads from the live machine.
    EXPECT_EQ(dump.out, lspci.out);
}

TEST(Tvkdump, UsageAndErrors) {
    const CommandResult help = Tvkdump("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: tvkdump"), std::string::npos);
    // Exit code 2 marks bad usage: an unknown option, or --machine with no value.
    EXPECT_EQ(Tvkdump("--frobnicate 2>/dev/null").status, 2);
    EXPECT_EQ(Tvkdump("--machine 2>/dev/null").status, 2);
    // Every mistake in one form, the usage after it, nothing on standard output.
    const struct {
        const char* arguments;
        const char* error;
    } mistakes[] = {
        {"--frobnicate", "tvkdump: unknown option --frobnicate\n"},
        {"--machine", "tvkdump: option --machine needs a value\n"},
        {"-x", "tvkdump: unknown option -x\n"},
        {"--help=yes", "tvkdump: option --help takes no value\n"},
        {"extra", "tvkdump: unexpected argument \"extra\"\n"},
        {"--machine embedded -- --help", "tvkdump: unexpected argument \"--help\"\n"},
    };
    // With 2>&1 the combined output must be exactly the error line and then the usage, which shows
    // nothing else went to standard output.
    for (const auto& m : mistakes) {
        const CommandResult run = Tvkdump(std::string(m.arguments) + " 2>&1");
        EXPECT_EQ(run.status, 2) << m.arguments;
        EXPECT_EQ(run.out, std::string(m.error) + help.out) << m.arguments;
    }
    // The value inline, separate or after a unique prefix: the same dump.
    const std::string embedded = Tvkdump("--machine embedded").out;
    ASSERT_FALSE(embedded.empty());
    // "--m" is a unique prefix, since "machine" is the only option starting with m.
    for (const char* form : {"--machine=embedded", "--mach embedded", "--m=embedded"})
        EXPECT_EQ(Tvkdump(form).out, embedded) << form;
    EXPECT_EQ(Tvkdump("-h").out, help.out);
    // A machine that cannot be opened gives exit code 1, and the message names the path.
    const CommandResult missing = Tvkdump("--machine /no/such/dump.txt 2>&1");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("/no/such/dump.txt"), std::string::npos) << missing.out;
    // Without `env -u`, TRAVIK_MACHINE chooses the machine when --machine is absent.
    const CommandResult chosen =
        Command(std::string("TRAVIK_MACHINE=embedded '") + TVK_TVKDUMP + "'");
    EXPECT_EQ(chosen.status, 0);
    EXPECT_EQ(chosen.out, Tvkdump("--machine embedded").out);
    const CommandResult broken =
        Command(std::string("TRAVIK_MACHINE=/no/such '") + TVK_TVKDUMP + "' 2>&1");
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.out.find("/no/such"), std::string::npos) << broken.out;
}

}  // namespace
}  // namespace tvk
