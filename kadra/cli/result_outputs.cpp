/*
 * Checks and opens the --json and --csv result files before a run, writes the finished record to
 * each at its end, and discards them when the run never started. Open must come first: it refuses
 * both outputs naming standard output or one file, and refuses any file written during the run
 * that is a protected input. Finish completes the record from run-wide state (run settings,
 * EvaluateRun, the results text, runState.hangCount) and passes it to Write. The free functions
 * derive the run's test file, its inputs and its log path from the options and the global
 * testSettings.
 */
#include "result_outputs.h"

#include <ostream>

#include "cli_options.h"
#include "output_file.h"
#include "report.h"
#include "results_csv.h"
#include "results_json.h"
#include "results_text.h"
#include "run_state.h"
#include "test_log.h"
#include "test_settings.h"

namespace kadra {

namespace {

// Joins folder and name with one slash, adding it only when the folder lacks a trailing one; an
// empty folder gives the bare name, so ("/mnt/x", "a.TMP") and ("/mnt/x/", "a.TMP") both give
// "/mnt/x/a.TMP".
std::string InFolder(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// A refused output before the run: the path, and why.
std::string Refused(const std::string& what, const std::string& path) {
    // `what` carries its own trailing space (as "the log "), so the message reads "the log
    // /p/k.rtf: is a file this run reads or tests".
    return what + path + ": is a file this run reads or tests";
}

}  // namespace

bool ResultOutputs::Open(const CliOptions& options, const std::vector<RunOutput>& duringRun,
                         std::string* error) {
    if (!options.json.empty() && !options.csv.empty()) {
        // Only checked when both are given; "-" means standard output, which is why the same-file
        // test below leaves it out.
        if (options.json == "-" && options.csv == "-") {
            *error = "--json and --csv cannot both write to standard output";
            return false;
        }
        // Equal text settles it at once; otherwise outfile::SameFile is asked about the two paths.
        if (options.json != "-" && options.csv != "-" &&
            (options.json == options.csv || outfile::SameFile(options.json, options.csv))) {
            *error = "--json and --csv name the same file: " + options.json;
            return false;
        }
    }
    // The files written during the run are checked before json_ or csv_ is opened, so a refusal
    // here leaves neither open.
    for (const RunOutput& output : duringRun) {
        if (outfile::IsProtectedInput(outfile::PathFromNarrow(output.path))) {
            *error = Refused(output.what, output.path);
            return false;
        }
    }
    // The ResultFile's own message gets the option name put in front, giving "--json <message>".
    if (!options.json.empty() && !json_.Open(options.json, error)) {
        *error = "--json " + *error;
        return false;
    }
    if (!options.csv.empty() && !csv_.Open(options.csv, error)) {
        // The JSON file is already open at this point, so it is discarded before failing, leaving
        // its path as it was.
        json_.Discard();
        *error = "--csv " + *error;
        return false;
    }
    return true;
}

bool ResultOutputs::useStandardOutput() const {
    return json_.toStandardOutput() || csv_.toStandardOutput();
}

bool ResultOutputs::Write(const RunRecord& record, std::ostream& errors) {
    // A stop signal now waits until both files are in place.
    const outfile::StopSignalsHeld held;
    bool ok = true;
    std::string error;
    if (json_.isOpen() && !json_.Commit(ResultsJsonText(record), &error)) {
        errors << "kadra: --json " << error << "\n";
        ok = false;
    }
    // The CSV is tried even after the JSON failed, so each failure is reported on its own line.
    if (csv_.isOpen() && !csv_.Commit(ResultsCsvText(record), &error)) {
        errors << "kadra: --csv " << error << "\n";
        ok = false;
    }
    return ok;
}

void ResultOutputs::Discard() {
    json_.Discard();
    csv_.Discard();
}

bool ResultOutputs::Finish(RunOutcome outcome, const CliOptions& options, RunRecord* record,
                           std::ostream& errors) {
    // A run that never started or was refused has no record to write; nothing failed, so the
    // result is true.
    if (outcome == RunOutcome::NotStarted || outcome == RunOutcome::Refused) {
        Discard();
        return true;
    }
    record->Finish(outcome, SettingsOfRun(options), EvaluateRun(),
                   ResultsAsUtf8Lines(ResultsText()), runState.hangCount);
    return Write(*record, errors);
}

std::string RunTestFilePath(const CliOptions& options) {
    if (options.command == CliCommand::File) return options.path;
    return InFolder(options.dir, ToUtf8(testSettings.tempFileName));
}

std::vector<std::string> RunInputPaths(const CliOptions& options) {
    std::vector<std::string> paths;
    if (options.command == CliCommand::Data) {
        paths.push_back(InFolder(options.dir, "verify1.TMP"));
        paths.push_back(InFolder(options.dir, "verify2.TMP"));
    } else {
        paths.push_back(RunTestFilePath(options));
    }
    if (!testSettings.iniPath.empty()) paths.push_back(ToUtf8(testSettings.iniPath));
    return paths;
}

std::string RunLogPath(const CliOptions& options, const StartValues& values) {
    if (!testSettings.logfile || options.command == CliCommand::Data) return {};
    // The title as RunTestSeries takes it: the description, or the tested file's name.
    KText title;
    if (options.command == CliCommand::File) {
        const KText& path = values.fileName;
        const std::size_t cut = path.find_last_of(L"\\/:");
        title = cut == KText::npos ? path : path.substr(cut + 1);
    } else {
        title = values.description;
    }
    return ToUtf8(TestLogPath(title));
}

RunSettings SettingsOfRun(const CliOptions& options) {
    return CurrentRunSettings(options.command == CliCommand::File ? "file" : "disk",
                              RunTestFilePath(options));
}

}  // namespace kadra
