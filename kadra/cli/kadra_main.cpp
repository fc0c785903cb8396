// kadra: disk, file and data tests of Kadra's core on this machine, with the results text
// printed as the window program's output box shows it.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bk_version.h"
#include "cli_options.h"
#include "cli_settings.h"
#include "graph.h"
#include "host.h"
#include "output_file.h"
#include "program_path.h"
#include "progress_display.h"
#include "raster_graph_canvas.h"
#include "result_outputs.h"
#include "results_text.h"
#include "rtf_file_log.h"
#include "run_control.h"
#include "run_record.h"
#include "run_state.h"

namespace {

// The stop request: Ctrl-C, SIGTERM, or SIGHUP when the terminal closes. Set by the handler and
// never cleared; the run polls it (the engine clears runState.abortRequested as a run starts, so
// the request is given to it again at every call it makes into the program).
volatile sig_atomic_t stopRequested = 0;
// The progress line is on the terminal: the stop message replaces it rather than following it.
volatile sig_atomic_t progressShown = 0;
// The run's outcome is decided and its files are being put in place: a stop now is too late
// to change what they say, and is not taken.
volatile sig_atomic_t outcomeDecided = 0;

constexpr char kStopping[] = "\nkadra: stopping; the test's files are deleted\n";
constexpr char kStoppingOverProgress[] = "\r\033[Kkadra: stopping; the test's files are deleted\n";

// Only flags and one write(2): everything else happens where the program polls them. A disk or
// file test stops after the current block, a data test after the current chunk, and each
// deletes its files; before a run the program ends without starting one. Further signals repeat
// the request.
void OnStopSignal(int) {
    if (outcomeDecided) return;
    kadra::runState.abortRequested = 1;
    if (stopRequested) return;
    stopRequested = 1;
    ssize_t ignored = progressShown ? write(STDERR_FILENO, kStoppingOverProgress,
                                            sizeof kStoppingOverProgress - 1)
                                    : write(STDERR_FILENO, kStopping, sizeof kStopping - 1);
    (void)ignored;
}

// Before anything else: the stop signals go to the handler (with each other held while it
// runs), and a closed pipe on standard output is a failed write rather than the end of the
// program.
void InstallStopHandling() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

// The poll of the run: a stop request that came while the engine was not looking is its again.
void PollStop() {
    if (stopRequested) kadra::runState.abortRequested = 1;
}

// Text the user asked for on standard output; a failed write is told and fails the command.
bool Print(std::string_view text) {
    std::string error;
    if (kadra::WriteToStandardOutput(text, &error)) return true;
    std::cerr << "kadra: " << error << "\n";
    return false;
}

int ExitStatus(kadra::RunOutcome outcome) {
    switch (outcome) {
        case kadra::RunOutcome::Completed:
            return 0;
        case kadra::RunOutcome::Failed:
            return 1;
        case kadra::RunOutcome::Stopped:
            return 130;
        case kadra::RunOutcome::NotStarted:
        case kadra::RunOutcome::Refused:
        default:
            return 2;
    }
}

constexpr int kUsageStatus = 2;

// The command line read, or the status to end with: --version, --help, or a mistake.
std::optional<int> ReadCommandLine(int argc, char** argv, kadra::CliOptions* options) {
    using namespace kadra;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        return Print(BK_VERSION_BANNER("kadra")) ? 0 : kUsageStatus;
    }
    std::string error;
    if (!ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc), options, &error)) {
        std::cerr << "kadra: " << error << "\n\n" << CliUsage();
        return kUsageStatus;
    }
    if (options->command == CliCommand::Help) return Print(CliUsage()) ? 0 : kUsageStatus;
    return std::nullopt;
}

// The settings and the start values of the run, with the warnings of KADRA.INI told; false
// (told) when the run cannot start.
bool PrepareRun(const kadra::CliOptions& options, kadra::StartValues* values) {
    using namespace kadra;
    std::error_code missing;
    if (!options.ini.empty() && !std::filesystem::exists(options.ini, missing)) {
        std::cerr << "kadra: warning: " << options.ini
                  << " does not exist; the built-in defaults are used\n";
    }
    std::vector<KText> warnings;
    std::string error;
    const bool prepared = PrepareCliRun(options, ProgramFilePath(), values, &warnings, &error);
    for (const KText& warning : warnings)
        std::cerr << "kadra: warning: " << ToUtf8(warning) << "\n";
    if (!prepared) {
        std::cerr << "kadra: " << error << "\n";
        return false;
    }
    if (options.bufferPerRequest && values->physAddress != 0) {
        std::cerr << "kadra: --buffer-per-request needs the buffers in main memory (--phys 0)\n";
        return false;
    }
    if (options.command != CliCommand::File && !CheckRunFolder(options.dir, &error)) {
        std::cerr << "kadra: " << error << "\n";
        return false;
    }
    return true;
}

// No output may replace a file the run reads or tests, by any of its names. The result files
// are opened (and the log's and the curves' names checked against the run's files) before
// anything runs, so that a bad path costs no test.
bool OpenOutputs(const kadra::CliOptions& options, const kadra::StartValues& values,
                 kadra::ResultOutputs* outputs) {
    using namespace kadra;
    for (const std::string& input : RunInputPaths(options))
        outfile::ProtectInput(outfile::PathFromNarrow(input));
    std::vector<RunOutput> duringRun;
    if (const std::string log = RunLogPath(options, values); !log.empty())
        duringRun.push_back({"the log ", log});
    if (!options.graphPrefix.empty()) {
        for (const std::string& curve : RasterGraphCanvas::CurveFileNames(options.graphPrefix))
            duringRun.push_back({"--graph ", curve});
    }
    std::string error;
    if (outputs->Open(options, duringRun, &error)) return true;
    std::cerr << "kadra: " << error << "\n";
    return false;
}

// The engine's host of this program: this machine's files and clock (the defaults), the graph
// drawn off screen for the RTF log and the curve files, progress and message boxes on the
// terminal, the run recorded for the result files, the system's reason on every failure line,
// and the poll of the stop request at every call.
class NativeHost {
  public:
    explicit NativeHost(const kadra::CliOptions& options)
        : progress_(kadra::ProgressDisplay::WantedOnStandardError(options.quiet), STDERR_FILENO),
          graphCanvas_(options.graphPrefix),
          testLog_(graphCanvas_) {
        progressShown = progress_.enabled() ? 1 : 0;
        Install();
    }

    kadra::RunRecord& record() { return record_; }
    kadra::ProgressDisplay& progress() { return progress_; }
    kadra::RtfFileLog& testLog() { return testLog_; }

  private:
    void Install() {
        using namespace kadra;
        Host host;
        host.failureReasons = true;
        host.graphCanvas = &graphCanvas_;
        host.testLog = &testLog_;
        host.calls.serviceMessageQueue = PollStop;
        host.calls.setWaitCursor = [](bool) { PollStop(); };
        host.calls.blockStarted = [this](const KText& pass, uint32_t blockSize) {
            PollStop();
            graphCanvas_.StartCurve(pass, blockSize);
            record_.BlockStarted(pass, blockSize);
            progress_.BlockStarted(pass, blockSize);
        };
        host.calls.pointPlotted = [this](uint32_t index, double megabytesPerSecond, bool hang) {
            PollStop();
            record_.PointPlotted(index, megabytesPerSecond, hang, graphState.pointCount);
            progress_.PointPlotted(index, megabytesPerSecond, graphState.pointCount);
        };
        host.calls.blockFinished = [this](const BlockFinish& finish) {
            record_.BlockFinished(finish);
        };
        host.calls.messageBox = [this](const KText& text, const KText& caption) {
            AskOnTerminal(text, caption);
        };
        InstallHost(host);
    }

    void AskOnTerminal(const kadra::KText& text, const kadra::KText& caption) {
        progress_.Clear();
        std::cerr << kadra::ToUtf8(caption) << ": " << kadra::ToUtf8(text);
        if (isatty(STDIN_FILENO)) {
            std::cerr << " (Enter)" << std::flush;
            std::string line;
            std::getline(std::cin, line);
        } else {
            std::cerr << "\n";
        }
    }

    kadra::RunRecord record_;
    kadra::ProgressDisplay progress_;
    kadra::RasterGraphCanvas graphCanvas_;
    kadra::RtfFileLog testLog_;
};

kadra::RunOutcome RunCommand(const kadra::CliOptions& options, const kadra::StartValues& values,
                             kadra::ProgressDisplay& progress) {
    using namespace kadra;
    switch (options.command) {
        case CliCommand::Disk:
            return DiskTestCommand(values);
        case CliCommand::File:
            return FileTestCommand(values);
        case CliCommand::Data:
        default:
            progress.ShowText("data test: write, copy, compare");
            return DataTestCommand(values);
    }
}

// One decision of how the run ended, which the log, the result files and the exit status all
// follow: a stop request at any moment until now makes it a stopped run (or, when the run never
// started, one that leaves nothing). From here on the stop signals wait, and are not taken,
// until every file is in place. `printed`: whether the results reached standard output.
int FinishRun(kadra::RunOutcome outcome, bool printed, const kadra::CliOptions& options,
              NativeHost& host, kadra::ResultOutputs& outputs) {
    using namespace kadra;
    const outfile::StopSignalsHeld held;
    outcomeDecided = 1;
    const bool started = outcome == RunOutcome::Completed || outcome == RunOutcome::Failed ||
                         outcome == RunOutcome::Stopped;
    if (stopRequested || outcome == RunOutcome::Stopped) {
        if (!started) {
            host.testLog().Discard();
            outputs.Discard();
            return 130;
        }
        outcome = RunOutcome::Stopped;
    }
    int status = ExitStatus(outcome);
    // A file of the run that cannot be written, or results that do not reach standard output,
    // fail a run that completed.
    bool written = host.testLog().Finish(outcome == RunOutcome::Stopped) && printed;
    written = outputs.Finish(outcome, options, &host.record(), std::cerr) && written;
    if (!written && status == 0) status = 1;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kadra;
    InstallStopHandling();
    CliOptions options;
    if (const std::optional<int> status = ReadCommandLine(argc, argv, &options)) return *status;
    StartValues values;
    if (!PrepareRun(options, &values)) return kUsageStatus;
    ResultOutputs outputs;
    if (!OpenOutputs(options, values, &outputs)) return kUsageStatus;
    NativeHost host(options);

    // Stopped before the run: nothing was created but the temporary result files, which go.
    if (stopRequested) return 130;
    const RunOutcome outcome = RunCommand(options, values, host.progress());
    host.progress().Clear();
    progressShown = 0;
    const std::string results = ResultsForTerminal(ResultsText());
    bool printed = true;
    if (outputs.useStandardOutput()) {
        std::cerr << results << std::flush;
    } else {
        printed = Print(results);
    }
    return FinishRun(outcome, printed, options, host, outputs);
}
