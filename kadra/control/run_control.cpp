#include "run_control.h"

#include <vector>

#include "block_sizes.h"
#include "cpu_memory_load.h"
#include "data_test.h"
#include "host.h"
#include "host_calls.h"
#include "report.h"
#include "request_queue.h"
#include "result_table.h"
#include "results_text.h"
#include "run_state.h"
#include "test_file.h"
#include "test_log.h"
#include "test_settings.h"
#include "throughput_pass.h"

namespace kadra {

namespace {

constexpr uint64_t kMiB = 1048576;

bool StartRefused() {
    return runState.testRunning != 0 || runState.busy != 0;
}

// Whether a test file name is a plain name inside the test folder: not empty, no path
// separator, no drive or stream colon, not "." or "..".
bool IsPlainFileName(const KText& name) {
    return !name.empty() && name != L"." && name != L".." &&
           name.find_first_of(L"/\\:") == KText::npos;
}

// The file name part of a path: everything after the last "\", "/" or ":".
KText FileNamePart(const KText& path) {
    size_t cut = path.find_last_of(L"\\/:");
    return cut == KText::npos ? path : path.substr(cut + 1);
}

KText DriveRoot(uint32_t driveNumber) {
    return KText{static_cast<wchar_t>(L'A' + driveNumber), L':', L'\\'};
}

KText DriveName(uint32_t driveNumber) {
    return KText{static_cast<wchar_t>(L'A' + driveNumber), L':'};
}

// How the free-space line names the drive: "C:", or the folder that plays it.
KText DriveLabel(const KText& rootFolder, uint32_t driveNumber) {
    if (rootFolder.empty()) return DriveName(driveNumber);
    KText label = rootFolder;
    if (label.size() > 1 && (label.back() == L'/' || label.back() == L'\\')) label.pop_back();
    return label;
}

}  // namespace

RunOutcome DiskTestCommand(const StartInputs& inputs) {
    if (StartRefused()) return RunOutcome::Refused;
    runState.fileTest = 0;
    ClearResults();
    StartValues values;
    if (!ReadDiskInputs(inputs, &values)) return RunOutcome::NotStarted;
    return DiskTestCommand(values);
}

RunOutcome FileTestCommand(const StartInputs& inputs) {
    if (StartRefused()) return RunOutcome::Refused;
    runState.fileTest = 1;
    ClearResults();
    StartValues values;
    if (!ReadFileInputs(inputs, &values)) return RunOutcome::NotStarted;
    return FileTestCommand(values);
}

RunOutcome DataTestCommand(const StartInputs& inputs) {
    if (StartRefused()) return RunOutcome::Refused;
    runState.fileTest = 0;
    ClearResults();
    StartValues values;
    if (!ReadDataInputs(inputs, &values)) return RunOutcome::NotStarted;
    return DataTestCommand(values);
}

RunOutcome DiskTestCommand(const StartValues& values) {
    if (StartRefused()) return RunOutcome::Refused;
    runState.fileTest = 0;
    ClearResults();
    testSettings.queueLength = values.queueLength;
    // The name comes from KADRA.INI: a path there would put the test file (written over, then
    // deleted) outside the test folder.
    if (!IsPlainFileName(testSettings.tempFileName)) {
        AppendResultLine(L"TempFile must be a plain file name: " + testSettings.tempFileName);
        return RunOutcome::Refused;
    }

    SeriesRequest request;
    request.driveNumber = values.driveNumber;
    request.size = static_cast<uint64_t>(values.sizeMB) * kMiB;
    request.physAddress = values.physAddress;
    request.description = values.description;
    request.driveName = DriveLabel(values.rootFolder, values.driveNumber);
    if (values.rootFolder.empty()) {
        request.path = L"x:\\" + testSettings.tempFileName;
        request.path[0] = static_cast<wchar_t>(L'A' + values.driveNumber);
        request.rootFolder = DriveRoot(values.driveNumber);
    } else {
        request.path = values.rootFolder + testSettings.tempFileName;
        request.rootFolder = values.rootFolder;
    }
    return RunTestSeries(request);
}

RunOutcome FileTestCommand(const StartValues& values) {
    if (StartRefused()) return RunOutcome::Refused;
    runState.fileTest = 1;
    ClearResults();
    testSettings.queueLength = values.queueLength;
    uint64_t fileBytes = 0;
    uint64_t size = 0;
    if (CurrentFileSystem().FileSize(values.fileName, &fileBytes)) size = FileTestSize(fileBytes);
    if (size == 0) {
        AppendResultLine(L"File not found or too small (min. 4 MB)");
        return RunOutcome::NotStarted;
    }
    SeriesRequest request;
    request.driveNumber = 0;
    request.path = values.fileName;
    request.size = size;
    request.physAddress = values.physAddress;
    return RunTestSeries(request);
}

RunOutcome DataTestCommand(const StartValues& values) {
    if (StartRefused()) return RunOutcome::Refused;
    runState.fileTest = 0;
    ClearResults();
    const uint64_t size = static_cast<uint64_t>(values.sizeMB) * kMiB;
    // Both files stay until the end: room for twice the size, told as the disk test tells it.
    const KText root =
        values.rootFolder.empty() ? DriveRoot(values.driveNumber) : values.rootFolder;
    uint64_t freeBytes = 0;
    if (CurrentFileSystem().FreeBytes(root, &freeBytes) && freeBytes / 2 < size) {
        AppendResultLine(L"only " + std::to_wstring(freeBytes / kMiB) + L" MB free on drive " +
                         DriveLabel(values.rootFolder, values.driveNumber) + L" !");
        return RunOutcome::NotStarted;
    }
    bool clean = values.rootFolder.empty()
                     ? DataReliabilityTest(values.driveNumber, size)
                     : DataReliabilityTest(values.rootFolder + L"verify1.TMP",
                                           values.rootFolder + L"verify2.TMP", size);
    if (runState.abortRequested) return RunOutcome::Stopped;
    return clean ? RunOutcome::Completed : RunOutcome::Failed;
}

RunOutcome RunTestSeries(const SeriesRequest& request) {
    FileSystem& files = CurrentFileSystem();
    runState.title = request.driveNumber != 0 ? request.description : FileNamePart(request.path);
    if (testSettings.logfile) OpenTestLog(runState.title);
    runState.hangCount = 0;
    runState.driveNumber = static_cast<int>(request.driveNumber);
    runState.sizeMB = static_cast<int64_t>(request.size / kMiB);
    runState.physAddress = request.physAddress;
    runState.hangFlag = 0;

    uint64_t freeBytes = 0;
    if (request.driveNumber != 0 && files.FreeBytes(request.rootFolder, &freeBytes) &&
        freeBytes < request.size) {
        AppendResultLine(L"only " + std::to_wstring(freeBytes / kMiB) + L" MB free on drive " +
                         request.driveName + L" !");
        if (runState.log != nullptr) CloseTestLog();
        return RunOutcome::NotStarted;
    }

    SetWaitCursor(true);
    runState.busy = 1;
    resultTable = ResultTable{};
    BuildReport();
    runState.abortRequested = 0;
    runState.testRunning = 1;
    if (testSettings.cpuMemAccess != 0) StartCpuMemoryLoad(request.physAddress);

    // Lines of failed passes; a later report rewrites the results text, and they are told
    // again at the end of the run when that took them away.
    std::vector<KText> failureLines;
    bool failed = false;
    auto note = [&](PassOutcome outcome, const KText& line) {
        if (outcome != PassOutcome::Failed && outcome != PassOutcome::Refused) return;
        failed = true;
        if (!line.empty()) failureLines.push_back(line);
    };
    KText line;
    // A temporary name taken by a link or a folder: the read passes would read what it
    // points to, so none runs.
    bool refused = false;
    bool created = false;
    if (!runState.fileTest) {
        PassOutcome write =
            WriteLinearPass(request.path, request.size, request.physAddress, &line, &created);
        refused = write == PassOutcome::Refused;
        note(write, line);
    }
    if (!runState.abortRequested && !refused) {
        line.clear();
        note(ReadLinearPass(request.path, request.size, request.physAddress, &line), line);
        if (!runState.abortRequested) {
            line.clear();
            note(ReadRandomPass(request.path, request.size, request.physAddress, &line), line);
        }
    }
    runState.testRunning = 0;
    // Only the file the write pass created goes, never a name it refused, and before the run
    // stops being busy: a stop request meanwhile is still taken as one.
    if (created) files.Delete(request.path);
    const bool stopped = runState.abortRequested != 0;
    runState.busy = 0;
    SetWaitCursor(false);
    for (const KText& line : failureLines) {
        if (ResultsText().find(line) == KText::npos) AppendResultLine(line);
    }
    if (runState.log != nullptr) CloseTestLog();
    if (stopped) return RunOutcome::Stopped;
    return failed ? RunOutcome::Failed : RunOutcome::Completed;
}

}  // namespace kadra
