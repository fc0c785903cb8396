/*
 * Tests MainDialog on a FakeMainDialogView, with KADRA.INI written in a scratch folder and the
 * engine tests' fake file system under the runs. Open calls OnControlsCreated, which reads the
 * file into testSettings and the view. Tests then change view texts and checks, call the dialog's
 * handlers as the window would, and read back with Saved what OnDestroy or a resolution button
 * wrote. MainDialogRunTest adds the start commands, with AtFirstTransfer to act in the middle of a
 * run.
 */
#include "main_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "data_test.h"
#include "engine_fixture.h"
#include "fake_main_dialog_view.h"
#include "graph.h"
#include "ini_file.h"
#include "product_profile.h"
#include "recording_graph_canvas.h"
#include "recording_test_log.h"
#include "run_state.h"
#include "test_log.h"
#include "test_settings.h"

namespace kadra::testing {
namespace {

// Bytes in a mebibyte, used to size fake files.
constexpr uint64_t kMiB = 1048576;

// The dialog on a fake view, with a real KADRA.INI in a scratch folder and the fake file system
// of the engine tests under the runs.
class MainDialogTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Cleared so that the tests can see Open fill in the default temp file name.
        testSettings.tempFileName.clear();
        testSettings.programFolder = scratch.path().wstring() + kPathSeparator;
        testSettings.iniPath = testSettings.programFolder + L"KADRA.INI";
        // Loads the profiles of a file that does not exist yet, which leaves only the built-in
        // "none" profile.
        ReadProductProfiles(testSettings.iniPath);
    }

    // KADRA.INI with the given text; its profiles are loaded as the program entry does.
    void WriteIni(const std::string& text) {
        scratch.Write("KADRA.INI", text);
        ReadProductProfiles(testSettings.iniPath);
    }

    // Can be called again on the same dialog; each call rereads KADRA.INI, which is how the loops
    // test one setting per case.
    void Open() { dialog.OnControlsCreated(); }

    KText Saved(const wchar_t* key) const {
        // "(missing)" is returned for a key that is absent, so an empty saved value can be told
        // apart from one never written.
        return ReadIniString(L"INIT", key, L"(missing)", testSettings.iniPath);
    }

    // Presses a check box: the control changes its state, then tells the dialog.
    ControlReply Toggle(int item) {
        // The fake's state is flipped first because the dialog reads the check state from the view
        // when it is told.
        view.checks[item] = !view.IsChecked(item);
        return dialog.OnControl(item);
    }

    ScratchFolder scratch;
    FakeMainDialogView view;
    MainDialog dialog{view};
};

TEST_F(MainDialogTest, WithoutIniFileEverySettingHasItsDefault) {
    // A non-NT platform gives kOsFamily95 below.
    view.ntPlatform = false;
    Open();
    EXPECT_TRUE(view.acceptsDrops);
    EXPECT_TRUE(view.outputConnected);
    EXPECT_EQ(view.texts[kItemDrive], L"R");
    EXPECT_EQ(view.texts[kItemDrive2], L"R");
    EXPECT_EQ(view.texts[kItemFileName], L"");
    EXPECT_EQ(view.texts[kItemSize], L"100");
    EXPECT_EQ(view.texts[kItemSize2], L"500");
    EXPECT_EQ(view.texts[kItemQLen], L"10");
    EXPECT_EQ(view.texts[kItemPhys], L"0");
    EXPECT_EQ(view.texts[kItemDescription], L"unknown");
    EXPECT_TRUE(view.IsChecked(kItemUnBuffered));
    EXPECT_TRUE(view.IsChecked(kItemQuick));
    EXPECT_TRUE(view.IsChecked(kItemLogfile));
    EXPECT_FALSE(view.IsChecked(kItemCurveChk));
    EXPECT_EQ(testSettings.unbuffered, 1);
    EXPECT_EQ(testSettings.quick, 1);
    EXPECT_EQ(testSettings.logfile, 1);
    EXPECT_EQ(testSettings.graphEnabled, 0);
    EXPECT_EQ(testSettings.notify, 0);
    EXPECT_EQ(testSettings.showTimes, 0);
    EXPECT_EQ(testSettings.powerUser, 0u);
    EXPECT_EQ(testSettings.dynaMaxY, 1050);
    EXPECT_EQ(testSettings.logPath, L"");
    EXPECT_EQ(testSettings.tempFileName, L"KADRA.TMP");
    EXPECT_EQ(testSettings.osFamily, kOsFamily95);
    // The narrow window where the library put it.
    EXPECT_EQ(view.Width(), 410);
    EXPECT_EQ(view.Height(), 494);
    EXPECT_EQ(view.window.left, 100);
    EXPECT_EQ(view.window.top, 80);
    // The one built-in profile, selected.
    EXPECT_EQ(view.productNames, (std::vector<KText>{L"none"}));
    EXPECT_EQ(view.productSelection, 0);
    EXPECT_EQ(testSettings.productIndex, 0);
    // Profile block sizes are stored in bytes: 16384 and 262144 are 16 and 256 KiB.
    EXPECT_EQ(testSettings.selectedBlockSizes[kVideoReadBlock], 16384u);
    EXPECT_EQ(testSettings.selectedBlockSizes[kVideoWriteBlock], 262144u);
    // Opening reads only: the file appears when the window closes.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "KADRA.INI"));
}

TEST_F(MainDialogTest, SavedProductIndexOutsideTheListSelectsTheFirst) {
    struct Case {
        const char* value;
        int index;
    };
    for (const Case& c :
         {Case{"1", 1}, Case{"2", 0}, Case{"3", 0}, Case{"-1", 0}, Case{"many", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.value);
        WriteIni(std::string("[INIT]\nPRODUCT=") + c.value +
                 "\n[PRODUCT0]\nNAME=Small\nVIDEO_READ_BLOCKSIZE=128\n"
                 "[PRODUCT2]\nNAME=Big\nVIDEO_READ_BLOCKSIZE=1024\n");
        Open();
        EXPECT_EQ(view.productNames, (std::vector<KText>{L"Small", L"Big"}));
        EXPECT_EQ(testSettings.productIndex, c.index);
        EXPECT_EQ(view.productSelection, c.index);
        // Index 1 is Big with 1024 KiB, giving 1048576 bytes; index 0 is Small with 128 KiB,
        // giving 131072.
        EXPECT_EQ(testSettings.selectedBlockSizes[kVideoReadBlock],
                  c.index == 1 ? 1048576u : 131072u);
    }
}

TEST_F(MainDialogTest, ProductListSelectionChoosesTheProfileAndIsSaved) {
    WriteIni(
        "[PRODUCT0]\nNAME=Small\nAUDIO_WRITE_BLOCKSIZE=16\n"
        "[PRODUCT1]\nNAME=Big\nAUDIO_WRITE_BLOCKSIZE=256\n");
    Open();
    dialog.OnProductSelected(1);
    EXPECT_EQ(testSettings.productIndex, 1);
    // Big's AUDIO_WRITE_BLOCKSIZE of 256 KiB gives 262144 bytes.
    EXPECT_EQ(testSettings.selectedBlockSizes[kAudioWriteBlock], 262144u);
    // No selection (the list's error value) and positions past the list change nothing.
    dialog.OnProductSelected(-1);
    dialog.OnProductSelected(2);
    EXPECT_EQ(testSettings.productIndex, 1);
    dialog.OnDestroy();
    EXPECT_EQ(Saved(L"PRODUCT"), L"1");
}

TEST_F(MainDialogTest, ResolutionStepsByHundredDownToAFloorOf150AndIsWrittenAtOnce) {
    RecordingGraphCanvas canvas;
    // The recording canvas is set before InstallHost, so every graph reset is captured.
    host.graphCanvas = &canvas;
    InstallHost(host);
    WriteIni("[INIT]\nDynaMaxY=420\nGraph=1\nSHOWTIMES=1\n");
    Open();
    ASSERT_EQ(testSettings.graphEnabled, 1);
    struct Step {
        int item;
        int32_t after;
    };
    // From 420 each "-" takes 100 until 150, so 220 becomes 150 rather than 120, and a further "-"
    // stays there. Each "+" then adds 100.
    for (const Step& s :
         {Step{kItemResMinus, 320}, Step{kItemResMinus, 220}, Step{kItemResMinus, 150},
          Step{kItemResMinus, 150}, Step{kItemResPlus, 250}, Step{kItemResPlus, 350}}) {
        canvas.calls.clear();
        EXPECT_EQ(dialog.OnControl(s.item), ControlReply::Default);
        EXPECT_EQ(testSettings.dynaMaxY, s.after);
        // Read back without OnDestroy: each press writes DynaMaxY at once.
        EXPECT_EQ(Saved(L"DynaMaxY"), std::to_wstring(s.after));
        // A fresh scale of 10 points, no clock time, the drawing context given back.
        EXPECT_EQ(graphState.fullScale, static_cast<uint32_t>(s.after));
        EXPECT_EQ(graphState.pointCount, 10u);
        EXPECT_FALSE(graphState.drawing);
        ASSERT_FALSE(canvas.calls.empty());
        EXPECT_EQ(canvas.calls.front().op, RecordingGraphCanvas::Op::Begin);
        EXPECT_EQ(canvas.calls.back().op, RecordingGraphCanvas::Op::End);
        EXPECT_TRUE(canvas.Calls(RecordingGraphCanvas::Op::Text).size() > 0);
        for (const auto& call : canvas.Calls(RecordingGraphCanvas::Op::Colour))
            EXPECT_NE(call.value, kGraphGreen) << "no start time";
    }
}

TEST_F(MainDialogTest, SavedFullScaleBelowTheFloorOrNotANumber) {
    // 40 and -900 are raised to the floor of 150, the non-number "wide" gives the default 1050,
    // and 2000 is kept.
    for (auto [value, expected] : {std::pair{"40", 150}, std::pair{"-900", 150},
                                   std::pair{"wide", 1050}, std::pair{"2000", 2000}}) {
        SCOPED_TRACE(value);
        WriteIni(std::string("[INIT]\nDynaMaxY=") + value + "\n");
        Open();
        EXPECT_EQ(testSettings.dynaMaxY, expected);
    }
}

// Every reset of the graph draws one scale tick per 10 MB/s of full scale: a huge saved value
// hung the window at its first reset. The full scale stops at its ceiling, also on "+".
TEST_F(MainDialogTest, TheFullScaleStopsAtItsCeiling) {
    WriteIni("[INIT]\nDynaMaxY=2147483647\n");
    Open();
    EXPECT_EQ(testSettings.dynaMaxY, kDynaMaxYCeiling);
    // A value just below the ceiling is kept as read; both "+" presses below stop at the ceiling
    // and write it, and "-" then steps down from it.
    WriteIni("[INIT]\nDynaMaxY=999950\n");
    Open();
    EXPECT_EQ(testSettings.dynaMaxY, 999950);
    for (int press = 0; press < 2; ++press) {
        dialog.OnControl(kItemResPlus);
        EXPECT_EQ(testSettings.dynaMaxY, kDynaMaxYCeiling);
        EXPECT_EQ(Saved(L"DynaMaxY"), std::to_wstring(kDynaMaxYCeiling));
    }
    dialog.OnControl(kItemResMinus);
    EXPECT_EQ(testSettings.dynaMaxY, kDynaMaxYCeiling - kDynaMaxYStep);
}

TEST_F(MainDialogTest, ExpertControlsAreHiddenAndForcedUnlessPowerUser) {
    const std::string settings = "Phys=D0000\nQLen=20\nUnbuffered=0\n";
    // The five items the dialog hides without POWERUSER.
    const std::set<int> expertItems{kItemPhys, kItemQLen, kItemPhysText, kItemQLenText,
                                    kItemUnBuffered};
    struct Case {
        const char* powerUser;
        std::set<int> hidden;
        const wchar_t* phys;
        const wchar_t* queue;
        const wchar_t* unbuffered;
    };
    // Without POWERUSER the saved expert values are ignored and the defaults 0, 10 and 1 used;
    // with POWERUSER=1 the file's values come through.
    for (const Case& c :
         {Case{"0", expertItems, L"0", L"10", L"1"}, Case{"1", {}, L"D0000", L"20", L"0"}}) {
        SCOPED_TRACE(c.powerUser);
        WriteIni(std::string("[INIT]\nPOWERUSER=") + c.powerUser + "\n" + settings);
        // A new view and dialog per case, so the hidden set starts empty each time.
        FakeMainDialogView fresh;
        MainDialog shown(fresh);
        shown.OnControlsCreated();
        EXPECT_EQ(fresh.hidden, c.hidden);
        EXPECT_EQ(fresh.texts[kItemPhys], c.phys);
        EXPECT_EQ(fresh.texts[kItemQLen], c.queue);
        EXPECT_EQ(testSettings.unbuffered, c.unbuffered == KText(L"1") ? 1 : 0);
        shown.OnDestroy();
        // On close the values in use are written back, so the forced defaults replace the file's
        // expert values.
        EXPECT_EQ(Saved(L"Phys"), c.phys);
        EXPECT_EQ(Saved(L"QLen"), c.queue);
        EXPECT_EQ(Saved(L"Unbuffered"), c.unbuffered);
        EXPECT_EQ(Saved(L"POWERUSER"), FromAscii(c.powerUser)) << "not written";
    }
}

TEST_F(MainDialogTest, SavedWindowPositionComesBackOnlyWhenSoundAndVisible) {
    struct Case {
        const char* wnd;
        bool moved;
    };
    // WND is "top left bottom right". Exactly four whitespace-separated integers are accepted,
    // even with extra spaces; three or five numbers, words, commas, places far off the view's
    // monitors, values near the int limit and an empty value are rejected.
    for (const Case& c :
         {Case{"50 60 700 900", true}, Case{" -20  -30 1 1 ", true}, Case{"50 60 700", false},
          Case{"50 60 700 900 5", false}, Case{"a b c d", false}, Case{"50,60,700,900", false},
          Case{"-5000 -5000 -4000 -4000", false}, Case{"50 3000 700 3900", false},
          Case{"50 2147483600 700 2147483647", false}, Case{"", false}}) {
        SCOPED_TRACE(c.wnd);
        WriteIni(std::string("[INIT]\nGraph=1\nWND=") + c.wnd + "\n");
        FakeMainDialogView fresh;
        MainDialog shown(fresh);
        shown.OnControlsCreated();
        // The size is always the graph switch's.
        EXPECT_EQ(fresh.Width(), 867);
        EXPECT_EQ(fresh.Height(), 494);
        if (c.moved) {
            WindowRect saved;
            // Read in the same order the dialog saves: top, left, bottom, right.
            std::sscanf(c.wnd, "%d %d %d %d", &saved.top, &saved.left, &saved.bottom, &saved.right);
            EXPECT_EQ(fresh.window.left, saved.left);
            EXPECT_EQ(fresh.window.top, saved.top);
        } else {
            // A rejected WND leaves the window at the fake view's starting place.
            EXPECT_EQ(fresh.window.left, 100);
            EXPECT_EQ(fresh.window.top, 80);
        }
    }
}

TEST_F(MainDialogTest, SecondMonitorPositionIsKept) {
    // A second monitor to the right of the first, spanning x 1920 to 3840.
    view.monitors.push_back({1920, 0, 3840, 1200});
    WriteIni("[INIT]\nWND=100 2500 594 2910\n");
    Open();
    // Left 2500 lies on the second monitor, so the place is kept; the width still follows the
    // graph switch.
    EXPECT_EQ(view.window.left, 2500);
    EXPECT_EQ(view.window.top, 100);
    EXPECT_EQ(view.Width(), 410);
}

TEST_F(MainDialogTest, DroppedFileReplacesTheFileName) {
    Open();
    view.texts[kItemFileName] = L"old.dat";
    dialog.OnDropFiles(L"D:\\clips\\take one.avi");
    EXPECT_EQ(view.texts[kItemFileName], L"D:\\clips\\take one.avi");
    dialog.OnDropFiles(KText(400, L'x'));
    // 400 characters are cut to 259.
    EXPECT_EQ(view.texts[kItemFileName], KText(259, L'x'));
    dialog.OnDropFiles(L"");
    EXPECT_EQ(view.texts[kItemFileName], KText(259, L'x')) << "nothing dropped, nothing lost";
}

TEST_F(MainDialogTest, SwitchesFollowTheirCheckBoxes) {
    RecordingGraphCanvas canvas;
    host.graphCanvas = &canvas;
    InstallHost(host);
    Open();
    view.MoveWindowTo(300, 200);
    // Turning the graph on widens the window to 867 and keeps its top-left corner.
    EXPECT_EQ(Toggle(kItemCurveChk), ControlReply::Default);
    EXPECT_EQ(testSettings.graphEnabled, 1);
    EXPECT_EQ(view.Width(), 867);
    EXPECT_EQ(view.Height(), 494);
    EXPECT_EQ(view.window.left, 300);
    EXPECT_EQ(view.window.top, 200);
    Toggle(kItemCurveChk);
    EXPECT_EQ(testSettings.graphEnabled, 0);
    EXPECT_EQ(view.Width(), 410);

    // Quick, Unbuffered and Logfile all start at 1, so the first toggle gives 0 and the second 1
    // again.
    for (auto [item, flag] : {std::pair{kItemQuick, &testSettings.quick},
                              std::pair{kItemUnBuffered, &testSettings.unbuffered},
                              std::pair{kItemLogfile, &testSettings.logfile}}) {
        EXPECT_EQ(Toggle(item), ControlReply::Default);
        EXPECT_EQ(*flag, 0) << item;
        Toggle(item);
        EXPECT_EQ(*flag, 1) << item;
    }
    EXPECT_EQ(dialog.OnControl(kItemDrive), ControlReply::Default);
    // 102 is the icon group that the resources test loads.
    EXPECT_EQ(dialog.OnIconRequest(), 102);
}

TEST_F(MainDialogTest, ClosingWritesTheSettingsBackAndTheyComeBack) {
    WriteIni(
        "[INIT]\nPOWERUSER=1\nNOTIFY=1\nLogPath=logs\n"
        "[PRODUCT0]\nNAME=Small\n[PRODUCT1]\nNAME=Big\n");
    Open();
    // LogPath is read with a path separator appended.
    EXPECT_EQ(testSettings.logPath, KText(L"logs") + kPathSeparator);
    view.texts[kItemDrive] = L"s" + KText(30, L'!');
    view.texts[kItemDrive2] = L"T";
    view.texts[kItemFileName] = L"C:\\media\\clip.avi";
    view.texts[kItemPhys] = L"d0000000";
    view.texts[kItemDescription] = L"RAID 5, eight disks";
    view.texts[kItemSize] = L"7 MB";
    view.texts[kItemSize2] = L"lots";
    view.texts[kItemQLen] = L"25";
    Toggle(kItemQuick);
    Toggle(kItemUnBuffered);
    Toggle(kItemCurveChk);
    dialog.OnProductSelected(1);
    view.MoveWindowTo(40, 30);
    dialog.OnDestroy();

    // Top 30 and left 40 from the move, bottom 30+494 = 524 and right 40+867 = 907 because the
    // graph was turned on.
    EXPECT_EQ(Saved(L"WND"), L"30 40 524 907");
    EXPECT_EQ(Saved(L"Product"), L"1");
    // The 31-character drive text is saved as its first 19 characters.
    EXPECT_EQ(Saved(L"Drive"), L"s" + KText(18, L'!'));
    EXPECT_EQ(Saved(L"Drive2"), L"T");
    EXPECT_EQ(Saved(L"File"), L"C:\\media\\clip.avi");
    EXPECT_EQ(Saved(L"Phys"), L"d0000000");
    EXPECT_EQ(Saved(L"Description"), L"RAID 5, eight disks");
    EXPECT_EQ(Saved(L"LogPath"), KText(L"logs") + kPathSeparator);
    // "7 MB" is saved as its leading number 7; "lots" has none, so the default 500 is saved.
    EXPECT_EQ(Saved(L"FileSize"), L"7");
    EXPECT_EQ(Saved(L"FileSize2"), L"500") << "no number: the default";
    EXPECT_EQ(Saved(L"QLen"), L"25");
    EXPECT_EQ(Saved(L"Unbuffered"), L"0");
    EXPECT_EQ(Saved(L"Quick"), L"0");
    EXPECT_EQ(Saved(L"Logfile"), L"1");
    EXPECT_EQ(Saved(L"Graph"), L"1");
    EXPECT_EQ(Saved(L"NOTIFY"), L"1");
    EXPECT_EQ(Saved(L"DynaMaxY"), L"(missing)") << "written only by the resolution buttons";
    EXPECT_EQ(Saved(L"TempFile"), L"(missing)");

    // The next start shows what was saved.
    testSettings = TestSettings{};
    testSettings.iniPath = scratch.File("KADRA.INI");
    FakeMainDialogView next;
    MainDialog reopened(next);
    reopened.OnControlsCreated();
    EXPECT_EQ(next.texts[kItemDrive2], L"T");
    EXPECT_EQ(next.texts[kItemSize], L"7");
    EXPECT_EQ(next.texts[kItemQLen], L"25");
    EXPECT_EQ(next.texts[kItemDescription], L"RAID 5, eight disks");
    EXPECT_FALSE(next.IsChecked(kItemQuick));
    EXPECT_EQ(testSettings.graphEnabled, 1);
    EXPECT_EQ(testSettings.productIndex, 1);
    EXPECT_EQ(next.window.left, 40);
    EXPECT_EQ(next.window.top, 30);
    EXPECT_EQ(next.Width(), 867);
}

TEST_F(MainDialogTest, UnreadableWindowRectangleLeavesTheSavedPosition) {
    WriteIni("[INIT]\nWND=1 2 3 4\n");
    Open();
    // With the rectangle unreadable, the saved WND is left as it was, while the other settings are
    // still written.
    view.windowReadable = false;
    dialog.OnDestroy();
    EXPECT_EQ(Saved(L"WND"), L"1 2 3 4");
    EXPECT_EQ(Saved(L"Drive"), L"R");
}

TEST_F(MainDialogTest, JunkSettingsGiveTheDefaultOrTheNearestSoundValue) {
    WriteIni(
        "[INIT]\nPOWERUSER=1\nDrive=5\nDrive2=\nFileSize=-20\nFileSize2=big\nQLen=100\n"
        "Phys=zz\nTempFile=\nUnbuffered=yes\nQuick=on\nLogfile=2\nGraph=maybe\n");
    Open();
    // Drive "5" is not a letter and Drive2 is empty, so both fall back to R.
    EXPECT_EQ(view.texts[kItemDrive], L"R");
    EXPECT_EQ(view.texts[kItemDrive2], L"R");
    EXPECT_EQ(view.texts[kItemSize], L"100");
    EXPECT_EQ(view.texts[kItemSize2], L"500");
    // QLen 100 is lowered to 39; Phys "zz", the empty TempFile and the non-numeric switches fall
    // back to their defaults.
    EXPECT_EQ(view.texts[kItemQLen], L"39");
    EXPECT_EQ(view.texts[kItemPhys], L"0");
    EXPECT_EQ(testSettings.tempFileName, L"KADRA.TMP");
    EXPECT_EQ(testSettings.unbuffered, 1);
    EXPECT_EQ(testSettings.quick, 1);
    EXPECT_EQ(testSettings.logfile, 1);
    EXPECT_TRUE(view.IsChecked(kItemLogfile));
    EXPECT_EQ(testSettings.graphEnabled, 0);

    WriteIni("[INIT]\nPOWERUSER=1\nQLen=-3\n");
    Open();
    // A negative queue length falls back to the default 10, not to a bound.
    EXPECT_EQ(view.texts[kItemQLen], L"10");
}

// Start commands on the fake file system: one product with 512 and 64 KiB blocks.
class MainDialogRunTest : public MainDialogTest {
  protected:
    void SetUp() override {
        MainDialogTest::SetUp();
        // QLen=0, 5 MB for the disk and file tests and 4 MB for the data test, on the one test
        // product.
        WriteIni(
            "[INIT]\nPOWERUSER=1\nQLen=0\nFileSize=5\nFileSize2=4\nDescription=array\n"
            "[PRODUCT0]\nNAME=Test product\n");
        Open();
        // The recording log is installed after Open, so it sees only the runs.
        host.testLog = &log;
        InstallHost(host);
    }

    // Runs `action` once, at the first transfer of the given direction.
    void AtFirstTransfer(bool write, std::function<void()> action) {
        // Called at every fake transfer; `done` is captured by value in a mutable lambda, so the
        // action runs only at the first matching transfer.
        files.onTransfer = [this, write, action, done = false](FakeTransfer& t) mutable {
            if (t.write == write && !done) {
                done = true;
                action();
            }
        };
    }

    RecordingTestLog log;
};

TEST_F(MainDialogRunTest, StartCommandsRunTheTestOfTheirPage) {
    // The button and the start key run the same disk test: three opens of R:\KADRA.TMP, a 4 MB run
    // from the 5 MB setting, and the temp file deleted afterwards.
    for (int command : {int{kItemMess}, kStartKeyCode}) {
        files.opens.clear();
        files.deleted.clear();
        EXPECT_EQ(dialog.OnControl(command), ControlReply::Handled);
        ASSERT_EQ(files.opens.size(), 3u) << command;
        EXPECT_EQ(files.opens[0].path, L"R:\\KADRA.TMP");
        EXPECT_EQ(runState.sizeMB, 4) << "5 MB become 4";
        EXPECT_EQ(runState.title, L"array");
        EXPECT_EQ(files.deleted, (std::vector<KText>{L"R:\\KADRA.TMP"}));
    }
    // The log is closed once per run, so twice.
    EXPECT_EQ(log.closeCount, 2);

    view.texts[kItemFileName] = L"movie.avi";
    MakeFile(L"movie.avi", 3 * kMiB);
    files.opens.clear();
    EXPECT_EQ(dialog.OnControl(kItemFileTest), ControlReply::Handled);
    ASSERT_EQ(files.opens.size(), 2u);
    EXPECT_FALSE(files.opens[0].mode.write);
    // The 3 MiB user file runs as 2 MB, read-only from the first open, and is not deleted.
    EXPECT_EQ(runState.sizeMB, 2);
    EXPECT_EQ(runState.title, L"movie.avi");
    EXPECT_TRUE(files.files.count(L"movie.avi")) << "the user's file stays";

    view.texts[kItemDrive2] = L"t";
    files.opens.clear();
    EXPECT_EQ(dialog.OnControl(kItemRely), ControlReply::Handled);
    ASSERT_FALSE(files.opens.empty());
    // The data test uses Drive2, and the lowercase "t" becomes "T:".
    EXPECT_EQ(files.opens[0].path, L"T:\\verify1.TMP");
}

TEST_F(MainDialogRunTest, BadInputIsToldInTheOutputBoxAndNothingRuns) {
    struct Case {
        int command;
        int item;
        const wchar_t* text;
        const wchar_t* line;
    };
    const Case cases[] = {
        {kItemMess, kItemDrive, L"7", L"Drive must be a letter: 7\r\n"},
        {kItemMess, kItemDrive, L"", L"Drive must be a letter: \r\n"},
        {kItemMess, kItemSize, L"big", L"Size must be a number of MB: big\r\n"},
        {kItemMess, kItemQLen, L"deep", L"Queue length must be a number: deep\r\n"},
        {kItemFileTest, kItemQLen, L"", L"Queue length must be a number: \r\n"},
        {kItemFileTest, kItemFileName, L"missing.avi",
         L"File not found or too small (min. 4 MB)\r\n"},
        {kItemRely, kItemDrive2, L"?", L"Drive must be a letter: ?\r\n"},
        {kItemRely, kItemSize2, L"x5", L"Size must be a number of MB: x5\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.line));
        const KText before = view.texts[c.item];
        // One field is made bad per case and restored afterwards, so each case has only its own
        // fault.
        view.texts[c.item] = c.text;
        EXPECT_EQ(dialog.OnControl(c.command), ControlReply::Handled);
        EXPECT_EQ(ResultsText(), c.line);
        EXPECT_TRUE(files.opens.empty());
        // Nothing was opened and the dialog is not busy: the check ends the command before any
        // run.
        EXPECT_EQ(runState.busy, 0);
        view.texts[c.item] = before;
    }
}

TEST_F(MainDialogRunTest, StartDuringARunIsRefusedAndStopEndsIt) {
    std::vector<ControlReply> replies;
    // Inside the first write transfer of the disk test, every start command is answered Handled
    // without starting a second run, the cursor is the wait cursor, and the stop key is taken.
    AtFirstTransfer(true, [&] {
        for (int command : {int{kItemMess}, kStartKeyCode, int{kItemFileTest}, int{kItemRely}})
            replies.push_back(dialog.OnControl(command));
        EXPECT_TRUE(dialog.OnSetCursor());
        replies.push_back(dialog.OnControl(kStopKeyCode));
    });
    EXPECT_EQ(dialog.OnControl(kItemMess), ControlReply::Handled);
    EXPECT_EQ(replies, std::vector<ControlReply>(5, ControlReply::Handled));
    // With the stop, the run ends after its one open and still deletes its temp file.
    EXPECT_EQ(files.opens.size(), 1u) << "no second run; the stop skipped the read passes";
    EXPECT_EQ(files.deleted, (std::vector<KText>{L"R:\\KADRA.TMP"}));
    EXPECT_EQ(view.waitCursors, 1);
    EXPECT_EQ(view.closeRequests, 0);
    EXPECT_FALSE(dialog.OnSetCursor());
    // Outside a run the stop key is the library's.
    EXPECT_EQ(dialog.OnControl(kStopKeyCode), ControlReply::Default);
}

TEST_F(MainDialogRunTest, StopKeyDuringADataTestIsTheLibrarys) {
    ControlReply reply = ControlReply::Handled;
    // During a data test the stop key goes to the library and no abort is requested.
    AtFirstTransfer(true, [&] { reply = dialog.OnControl(kStopKeyCode); });
    dialog.OnControl(kItemRely);
    EXPECT_EQ(reply, ControlReply::Default);
    EXPECT_EQ(runState.abortRequested, 0);
}

TEST_F(MainDialogRunTest, ClosingDuringARunStopsItCleansUpAndThenCloses) {
    testSettings.logfile = 1;
    bool allowed = true;
    AtFirstTransfer(true, [&] {
        // A close asked for mid-run is refused; the dialog stops the run and asks for the close
        // itself only after the run has unwound.
        allowed = dialog.OnCloseRequest();
        EXPECT_EQ(view.closeRequests, 0) << "not while the run is on the stack";
    });
    dialog.OnControl(kItemMess);
    EXPECT_FALSE(allowed);
    EXPECT_EQ(files.opens.size(), 1u) << "read passes skipped";
    EXPECT_EQ(files.deleted, (std::vector<KText>{L"R:\\KADRA.TMP"}));
    EXPECT_EQ(log.closeCount, 1);
    EXPECT_EQ(runState.testRunning, 0);
    EXPECT_EQ(runState.busy, 0);
    // One close request, made after cleanup, and none left pending.
    EXPECT_EQ(view.closeRequests, 1);
    EXPECT_FALSE(dialog.ClosePending());
    // The close asked for again goes through, and the settings are saved.
    EXPECT_TRUE(dialog.OnCloseRequest());
    dialog.OnDestroy();
    EXPECT_EQ(Saved(L"Description"), L"array");
}

TEST_F(MainDialogRunTest, ClosingDuringADataTestClosesWhenItEnds) {
    bool allowed = true;
    // During the data test the close is refused as well; the test ends, removes both verify files
    // and then asks for the close.
    AtFirstTransfer(true, [&] { allowed = dialog.OnCloseRequest(); });
    dialog.OnControl(kItemRely);
    EXPECT_FALSE(allowed);
    EXPECT_EQ(runState.busy, 0);
    EXPECT_FALSE(files.files.count(L"R:\\verify1.TMP"));
    EXPECT_FALSE(files.files.count(L"R:\\verify2.TMP"));
    EXPECT_EQ(view.closeRequests, 1);
}

TEST_F(MainDialogRunTest, DestroyedDuringARunSavesStopsAndAsksForNoClose) {
    // Destroyed mid-run, the dialog saves the settings, stops the run and deletes its file, and
    // asks for no close because the window is already going away.
    AtFirstTransfer(true, [&] { dialog.OnDestroy(); });
    dialog.OnControl(kItemMess);
    // The field's 5 is saved, not the 4 MB the run used.
    EXPECT_EQ(Saved(L"FileSize"), L"5");
    EXPECT_EQ(files.opens.size(), 1u);
    EXPECT_EQ(files.deleted, (std::vector<KText>{L"R:\\KADRA.TMP"}));
    EXPECT_EQ(view.closeRequests, 0);
}

}  // namespace
}  // namespace kadra::testing
