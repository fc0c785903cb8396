/*
 * Implements the main dialog's behaviour over a MainDialogView, reading and writing the
 * process-wide testSettings and runState records. OnControlsCreated loads the [INIT] settings, the
 * product names, the edit texts and the switches into the window, hides the expert controls for a
 * non-power user and restores the saved position. OnDestroy writes the window's state back to the
 * INIT section of the ini file. OnControl turns control numbers into switch updates, graph
 * resolution steps and start commands. Start commands go through RunCommand, which refuses
 * re-entry and then carries out a close that OnCloseRequest had deferred.
 */
#include "main_dialog.h"

#include <cwctype>
#include <limits>
#include <vector>

#include "graph.h"
#include "ini_file.h"
#include "init_settings.h"
#include "number_text.h"
#include "product_profile.h"
#include "run_control.h"
#include "run_state.h"
#include "test_settings.h"

namespace kadra {

namespace {

// Section of the ini file at testSettings.iniPath under which every setting is written.
constexpr wchar_t kInit[] = L"INIT";
// Characters of a short edit field that are saved.
constexpr std::size_t kShortField = 19;

// Fallbacks for FieldCount: an empty or non-numeric Size field is saved as FileSize=100, Size2 as
// 500 and the queue length as 10.
constexpr int32_t kDefaultFileSize = 100;
constexpr int32_t kDefaultFileSize2 = 500;
constexpr int32_t kDefaultQueueLength = 10;

void WriteInitText(const wchar_t* key, const KText& value) {
    WriteIniString(kInit, key, value, testSettings.iniPath);
}

void WriteInitInt(const wchar_t* key, int32_t value) {
    WriteIniInt(kInit, key, value, testSettings.iniPath);
}

// A count in an edit field (a size in MB, a queue length): the decimal number it starts with;
// a field without a number, or with a negative one, counts as the default.
int32_t FieldCount(const KText& text, int32_t defaultValue) {
    int64_t value = 0;
    if (!ReadDecimalNumber(text, &value) || value < 0) return defaultValue;
    return static_cast<int32_t>(value);
}

// "WND": top, left, bottom and right edge, four 32-bit integers and nothing else.
bool ParseWindowPosition(const KText& text, WindowRect* rect) {
    // The rectangle is written only after all four numbers and the trailing check pass, so a
    // failed parse leaves *rect untouched.
    int32_t values[4] = {};
    KTextView rest = text;
    for (int32_t& value : values) {
        // Each number is read in base 10 from what is left of the text, and number.end says how
        // far to advance; Within yields nothing when there is no number or it lies outside int32
        // range, so "10 20 30" fails at the fourth.
        const textnum::LeadingNumber number = textnum::ReadLeadingNumber(rest, 10);
        const auto fits =
            number.Within(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        if (!fits) return false;
        value = static_cast<int32_t>(*fits);
        rest.remove_prefix(number.end);
    }
    // Trailing white space is allowed, but anything else after the fourth number rejects the whole
    // text, as in "1 2 3 4 x".
    while (!rest.empty() && std::iswspace(rest.front()))
        rest.remove_prefix(1);
    if (!rest.empty()) return false;
    // The saved order is top, left, bottom, right, matching what SaveSettings writes, which
    // differs from WindowRect's field order.
    rect->top = values[0];
    rect->left = values[1];
    rect->bottom = values[2];
    rect->right = values[3];
    return true;
}

}  // namespace

// Only a reference is kept, so the view must outlive the dialog.
MainDialog::MainDialog(MainDialogView& view) : view_(view) {}

// The window starts narrow. LoadSwitches may widen it for the graph, and RestorePosition runs last
// so that it reads the size already set.
void MainDialog::OnControlsCreated() {
    view_.AcceptDroppedFiles();
    view_.SetWindowSize(kNarrowWindowWidth, kWindowHeight);

    // The settings and the profile index come from the loader the native program uses too.
    const InitTexts texts = LoadInitSettings();
    LoadProducts();
    LoadTexts(texts);
    LoadSwitches(texts);
    view_.ConnectOutputBox();
    // This runs after the texts are loaded, so for a non-power user the Phys and queue texts and
    // the unbuffered check are replaced by the non-expert values.
    if (testSettings.powerUser == 0) HideExpertControls();
    // 0 means no family is set yet, so it is taken from the platform.
    if (testSettings.osFamily == 0) {
        testSettings.osFamily = view_.IsNtPlatform() ? kOsFamilyNt : kOsFamily95;
    }
    RestorePosition(texts.windowPosition);
}

void MainDialog::LoadProducts() {
    // Names go in table order, so a list index equals a profile index; OnProductSelected relies on
    // this.
    std::vector<KText> names;
    for (int i = 0; i < productTable.count; ++i)
        names.push_back(productTable.profiles[i].name);
    view_.SetProductNames(names);
    // The entry is selected without a selection-changed notification, so OnProductSelected is not
    // called while loading.
    view_.SelectProductEntry(testSettings.productIndex);
}

void MainDialog::LoadTexts(const InitTexts& texts) {
    view_.SetControlText(kItemDrive, texts.drive);
    view_.SetControlText(kItemDrive2, texts.drive2);
    view_.SetControlText(kItemFileName, texts.fileName);
    view_.SetControlText(kItemSize, texts.size);
    view_.SetControlText(kItemSize2, texts.size2);
    view_.SetControlText(kItemQLen, texts.queueLength);
    view_.SetControlText(kItemPhys, texts.phys);
    view_.SetControlText(kItemDescription, texts.description);
}

void MainDialog::LoadSwitches(const InitTexts& texts) {
    view_.SetCheck(kItemUnBuffered, testSettings.unbuffered != 0);
    view_.SetCheck(kItemQuick, testSettings.quick != 0);
    view_.SetCheck(kItemLogfile, testSettings.logfile != 0);
    // The graph state comes from the ini texts; ApplyGraphSwitch then copies the check into
    // testSettings.graphEnabled and sizes the window.
    view_.SetCheck(kItemCurveChk, texts.graph);
    ApplyGraphSwitch();
}

void MainDialog::HideExpertControls() {
    // The check is read from testSettings after ApplyNonExpertSettings, so any change the call
    // made to unbuffered shows in the window.
    InitTexts texts;
    ApplyNonExpertSettings(&texts);
    view_.SetControlText(kItemPhys, texts.phys);
    view_.SetControlText(kItemQLen, texts.queueLength);
    view_.SetCheck(kItemUnBuffered, testSettings.unbuffered != 0);
    // The static labels at 0x8009 and 0x800A go with their fields.
    for (int item : {kItemPhys, kItemQLen, kItemPhysText, kItemQLenText, kItemUnBuffered})
        view_.ShowItem(item, false);
}

void MainDialog::RestorePosition(const KText& text) {
    // An empty or malformed WND leaves the window where the dialog library put it.
    if (text.empty()) return;
    WindowRect saved;
    if (!ParseWindowPosition(text, &saved)) return;
    // Only the position comes back; the size stays the one of the graph switch.
    WindowRect current;
    // When the rectangle cannot be read, left and top stay 0, so width and height are just the
    // size the graph switch implies, for example 867 by 494 with the graph on.
    if (!view_.ReadWindowRect(&current)) {
        current.right = testSettings.graphEnabled ? kWideWindowWidth : kNarrowWindowWidth;
        current.bottom = kWindowHeight;
    }
    // The sums are done in 64 bits, so a saved left of 2147483000 plus a width of 410 is caught as
    // too large instead of wrapping.
    const int64_t width = int64_t{current.right} - current.left;
    const int64_t height = int64_t{current.bottom} - current.top;
    const int64_t right = saved.left + width;
    const int64_t bottom = saved.top + height;
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (right > kMax || bottom > kMax) return;
    // WindowRect's order is left, top, right, bottom.
    const WindowRect target{saved.left, saved.top, static_cast<int32_t>(right),
                            static_cast<int32_t>(bottom)};
    // A rectangle that lies on no attached monitor, such as one saved on a screen that has since
    // been removed, is not restored.
    if (!view_.IsOnVisibleMonitor(target)) return;
    view_.MoveWindowTo(saved.left, saved.top);
}

void MainDialog::ApplyGraphSwitch() {
    const bool on = view_.IsChecked(kItemCurveChk);
    testSettings.graphEnabled = on ? 1 : 0;
    view_.SetWindowSize(on ? kWideWindowWidth : kNarrowWindowWidth, kWindowHeight);
}

void MainDialog::StepResolution(int32_t delta) {
    // The sum is passed to LimitDynaMaxY as a 64-bit value, so a step beyond the int32 range
    // reaches it unwrapped.
    testSettings.dynaMaxY = LimitDynaMaxY(int64_t{testSettings.dynaMaxY} + delta);
    GraphReset(10, false);
    // Outside a run nobody draws on: the drawing context goes back at once.
    if (!runState.testRunning) GraphEnd();
    // Written at once, not only when the dialog is destroyed.
    WriteInitInt(L"DynaMaxY", testSettings.dynaMaxY);
}

ControlReply MainDialog::OnControl(int number) {
    // Only start commands and a stop during a run answer Handled; everything else goes on to
    // default processing.
    switch (number) {
        case kItemCurveChk:
            ApplyGraphSwitch();
            return ControlReply::Default;
        case kItemQuick:
            testSettings.quick = view_.IsChecked(kItemQuick) ? 1 : 0;
            return ControlReply::Default;
        case kItemUnBuffered:
            testSettings.unbuffered = view_.IsChecked(kItemUnBuffered) ? 1 : 0;
            return ControlReply::Default;
        case kItemResPlus:
            StepResolution(kDynaMaxYStep);
            return ControlReply::Default;
        case kItemResMinus:
            StepResolution(-kDynaMaxYStep);
            return ControlReply::Default;
        case kItemLogfile:
            testSettings.logfile = view_.IsChecked(kItemLogfile) ? 1 : 0;
            return ControlReply::Default;
        // The Mess button and the start key both start the disk test.
        case kItemMess:
        case kStartKeyCode:
            // The fields are read inside the lambda, so they are only read once RunCommand's
            // re-entry check has passed.
            RunCommand([this] {
                StartInputs inputs;
                inputs.drive = view_.ControlText(kItemDrive);
                inputs.size = view_.ControlText(kItemSize);
                inputs.phys = view_.ControlText(kItemPhys);
                inputs.queueLength = view_.ControlText(kItemQLen);
                inputs.description = view_.ControlText(kItemDescription);
                return DiskTestCommand(inputs);
            });
            return ControlReply::Handled;
        case kItemFileTest:
            RunCommand([this] {
                StartInputs inputs;
                inputs.phys = view_.ControlText(kItemPhys);
                inputs.queueLength = view_.ControlText(kItemQLen);
                inputs.fileName = view_.ControlText(kItemFileName);
                return FileTestCommand(inputs);
            });
            return ControlReply::Handled;
        case kItemRely:
            RunCommand([this] {
                StartInputs inputs;
                // The data test uses the second drive and size fields.
                inputs.drive = view_.ControlText(kItemDrive2);
                inputs.size = view_.ControlText(kItemSize2);
                return DataTestCommand(inputs);
            });
            return ControlReply::Handled;
        case kStopKeyCode:
            // A stop outside a run falls through to default processing.
            if (!runState.testRunning) return ControlReply::Default;
            // Only a flag is set here; the run notices it and stops itself.
            runState.abortRequested = 1;
            return ControlReply::Handled;
        default:
            return ControlReply::Default;
    }
}

template <typename Command>
void MainDialog::RunCommand(Command command) {
    // The run pumps messages, so a start can arrive while one is being carried out: refused,
    // also in the moments before the run marks itself busy.
    if (commandRunning_) return;
    commandRunning_ = true;
    command();
    commandRunning_ = false;
    // closePending_ is set by OnCloseRequest. destroyed_ keeps a close from being posted to a
    // window that OnDestroy already saw go, and the flag is cleared first so the close is posted
    // once.
    if (closePending_ && !destroyed_) {
        closePending_ = false;
        view_.RequestClose();
    }
}

void MainDialog::OnProductSelected(int index) {
    // An out-of-range or negative index is ignored, so productIndex stays valid for LoadProducts
    // and SaveSettings.
    if (index < 0 || index >= productTable.count) return;
    testSettings.productIndex = index;
    SelectProduct(index);
}

void MainDialog::OnDropFiles(const KText& path) {
    if (path.empty()) return;
    // The path is cut by FitToCapacity, as SaveSettings does for the File field.
    view_.SetControlText(kItemFileName, FitToCapacity(path));
}

bool MainDialog::OnSetCursor() {
    // Returning false lets the default procedure set the cursor.
    if (!runState.busy) return false;
    view_.SetWaitCursor();
    return true;
}

bool MainDialog::OnCloseRequest() {
    // A close goes ahead only when no command, test or busy phase is active. Otherwise the run is
    // told to abort and the close waits until RunCommand posts it again.
    if (!commandRunning_ && !runState.testRunning && !runState.busy) return true;
    runState.abortRequested = 1;
    closePending_ = true;
    return false;
}

void MainDialog::OnDestroy() {
    // Should the window go while a run is in progress after all, the run stops at its next
    // block and cleans up; the settings are saved now, while the controls still exist.
    if (commandRunning_ || runState.testRunning || runState.busy) runState.abortRequested = 1;
    // This stops RunCommand from asking a destroyed window to close.
    destroyed_ = true;
    SaveSettings();
}

void MainDialog::SaveSettings() {
    WindowRect rect;
    if (view_.ReadWindowRect(&rect)) {
        // Written as top, left, bottom and right separated by spaces; a narrow window at left 100
        // and top 80 saves "80 100 574 510", which ParseWindowPosition reads back.
        WriteInitText(L"WND", std::to_wstring(rect.top) + L" " + std::to_wstring(rect.left) + L" " +
                                  std::to_wstring(rect.bottom) + L" " +
                                  std::to_wstring(rect.right));
    }
    WriteInitInt(L"Product", testSettings.productIndex);
    // Short fields are cut to kShortField (19) characters.
    WriteInitText(L"Drive", view_.ControlText(kItemDrive).substr(0, kShortField));
    WriteInitText(L"Drive2", view_.ControlText(kItemDrive2).substr(0, kShortField));
    WriteInitText(L"File", FitToCapacity(view_.ControlText(kItemFileName)));
    WriteInitText(L"Phys", view_.ControlText(kItemPhys).substr(0, kShortField));
    WriteInitText(L"Description", FitToCapacity(view_.ControlText(kItemDescription)));
    WriteInitText(L"LogPath", testSettings.logPath);
    // Counts are stored as numbers; a field without a usable number stores its default.
    WriteInitInt(L"FileSize", FieldCount(view_.ControlText(kItemSize), kDefaultFileSize));
    WriteInitInt(L"FileSize2", FieldCount(view_.ControlText(kItemSize2), kDefaultFileSize2));
    WriteInitInt(L"QLen", FieldCount(view_.ControlText(kItemQLen), kDefaultQueueLength));
    // Check states are read from the controls, not from testSettings.
    WriteInitInt(L"Unbuffered", view_.IsChecked(kItemUnBuffered) ? 1 : 0);
    WriteInitInt(L"Quick", view_.IsChecked(kItemQuick) ? 1 : 0);
    WriteInitInt(L"Logfile", view_.IsChecked(kItemLogfile) ? 1 : 0);
    WriteInitInt(L"Graph", view_.IsChecked(kItemCurveChk) ? 1 : 0);
}

}  // namespace kadra
