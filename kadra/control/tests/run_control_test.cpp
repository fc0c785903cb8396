/*
 * Tests the start commands and the input rules they use. The rule tests call the readers directly.
 * RunControlTest runs the commands against the EngineTest fakes (files, host, cursor), which
 * record opens, transfers and deletions and can inject errors and stop requests. RealRunTest runs
 * all three tests on real files in a scratch folder. TakenTestFileNameTest puts other names of a
 * user's file under the test file names and checks that no run writes through them or deletes
 * them. The shared state is reset around every fixture test.
 */
#include "run_control.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "data_test.h"
#include "engine_fixture.h"
#include "recording_test_log.h"
#include "result_table.h"
#include "run_state.h"
#include "test_file.h"
#include "test_log.h"

namespace kadra::testing {
namespace {

TEST(InputRulesTest, SizeIsEvenAndAtLeastFour) {
    struct Case {
        const wchar_t* text;
        bool ok;
        int64_t sizeMB;
    };
    // " 101MB" shows that leading blanks are skipped, trailing text is ignored and 101 is rounded
    // down to 100. "-9" and "0" come up to 4, and "99999999999" is past the signed 32-bit range,
    // so it fails.
    const Case cases[] = {{L"5", true, 4},           {L"7", true, 6},  {L"1", true, 4},
                          {L"0", true, 4},           {L"-9", true, 4}, {L"100", true, 100},
                          {L" 101MB", true, 100},    {L"", false, 0},  {L"abc", false, 0},
                          {L"99999999999", false, 0}};
    for (const Case& c : cases) {
        int64_t size = 0;
        EXPECT_EQ(ReadSizeMB(c.text, &size), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(size, c.sizeMB) << c.text;
        }
    }
}

TEST(InputRulesTest, DrivePhysicalAddressQueueAndFileSize) {
    uint32_t drive = 0;
    EXPECT_TRUE(ReadDriveNumber(L"r", &drive));
    EXPECT_EQ(drive, 17u);
    // Only the first character is read, so "C:\\" gives 2.
    EXPECT_TRUE(ReadDriveNumber(L"C:\\", &drive));
    EXPECT_EQ(drive, 2u);
    EXPECT_FALSE(ReadDriveNumber(L"", &drive));
    EXPECT_FALSE(ReadDriveNumber(L"1", &drive));

    uint32_t phys = 1;
    EXPECT_TRUE(ReadPhysAddress(L"0", &phys));
    EXPECT_EQ(phys, 0u);
    EXPECT_TRUE(ReadPhysAddress(L"d0000000", &phys));
    EXPECT_EQ(phys, 0xD0000000u);
    // "d0000000" still fits in unsigned 32 bits. "123456789" has nine hexadecimal digits, so it is
    // too large and fails.
    EXPECT_TRUE(ReadPhysAddress(L"0x1F000", &phys));
    EXPECT_EQ(phys, 0x1F000u);
    EXPECT_FALSE(ReadPhysAddress(L"zz", &phys));
    EXPECT_FALSE(ReadPhysAddress(L"123456789", &phys));

    struct QueueCase {
        const wchar_t* text;
        uint32_t before;
        uint32_t after;
    };
    // "-1" becomes 39 because LimitQueueLength reads it as the unsigned 0xFFFFFFFF. "2147483648"
    // and "-99999999999" fall outside the scan's range and also become 39. "x" and "" leave the
    // earlier value (7) as it was.
    for (const QueueCase& c :
         {QueueCase{L"100", 0, 39}, QueueCase{L"40", 0, 39}, QueueCase{L"39", 0, 39},
          QueueCase{L"0", 10, 0}, QueueCase{L"-1", 0, 39}, QueueCase{L"x", 7, 7},
          QueueCase{L"", 7, 7}, QueueCase{L"99999999999999", 0, 39},
          QueueCase{L"2147483648", 10, 39}, QueueCase{L"-99999999999", 0, 39}}) {
        testSettings.queueLength = c.before;
        ReadQueueLength(c.text);
        EXPECT_EQ(testSettings.queueLength, c.after) << c.text;
    }
    // testSettings is shared, so the queue length is set back for the tests that follow.
    testSettings.queueLength = 0;

    // Only whole 2 MiB pieces count: 3 MiB gives 2 MiB, 1 MiB gives 0, and 10 MiB + 5 gives 10
    // MiB.
    EXPECT_EQ(FileTestSize(3 * 1048576), 2097152u);
    EXPECT_EQ(FileTestSize(1048576), 0u);
    EXPECT_EQ(FileTestSize(10 * 1048576 + 5), 10485760u);
}

class RunControlTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        inputs.drive = L"r";
        inputs.size = L"5";
        inputs.phys = L"0";
        inputs.queueLength = L"0";
        inputs.description = L"array of four";
        testSettings.quick = 1;  // 64 and 512 KiB
    }

    StartInputs inputs;
};

TEST_F(RunControlTest, DiskTestRunsThePassesOnTheTemporaryFileAndDeletesIt) {
    EXPECT_EQ(DiskTestCommand(inputs), RunOutcome::Completed);
    // Three opens: the write pass that creates the file, then the linear read and the random read.
    ASSERT_EQ(files.opens.size(), 3u);
    EXPECT_EQ(files.opens[0].path, L"R:\\KADRA.TMP");
    EXPECT_TRUE(files.opens[0].mode.write);
    EXPECT_EQ(runState.sizeMB, 4);
    EXPECT_EQ(runState.title, L"array of four");
    EXPECT_GT(resultTable.writeLinear[2], 0.0);
    EXPECT_GT(resultTable.readLinear[5], 0.0);
    EXPECT_GT(resultTable.readRandom[5], 0.0);
    EXPECT_EQ(files.deleted, (std::vector<KText>{L"R:\\KADRA.TMP"}));
    EXPECT_EQ(runState.testRunning, 0);
    EXPECT_EQ(runState.busy, 0);
    // The wait cursor is turned on once and off once.
    EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
    EXPECT_EQ(ResultsText().find(L"Disk: array of four\r\n4 MB file from/to main memory"), 0u)
        << ResultsText();
}

TEST_F(RunControlTest, TooLittleFreeSpaceStopsBeforeAnyPass) {
    RecordingTestLog log;
    host.testLog = &log;
    InstallHost(host);
    testSettings.logfile = 1;
    // 3 MiB + 5 bytes is reported as 3 MB, which is less than the 4 MB run. The command returns
    // before any open, and the log it began is closed once and cleared from runState.
    files.freeBytes[L"R:\\"] = 3 * 1048576 + 5;
    EXPECT_EQ(DiskTestCommand(inputs), RunOutcome::NotStarted);
    EXPECT_EQ(ResultsText(), L"only 3 MB free on drive R: !\r\n");
    EXPECT_TRUE(files.opens.empty());
    EXPECT_EQ(log.closeCount, 1);
    EXPECT_EQ(runState.log, nullptr);
    // Exactly enough is enough; a free space that cannot be read does not stop the run.
    files.freeBytes[L"R:\\"] = 4 * 1048576;
    // Free space equal to the size is enough. With no free-space entry the space cannot be read,
    // and the run goes ahead.
    EXPECT_EQ(DiskTestCommand(inputs), RunOutcome::Completed);
    files.freeBytes.clear();
    EXPECT_EQ(DiskTestCommand(inputs), RunOutcome::Completed);
}

TEST_F(RunControlTest, BadInputIsToldAndNothingRuns) {
    // Each command clears the results text, so only the latest reason line is expected.
    StartInputs bad = inputs;
    bad.size = L"lots";
    EXPECT_EQ(DiskTestCommand(bad), RunOutcome::NotStarted);
    EXPECT_EQ(ResultsText(), L"Size must be a number of MB: lots\r\n");
    bad = inputs;
    bad.drive = L"?";
    EXPECT_EQ(DataTestCommand(bad), RunOutcome::NotStarted);
    EXPECT_EQ(ResultsText(), L"Drive must be a letter: ?\r\n");
    bad = inputs;
    bad.phys = L"none";
    EXPECT_EQ(DiskTestCommand(bad), RunOutcome::NotStarted);
    bad = inputs;
    bad.queueLength = L"many";
    testSettings.queueLength = 7;
    // The queue field is read into the command's own values, so testSettings.queueLength stays 7
    // even though the command fails.
    EXPECT_EQ(DiskTestCommand(bad), RunOutcome::NotStarted);
    EXPECT_EQ(ResultsText(), L"Queue length must be a number: many\r\n");
    // The file exists and is large enough, so the file test also stops on the bad queue field.
    MakeFile(L"big.dat", 4 * 1048576);
    bad.fileName = L"big.dat";
    EXPECT_EQ(FileTestCommand(bad), RunOutcome::NotStarted);
    EXPECT_EQ(ResultsText(), L"Queue length must be a number: many\r\n");
    EXPECT_EQ(testSettings.queueLength, 7u);
    EXPECT_TRUE(files.opens.empty());
}

TEST_F(RunControlTest, AStartWhileARunIsInProgressIsRefused) {
    AppendResultLine(L"running");
    // Either flag alone refuses all three commands before they clear the results text.
    for (int* flag : {&runState.testRunning, &runState.busy}) {
        *flag = 1;
        EXPECT_EQ(DiskTestCommand(inputs), RunOutcome::Refused);
        EXPECT_EQ(FileTestCommand(inputs), RunOutcome::Refused);
        EXPECT_EQ(DataTestCommand(inputs), RunOutcome::Refused);
        *flag = 0;
    }
    EXPECT_EQ(ResultsText(), L"running\r\n") << "the running test's output stays";
    EXPECT_TRUE(files.opens.empty());
}

TEST_F(RunControlTest, StopDuringEachPassKeepsResultsSkipsTheRestAndDeletesTheFile) {
    for (uint32_t queue : {0u, 10u}) {
        for (size_t pass = 0; pass < 3; ++pass) {
            SCOPED_TRACE(::testing::Message() << "queue " << queue << ", pass " << pass);
            files.opens.clear();
            files.deleted.clear();
            inputs.queueLength = std::to_wstring(queue);
            // The stop is placed by the number of opens: opens.size() == pass + 1 means the chosen
            // pass is running. Later passes must never be opened.
            testSettings.powerUser = 1;
            // Stop at the third transfer of 512 KiB in the chosen pass.
            int count = 0;
            files.onTransfer = [&](FakeTransfer& t) {
                if (files.opens.size() == pass + 1 && t.length == 524288 && ++count == 3) {
                    runState.abortRequested = 1;
                }
            };
            EXPECT_EQ(DiskTestCommand(inputs), RunOutcome::Stopped);
            EXPECT_EQ(files.opens.size(), pass + 1) << "later passes skipped";
            double* columns[] = {resultTable.writeLinear, resultTable.readLinear,
                                 resultTable.readRandom};
            for (size_t c = 0; c < 3; ++c) {
                // Each pass finished its 64 KiB result before it was stopped. The stopped pass has
                // no 512 KiB result.
                EXPECT_EQ(columns[c][2] > 0.0, c <= pass) << "64 KiB kept up to the stopped pass";
                EXPECT_EQ(columns[c][5] > 0.0, c < pass) << "512 KiB only in finished passes";
            }
            EXPECT_EQ(files.deleted, (std::vector<KText>{L"R:\\KADRA.TMP"}));
            EXPECT_EQ(runState.testRunning, 0);
        }
    }
}

TEST_F(RunControlTest, FileTestReadsTheUsersFileAndNeverWritesOrDeletesIt) {
    const KText path = L"D:\\video\\clip.avi";
    // FileTestSize turns 3 MiB into 2 MiB, which is what runState.sizeMB shows.
    MakeFile(path, 3 * 1048576);  // tested as 2 MiB
    inputs.fileName = path;
    EXPECT_EQ(FileTestCommand(inputs), RunOutcome::Completed);
    // No write pass for a file test: only the two reads, both opened without write access. The
    // user's file is never deleted.
    ASSERT_EQ(files.opens.size(), 2u);
    for (const FakeOpen& open : files.opens)
        EXPECT_FALSE(open.mode.write);
    EXPECT_TRUE(files.deleted.empty());
    EXPECT_EQ(runState.title, L"clip.avi");
    EXPECT_EQ(runState.sizeMB, 2);
    EXPECT_EQ(runState.fileTest, 1);

    // A 1 MiB file and an empty file both fall to 0 under FileTestSize and give the same line. A
    // missing file is also NotStarted.
    for (uint64_t size : {uint64_t{1048576}, uint64_t{0}}) {
        MakeFile(path, size);
        EXPECT_EQ(FileTestCommand(inputs), RunOutcome::NotStarted);
        EXPECT_EQ(ResultsText(), L"File not found or too small (min. 4 MB)\r\n");
    }
    inputs.fileName = L"D:\\missing";
    EXPECT_EQ(FileTestCommand(inputs), RunOutcome::NotStarted);
}

TEST_F(RunControlTest, FailedPassesAreToldAndTheRunGoesOn) {
    // Every open of the path fails. Creating the file fails, then each read pass still tries its
    // open and reports it. Nothing is deleted because the run created nothing.
    files.openErrors[L"R:\\KADRA.TMP"] = 5;
    EXPECT_EQ(DiskTestCommand(inputs), RunOutcome::Failed);
    EXPECT_TRUE(files.deleted.empty()) << "the run created no file";
    const KText& text = ResultsText();
    EXPECT_NE(text.find(L"R:\\KADRA.TMP not createable\r\nR:\\KADRA.TMP not found\r\n"
                        L"R:\\KADRA.TMP not found\r\n"),
              KText::npos)
        << text;
}

TEST_F(RunControlTest, TheNativeProgramAppendsTheReasons) {
    // With failureReasons set, each failure line gains ": error" and the code.
    host.failureReasons = true;
    InstallHost(host);
    files.openErrors[L"R:\\KADRA.TMP"] = 5;
    EXPECT_EQ(DiskTestCommand(inputs), RunOutcome::Failed);
    KText text = ResultsText();
    EXPECT_NE(text.find(L"R:\\KADRA.TMP not createable: error 5\r\nR:\\KADRA.TMP not found: "
                        L"error 5\r\n"),
              KText::npos)
        << text;
    // A write that ended on a full disk leaves a file shorter than the reads expect.
    files.openErrors.clear();
    // Writes at or past 1 MiB fail, so the file is shorter than the 4 MB the reads expect. The
    // read line then depends on failureReasons, as the two checks below show.
    files.onTransfer = [](FakeTransfer& t) {
        if (t.write && t.offset >= 1048576) t.error = 28;
    };
    EXPECT_EQ(DiskTestCommand(inputs), RunOutcome::Failed);
    text = ResultsText();
    EXPECT_NE(text.find(L"R:\\KADRA.TMP read failed: file shorter than the test size"), KText::npos)
        << text;
    host.failureReasons = false;
    InstallHost(host);
    EXPECT_EQ(DiskTestCommand(inputs), RunOutcome::Failed);
    EXPECT_NE(ResultsText().find(L"R:\\KADRA.TMP read failed: no data transferred"), KText::npos);
}

TEST_F(RunControlTest, ATemporaryNameThatIsNotARegularFileIsLeftAloneAndNotRead) {
    // Only the write pass tried to open the file. The read passes are skipped, and a name the run
    // did not create is left in place.
    files.openErrors[L"R:\\KADRA.TMP"] = kNotRegularFileError;
    EXPECT_EQ(DiskTestCommand(inputs), RunOutcome::Failed);
    EXPECT_EQ(files.opens.size(), 1u) << "no read pass opened it";
    EXPECT_TRUE(files.deleted.empty()) << "a name the run did not create is not deleted";
    EXPECT_NE(
        ResultsText().find(L"R:\\KADRA.TMP exists and is not a regular file: not touched\r\n"),
        KText::npos)
        << ResultsText();
}

TEST_F(RunControlTest, AFullDiskEndsTheWriteAndItsLineSurvivesTheLaterReports) {
    // 512 KiB writes from offset 1 MiB fail. The 64 KiB write result is kept, the 512 KiB one
    // stays 0, and the write error line is still in the results text after the read passes report.
    files.onTransfer = [](FakeTransfer& t) {
        if (t.write && t.length == 524288 && t.offset >= 524288 * 2) t.error = 28;
    };
    EXPECT_EQ(DiskTestCommand(inputs), RunOutcome::Failed);
    EXPECT_GT(resultTable.writeLinear[2], 0.0);
    EXPECT_EQ(resultTable.writeLinear[5], 0.0);
    const KText& text = ResultsText();
    EXPECT_NE(text.find(L"R:\\KADRA.TMP write failed: error 28\r\n"), KText::npos) << text;
    EXPECT_EQ(files.deleted, (std::vector<KText>{L"R:\\KADRA.TMP"}));
}

// The test file is deleted while the run is still busy, however the run ended.
TEST_F(RunControlTest, TheRunIsBusyUntilTheTemporaryFileIsDeleted) {
    struct Case {
        const char* name;
        std::function<void(FakeTransfer&)> script;
        RunOutcome outcome;
    };
    // One case for each way a run can end. The stop happens in a read pass and the failure in a
    // write, so each case has a file to delete.
    const Case cases[] = {
        {"completed", nullptr, RunOutcome::Completed},
        {"stopped",
         [](FakeTransfer& t) {
             if (!t.write && t.offset == 524288) runState.abortRequested = 1;
         },
         RunOutcome::Stopped},
        {"failed",
         [](FakeTransfer& t) {
             if (t.write && t.offset == 524288) t.error = 28;
         },
         RunOutcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.deleted.clear();
        cursor.clear();
        files.onTransfer = c.script;
        std::vector<int> busyAtDelete;
        // Records runState.busy at each deletion. Exactly one deletion, made while busy is 1 and
        // the cursor is still on, is expected in each case.
        files.onDelete = [&](const KText&) {
            busyAtDelete.push_back(runState.busy);
            EXPECT_EQ(cursor, (std::vector<bool>{true})) << "wait cursor still on";
        };
        EXPECT_EQ(DiskTestCommand(inputs), c.outcome);
        EXPECT_EQ(busyAtDelete, (std::vector<int>{1}));
        EXPECT_EQ(runState.busy, 0);
        EXPECT_TRUE(files.files.empty());
    }
    // A stop request while the file is being deleted still ends the run as stopped.
    files.onTransfer = nullptr;
    // A stop request that arrives during the deletion still gives Stopped.
    files.onDelete = [](const KText&) { runState.abortRequested = 1; };
    EXPECT_EQ(DiskTestCommand(inputs), RunOutcome::Stopped);
}

// The temporary name comes from KADRA.INI; only a plain name inside the test folder is used.
TEST_F(RunControlTest, ATemporaryNameThatIsNoPlainFileNameIsRefused) {
    RecordingTestLog log;
    host.testLog = &log;
    InstallHost(host);
    testSettings.logfile = 1;
    // Names with a separator, a parent or current folder, a drive prefix or a colon, and the empty
    // name are all refused. Each is tried both with the drive root and with a folder root.
    for (const wchar_t* name :
         {L"../victim.txt", L"..\\victim.txt", L"sub/KADRA.TMP", L"/etc/passwd", L"C:KADRA.TMP",
          L"KADRA.TMP:stream", L"..", L".", L""}) {
        SCOPED_TRACE(ToUtf8(name));
        testSettings.tempFileName = name;
        for (const KText& root : {KText{}, KText{L"/data/"}}) {
            inputs.rootFolder = root;
            EXPECT_EQ(DiskTestCommand(inputs), RunOutcome::Refused);
            EXPECT_EQ(ResultsText(),
                      L"TempFile must be a plain file name: " + KText(name) + L"\r\n");
        }
    }
    EXPECT_TRUE(files.opens.empty());
    EXPECT_TRUE(files.deleted.empty());
    // The refusal comes before a log is created, before any open and before the busy flag is set.
    EXPECT_TRUE(log.createdPaths.empty()) << "no log was begun";
    EXPECT_EQ(runState.busy, 0);
    // Names with dots and blanks are plain names.
    for (const wchar_t* name : {L"BENCH.TMP", L"my test..tmp", L".hidden"}) {
        testSettings.tempFileName = name;
        inputs.rootFolder = L"/data/";
        EXPECT_EQ(DiskTestCommand(inputs), RunOutcome::Completed) << ToUtf8(name);
        EXPECT_EQ(files.opens.back().path, L"/data/" + KText(name));
    }
}

TEST_F(RunControlTest, DataTestNeedsRoomForBothFiles) {
    inputs.drive = L"c";
    // The data test needs room for two files of 4 MB each, 8 MiB in all. One byte less is reported
    // as 7 MB.
    files.freeBytes[L"C:\\"] = 8 * 1048576 - 1;
    EXPECT_EQ(DataTestCommand(inputs), RunOutcome::NotStarted);
    EXPECT_EQ(ResultsText(), L"only 7 MB free on drive C: !\r\n");
    EXPECT_TRUE(files.opens.empty());
    inputs.rootFolder = L"/data/";
    files.freeBytes[L"/data/"] = 5 * 1048576;
    EXPECT_EQ(DataTestCommand(inputs), RunOutcome::NotStarted);
    // A folder root is named without its trailing separator.
    EXPECT_EQ(ResultsText(), L"only 5 MB free on drive /data !\r\n");
    files.freeBytes[L"/data/"] = 8 * 1048576;
    EXPECT_EQ(DataTestCommand(inputs), RunOutcome::Completed);
}

TEST_F(RunControlTest, DataTestUsesTheDriveOrTheFolderGiven) {
    inputs.drive = L"c";
    EXPECT_EQ(DataTestCommand(inputs), RunOutcome::Completed);
    EXPECT_EQ(files.opens.front().path, L"C:\\verify1.TMP");
    EXPECT_EQ(ResultsText(), L"\r\nNo data errors found.");
    // 5 MB becomes 4 MB, and the expected transfer count, 64 × 5, follows from that size.
    EXPECT_EQ(files.transfers.size(), 64u * 5) << "5 MB became 4 MB: 64 chunks";
    files.opens.clear();
    inputs.rootFolder = L"/data/";
    EXPECT_EQ(DataTestCommand(inputs), RunOutcome::Completed);
    EXPECT_EQ(files.opens.front().path, L"/data/verify1.TMP");
    // The third open is the second verify file, in the same folder.
    EXPECT_EQ(files.opens[2].path, L"/data/verify2.TMP");
}

// Short runs of the three tests on real files in a scratch folder.
class RealRunTest : public ::testing::TestWithParam<std::tuple<uint32_t, bool>> {
  protected:
    // One NoneProfile is the only product. Parameters: queue length 0 or 10, buffered or
    // unbuffered. rootFolder is the scratch folder, so the drive field is not read.
    void SetUp() override {
        ResetKadraState();
        productTable.profiles[0] = NoneProfile();
        productTable.count = 1;
        SelectProduct(0);
        testSettings.tempFileName = L"KADRA.TMP";
        testSettings.iniPath = folder.File("KADRA.INI");
        testSettings.queueLength = 0;
        testSettings.unbuffered = std::get<1>(GetParam()) ? 1 : 0;
        testSettings.powerUser = 1;  // writes queue too
        inputs.rootFolder = folder.path().wstring() + kPathSeparator;
        inputs.drive = L"r";
        inputs.size = L"4";
        inputs.phys = L"0";
        inputs.queueLength = std::to_wstring(std::get<0>(GetParam()));
        inputs.description = L"scratch";
    }
    void TearDown() override { ResetKadraState(); }

    ScratchFolder folder;
    StartInputs inputs;
};

TEST_P(RealRunTest, DiskFileAndDataTestsRunToTheirEnd) {
    ASSERT_EQ(DiskTestCommand(inputs), RunOutcome::Completed) << ToUtf8(ResultsText());
    // All eight result rows must be filled in every column.
    for (int k = 0; k < 8; ++k) {
        EXPECT_GT(resultTable.writeLinear[k], 0.0) << k;
        EXPECT_GT(resultTable.readLinear[k], 0.0) << k;
        EXPECT_GT(resultTable.readRandom[k], 0.0) << k;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "KADRA.TMP"));

    // A 5 MiB file is tested as 4 MB, has no write results, and must be unchanged afterwards.
    folder.Write("user.dat", std::string(5 * 1048576, 'u'));
    inputs.fileName = folder.File("user.dat");
    ASSERT_EQ(FileTestCommand(inputs), RunOutcome::Completed) << ToUtf8(ResultsText());
    EXPECT_EQ(runState.sizeMB, 4);
    EXPECT_GT(resultTable.readRandom[7], 0.0);
    EXPECT_EQ(resultTable.writeLinear[0], 0.0);
    EXPECT_EQ(folder.Read("user.dat"), std::string(5 * 1048576, 'u')) << "left as it was";

    ASSERT_EQ(DataTestCommand(inputs), RunOutcome::Completed) << ToUtf8(ResultsText());
    EXPECT_EQ(ResultsText(), L"\r\nNo data errors found.");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "verify1.TMP"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "verify2.TMP"));
}

// Four runs: synchronous and queued, each buffered and unbuffered.
INSTANTIATE_TEST_SUITE_P(SyncAndQueuedBufferedAndNot, RealRunTest,
                         ::testing::Combine(::testing::Values(0u, 10u), ::testing::Bool()));

// A test folder t in a scratch folder, with the user's file p.txt beside it, and test file names
// taken by other names of p.txt: the runs refuse them and leave p.txt and every name alone.
class TakenTestFileNameTest : public ::testing::Test {
  protected:
    // The test folder t is the run's root. p.txt sits one level above it, so "../p.txt" reaches
    // it.
    void SetUp() override {
        ResetKadraState();
        productTable.profiles[0] = NoneProfile();
        productTable.count = 1;
        SelectProduct(0);
        testSettings.tempFileName = L"KADRA.TMP";
        testSettings.iniPath = folder.File("KADRA.INI");
        testSettings.unbuffered = 1;
        testSettings.quick = 1;
        std::filesystem::create_directory(folder.path() / "t");
        folder.Write("p.txt", "precious\n");
        inputs.rootFolder = folder.path().wstring() + kPathSeparator + L"t" + kPathSeparator;
        inputs.drive = L"r";
        inputs.size = L"4";
        inputs.phys = L"0";
        inputs.queueLength = L"0";
    }
    void TearDown() override { ResetKadraState(); }

    std::filesystem::path InTestFolder(const char* name) const {
        return folder.path() / "t" / name;
    }
    // Makes `name` in the test folder another name of p.txt; false when this system cannot.
    bool Link(const char* name, bool hard) {
        // Errors are caught instead of thrown, so a system without links skips that kind of link
        // rather than failing the test.
        std::error_code failed;
        if (hard) {
            std::filesystem::create_hard_link(folder.path() / "p.txt", InTestFolder(name), failed);
        } else {
            std::filesystem::create_symlink(folder.path() / "p.txt", InTestFolder(name), failed);
        }
        // symlink_status checks the name itself, so a symbolic link counts even though its target
        // is not followed.
        return !failed &&
               std::filesystem::exists(std::filesystem::symlink_status(InTestFolder(name)));
    }
    // p.txt as it was (compared here: a failure would print megabytes of what overwrote it).
    bool PreciousKept() const { return folder.Read("p.txt") == "precious\n"; }
    bool StillThere(const char* name) const {
        // Checks the link itself, not the file it points to.
        return std::filesystem::exists(std::filesystem::symlink_status(InTestFolder(name)));
    }

    ScratchFolder folder;
    StartInputs inputs;
};

TEST_F(TakenTestFileNameTest, TheDiskTestNeverWritesThroughAnotherName) {
    // Each kind of link is removed before the next is tried. A kind the system cannot make is
    // skipped.
    for (bool hard : {true, false}) {
        SCOPED_TRACE(hard ? "hard link" : "symbolic link");
        if (!Link("KADRA.TMP", hard)) continue;
        EXPECT_EQ(DiskTestCommand(inputs), RunOutcome::Failed);
        EXPECT_NE(ResultsText().find(L"KADRA.TMP exists and is not a regular file: not touched"),
                  KText::npos)
            << ToUtf8(ResultsText());
        EXPECT_TRUE(PreciousKept());
        EXPECT_TRUE(StillThere("KADRA.TMP")) << "a name the run did not create is not deleted";
        std::filesystem::remove(InTestFolder("KADRA.TMP"));
    }
#ifndef _WIN32
    // A FIFO: refused at once rather than waited on.
    ASSERT_EQ(mkfifo(InTestFolder("KADRA.TMP").c_str(), 0600), 0);
    EXPECT_EQ(DiskTestCommand(inputs), RunOutcome::Failed);
    // The FIFO is still a FIFO after the run.
    EXPECT_TRUE(std::filesystem::is_fifo(InTestFolder("KADRA.TMP")));
#endif
}

TEST_F(TakenTestFileNameTest, TheDataTestNeverWritesThroughAnotherNameNorDeletesOthersFiles) {
    // verify1.TMP is an existing hard link and verify2.TMP a file the user made. The run fails on
    // the first and never gets to touch the second.
    if (!Link("verify1.TMP", true)) GTEST_SKIP() << "no hard links here";
    // A file of the second name from before the run: the run never came to create it.
    std::ofstream(InTestFolder("verify2.TMP")) << "the user's";
    EXPECT_EQ(DataTestCommand(inputs), RunOutcome::Failed);
    EXPECT_TRUE(PreciousKept());
    EXPECT_TRUE(StillThere("verify1.TMP"));
    EXPECT_EQ(folder.Read("t/verify2.TMP"), "the user's");

    std::filesystem::remove(InTestFolder("verify1.TMP"));
    std::filesystem::remove(InTestFolder("verify2.TMP"));
    // Now verify1.TMP is free and verify2.TMP is the link. The run creates verify1.TMP, refuses
    // verify2.TMP and deletes only what it created.
    ASSERT_TRUE(Link("verify2.TMP", true));
    EXPECT_EQ(DataTestCommand(inputs), RunOutcome::Failed);
    EXPECT_NE(ResultsText().find(L"verify2.TMP exists and is not a regular file: not touched"),
              KText::npos)
        << ToUtf8(ResultsText());
    EXPECT_TRUE(PreciousKept());
    EXPECT_TRUE(StillThere("verify2.TMP"));
    EXPECT_FALSE(StillThere("verify1.TMP")) << "the file the run created is deleted";
}

TEST_F(TakenTestFileNameTest, ATemporaryNameOutsideTheTestFolderIsRefused) {
    // The name reaches out of the test folder into p.txt. It is refused before anything is opened,
    // so t stays empty.
    testSettings.tempFileName = L"../p.txt";
    EXPECT_EQ(DiskTestCommand(inputs), RunOutcome::Refused);
    EXPECT_EQ(ResultsText(), L"TempFile must be a plain file name: ../p.txt\r\n");
    EXPECT_TRUE(PreciousKept());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "t"));
}

}  // namespace
}  // namespace kadra::testing
