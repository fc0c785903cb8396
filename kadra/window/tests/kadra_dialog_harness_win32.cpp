/*
 * Runs the program's main dialog in-process and drives it from a test script. RunDialog stores the
 * script in file-level state, starts a 150 ms thread timer and calls XDialog with TestDialogProc.
 * TestDialogProc passes every message to MainDialogProc, and after the controls-created message it
 * posts itself kRunScript, so the script runs from the message loop with a DialogDriver and is
 * always followed by a posted WM_CLOSE. While the dialog or a message box is up, the timer's
 * AnswerBoxes records every other visible top-level window of the thread as a SeenBox, can save it
 * as a BMP, and answers it. The globals are reset at the start of each RunDialog.
 */
#include "kadra_dialog_harness_win32.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>

#include "kadra_resource_win32.h"
#include "main_dialog_win32.h"

namespace kadra::testing {
namespace {

// Private message that starts the pending script, taken from the WM_APP range that is left to
// applications.
constexpr UINT kRunScript = WM_APP + 0x4B;

// Set by RunDialog and moved out by TestDialogProc, so each script runs at most once.
std::function<void(DialogDriver&)> pendingScript;
std::vector<SeenBox> seenBoxes;
// The dialog's own window from controls-created on, so AnswerBox can skip it; null before that and
// after RunDialog.
HWND dialogWindow = nullptr;
// Path for the next box's picture; empty means no picture is taken.
std::string nextBoxPath;

// Sizes the buffer from the text length plus one for the terminator, then trims it to the count
// GetWindowTextW copied, so the KText holds no trailing zero; a window without text gives an empty
// KText.
KText WindowText(HWND window) {
    KText text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

// EnumChildWindows callback that appends each non-empty child text to the KText at `into`,
// separated by "|": a static "Disk full" and a button "OK" give "Disk full|OK". Returning TRUE
// keeps the enumeration going.
BOOL CALLBACK CollectChildText(HWND child, LPARAM into) {
    KText text = WindowText(child);
    if (!text.empty()) {
        auto* all = reinterpret_cast<KText*>(into);
        if (!all->empty()) *all += L"|";
        *all += text;
    }
    return TRUE;
}

// EnumThreadWindows callback for each top-level window of this thread: the dialog and hidden
// windows are passed over, and anything else is treated as a message box, recorded, pictured if a
// path is pending, and answered.
BOOL CALLBACK AnswerBox(HWND window, LPARAM) {
    if (window == dialogWindow || !IsWindowVisible(window)) return TRUE;
    SeenBox box{WindowText(window), {}};
    EnumChildWindows(window, CollectChildText, reinterpret_cast<LPARAM>(&box.text));
    seenBoxes.push_back(box);
    if (!nextBoxPath.empty()) {
        // Copied and cleared before saving, so one SaveNextBoxTo pictures only the first box seen
        // after it.
        const std::string path = nextBoxPath;
        nextBoxPath.clear();
        SaveWindowBitmap(window, path);
    }
    // The box's one button, or its close when it has none.
    HWND button = FindWindowExW(window, nullptr, L"Button", nullptr);
    if (button) {
        // Sent, so the box has reacted to the click before the enumeration moves on.
        SendMessageW(button, BM_CLICK, 0, 0);
    } else {
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    return TRUE;
}

// Callback of RunDialog's thread timer; a thread timer fires from whichever message loop runs on
// the thread, including a message box's modal loop, which is how open boxes get answered.
void CALLBACK AnswerBoxes(HWND, UINT, UINT_PTR, DWORD) {
    // Saving a box pumps messages, which may bring this timer back.
    static bool answering = false;
    // A nested tick returns at once, so the same box is not recorded and answered twice.
    if (answering) return;
    answering = true;
    EnumThreadWindows(GetCurrentThreadId(), AnswerBox, 0);
    answering = false;
}

LRESULT CALLBACK TestDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only posted by the controls-created branch below, so MainDialogProc has finished setting the
    // dialog up by now.
    if (message == kRunScript) {
        // Moved out and cleared first, so a repeated kRunScript finds nothing to run.
        auto script = std::move(pendingScript);
        pendingScript = nullptr;
        if (script) {
            DialogDriver driver(window);
            script(driver);
        }
        // Posted whatever the script did, so every run ends with the close.
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    // Every message, controls-created included, goes to the real procedure first; the harness adds
    // its steps after it.
    const LRESULT result = MainDialogProc(window, message, wParam, lParam);
    if (message == XDM_CONTROLS_CREATED) {
        dialogWindow = window;
        // Posted rather than run here, so the script starts only after the controls-created
        // handling has returned.
        PostMessageW(window, kRunScript, 0, 0);
    }
    return result;
}

}  // namespace

DialogDriver::DialogDriver(HWND window) : window_(window) {}

// The XDIALOG pointer kept in the window's user data; Item and Checked both go through it.
XDIALOG* DialogDriver::dialog() const {
    return reinterpret_cast<XDIALOG*>(GetWindowLongPtrW(window_, GWLP_USERDATA));
}

KText DialogDriver::Text(int number) const {
    return WindowText(Item(number));
}

void DialogDriver::SetText(int number, const KText& text) {
    SetWindowTextW(Item(number), text.c_str());
}

bool DialogDriver::Checked(int number) const {
    // True only for a state of exactly 1.
    return IsControlChecked(dialog(), number) == 1;
}

bool DialogDriver::Visible(int number) const {
    HWND item = Item(number);
    // A missing item reads as not visible; only the item's own WS_VISIBLE bit is tested, not its
    // parents'.
    return item && (GetWindowLongW(item, GWL_STYLE) & WS_VISIBLE) != 0;
}

void DialogDriver::Click(int number) {
    SendMessageW(Item(number), BM_CLICK, 0, 0);
}

void DialogDriver::SendCode(int code) {
    SendMessageW(window_, XDM_CONTROL, static_cast<WPARAM>(code), 0);
}

void DialogDriver::SelectProduct(int index) {
    // Item 13 is the product list. CB_SETCURSEL sends no notification, so the CBN_SELCHANGE that
    // the list would send its parent is sent by hand.
    HWND list = Item(13);
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(window_, WM_COMMAND, MAKEWPARAM(13, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
}

void DialogDriver::ShowPage(int page) {
    HWND tabs = Item(0);
    // Pages count from 1 and tabs from 0, so page 3 selects tab 2. TCM_SETCURSEL sends no
    // TCN_SELCHANGE, so the notification is built and sent to the dialog as the tab control would
    // send it.
    SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(page - 1), 0);
    NMHDR note{tabs, static_cast<UINT_PTR>(GetDlgCtrlID(tabs)), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(window_, WM_NOTIFY, note.idFrom, reinterpret_cast<LPARAM>(&note));
}

void DialogDriver::DropFile(const KText& path) {
    // A DROPFILES block as the shell hands it over: the header, then the wide names, each
    // ending in a zero, and one more zero.
    const size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
    // For a 10-character path the block is the header and 12 wide characters: the path and two
    // zeros. GHND zeroes the block, so only the path's characters are copied and both end zeros
    // are already there.
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // pFiles is the offset of the names from the block start; fWide marks them as wide characters.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), path.c_str(),
                path.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    // Sent, so the dialog's drop handling has run before DropFile returns.
    SendMessageW(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

RECT DialogDriver::WindowRect() const {
    RECT rect{};
    GetWindowRect(window_, &rect);
    return rect;
}

void DialogDriver::Pump(int milliseconds) {
    // The end tick is computed with DWORD wraparound and the loop tests the signed difference, so
    // a tick count that wraps during the wait still ends it. The do-while makes at least one pass,
    // so Pump(0) still empties the queue once.
    const DWORD until = GetTickCount() + static_cast<DWORD>(milliseconds);
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Sleeps between passes so the wait does not spin the processor.
        Sleep(10);
    } while (static_cast<int>(until - GetTickCount()) > 0);
}

std::vector<SeenBox> RunDialog(const std::function<void(DialogDriver&)>& script) {
    // File-level state is reset for this run. The timer has no window, so it is a thread timer and
    // fires inside any message loop of this thread.
    pendingScript = script;
    seenBoxes.clear();
    dialogWindow = nullptr;
    const UINT_PTR timer = SetTimer(nullptr, 0, 150, AnswerBoxes);
    // XDialog runs the dialog from the program's script resource with TestDialogProc; RunDialog
    // continues only after it returns.
    XDialog(nullptr, 0, 0, MAKEINTRESOURCEW(KADRA_DIALOG_SCRIPT), GetModuleHandleW(nullptr),
            TestDialogProc, 0, 0, 0, 0, 0, 1);
    // The timer and the dialog handle are cleared once the dialog is over, so a later run starts
    // clean.
    KillTimer(nullptr, timer);
    dialogWindow = nullptr;
    return seenBoxes;
}

void SaveNextBoxTo(const std::string& path) {
    nextBoxPath = path;
}

bool SaveWindowBitmap(HWND window, const std::string& path) {
    // The picture is copied from the screen, so the window is brought forward, fully repainted and
    // given 300 ms of message pumping first. Whatever the screen shows in the window's rectangle
    // is what gets saved.
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    DialogDriver(window).Pump(300);
    RECT rect;
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    // A positive height asks GetDIBits for bottom-up rows, the order in which a BMP file stores
    // them.
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    // 24-bit rows are padded to a multiple of 4 bytes: a 73-pixel width needs 219 bytes and gets a
    // stride of 220.
    const int stride = ((width * 3 + 3) / 4) * 4;
    std::vector<unsigned char> pixels(static_cast<size_t>(stride) * height);
    GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
              DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    BITMAPFILEHEADER file{};
    // The BMP signature; the pixels start right after the two headers.
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    FILE* out = std::fopen(path.c_str(), "wb");
    // Only opening and closing the file decide the result.
    if (!out) return false;
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    std::fwrite(pixels.data(), 1, pixels.size(), out);
    return std::fclose(out) == 0;
}

}  // namespace kadra::testing
