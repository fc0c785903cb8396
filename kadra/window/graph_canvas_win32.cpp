/*
 * Draws the graph with GDI on dialog control 15. The constructor replaces the control's window
 * procedure and stores the canvas and the old procedure as window properties, which AreaProc reads
 * back. Between Begin and End, each drawing call goes to both the window's DC and a memory DC, so
 * that AreaProc can repaint the area by copying the memory bitmap. The destructor puts back the
 * old procedure and frees the memory DC, the bitmap and the pen.
 */
#include "graph_canvas_win32.h"

#include "pelmou.h"

namespace kadra {
namespace {

// Once this property is removed, AreaProc passes every message to the old procedure.
constexpr wchar_t kCanvasProperty[] = L"KadraGraphCanvas";

// The graph area's procedure while a canvas owns it: paints the kept picture.
LRESULT CALLBACK AreaProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window procedure gets no context pointer, so the canvas and the old procedure are read
    // from the window's properties on each message.
    auto* canvas = static_cast<GdiGraphCanvas*>(GetPropW(window, kCanvasProperty));
    auto original = reinterpret_cast<WNDPROC>(GetPropW(window, L"KadraGraphAreaProc"));
    if (canvas) {
        // Returning 1 keeps the area from being erased before WM_PAINT copies the kept picture
        // over it.
        if (message == WM_ERASEBKGND) return 1;
        if (message == WM_PAINT) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            // When no picture has been kept yet, the area is painted black, as Begin fills it.
            if (!canvas->PaintKept(dc)) {
                RECT client;
                GetClientRect(window, &client);
                FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            }
            EndPaint(window, &paint);
            return 0;
        }
    }
    return CallWindowProcW(original, window, message, wParam, lParam);
}

}  // namespace

GdiGraphCanvas::GdiGraphCanvas(XDIALOG* dialog) : dialog_(dialog), area_(XDialogItem(dialog, 15)) {
    // Without control 15, nothing is hooked, Begin returns an empty size, and every drawing call
    // does nothing.
    if (!area_) return;
    SetPropW(area_, kCanvasProperty, this);
    areaProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(area_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AreaProc)));
    // The old procedure is kept as a member, for the destructor to restore, and as a property, for
    // AreaProc.
    SetPropW(area_, L"KadraGraphAreaProc", reinterpret_cast<HANDLE>(areaProc_));
}

GdiGraphCanvas::~GdiGraphCanvas() {
    End();
    // If the dialog has already been destroyed, there is no procedure to put back.
    if (area_ && IsWindow(area_)) {
        SetWindowLongPtrW(area_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(areaProc_));
        RemovePropW(area_, kCanvasProperty);
        RemovePropW(area_, L"KadraGraphAreaProc");
    }
    if (memory_) {
        // The DC's first bitmap is selected back before DeleteDC, so bitmap_ is no longer selected
        // when it is deleted.
        SelectObject(memory_, memoryOldBitmap_);
        DeleteDC(memory_);
    }
    if (bitmap_) DeleteObject(bitmap_);
}

void GdiGraphCanvas::KeepBitmap(int width, int height) {
    // The same size reuses the bitmap. Otherwise a DC is needed for a compatible bitmap: Begin's
    // screen_ if it holds one, else a DC borrowed just for this call.
    if (memory_ && width == width_ && height == height_) return;
    HDC screen = screen_ ? screen_ : GetDC(area_);
    if (!memory_) {
        memory_ = CreateCompatibleDC(screen);
        if (!memory_) {
            if (!screen_) ReleaseDC(area_, screen);
            return;
        }
    }
    // A zero or negative size becomes 1 pixel, while width_ and height_ keep the size that was
    // asked for.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width > 0 ? width : 1, height > 0 ? height : 1);
    if (!screen_) ReleaseDC(area_, screen);
    if (!bitmap) return;
    // For the first bitmap, the bitmap it replaces is the DC's own, kept for the destructor. For
    // later bitmaps, it is the old bitmap_, which is deleted once it is no longer selected.
    HGDIOBJ previous = SelectObject(memory_, bitmap);
    if (bitmap_) {
        DeleteObject(bitmap_);
    } else {
        memoryOldBitmap_ = previous;
    }
    bitmap_ = bitmap;
    width_ = width;
    height_ = height;
}

GraphSize GdiGraphCanvas::Begin() {
    if (!area_) return {};
    // Ending first means a second Begin without End does not keep a DC or a pen.
    End();
    screen_ = GetDC(area_);
    if (!screen_) return {};
    RECT client;
    GetClientRect(area_, &client);
    KeepBitmap(client.right, client.bottom);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (HDC dc : {screen_, memory_}) {
        if (!dc) continue;
        // A black background colour puts black behind text drawn in GDI's default opaque mode.
        SetBkColor(dc, RGB(0, 0, 0));
        FillRect(dc, &client, black);
    }
    // drawn_ is only true when the memory context exists, so PaintKept falls back to the black
    // fill otherwise.
    drawn_ = memory_ != nullptr;
    return {static_cast<uint32_t>(client.right), static_cast<uint32_t>(client.bottom)};
}

// The old pens are selected back into both DCs before the shared pen is deleted.
void GdiGraphCanvas::ReleasePens() {
    if (!pen_) return;
    if (screen_) SelectObject(screen_, screenOldPen_);
    if (memory_) SelectObject(memory_, memoryOldPen_);
    DeleteObject(pen_);
    pen_ = nullptr;
}

void GdiGraphCanvas::End() {
    ReleasePens();
    if (screen_) {
        ReleaseDC(area_, screen_);
        screen_ = nullptr;
    }
}

void GdiGraphCanvas::SetColour(uint32_t colour) {
    if (!screen_) return;
    ReleasePens();
    // The colour goes to GDI unchanged, so its layout is GDI's 0x00BBGGRR: GraphRgb(0x12, 0x34,
    // 0x56) is 0x00563412.
    pen_ = CreatePen(PS_SOLID, 1, colour);
    if (!pen_) return;
    screenOldPen_ = SelectObject(screen_, pen_);
    if (memory_) memoryOldPen_ = SelectObject(memory_, pen_);
    // The text colour is set too, so text is drawn in the pen's colour.
    for (HDC dc : {screen_, memory_})
        if (dc) SetTextColor(dc, colour);
}

void GdiGraphCanvas::MoveTo(int32_t x, int32_t y) {
    if (!screen_) return;
    MoveToEx(screen_, x, y, nullptr);
    if (memory_) MoveToEx(memory_, x, y, nullptr);
}

void GdiGraphCanvas::LineTo(int32_t x, int32_t y) {
    if (!screen_) return;
    ::LineTo(screen_, x, y);
    if (memory_) ::LineTo(memory_, x, y);
}

void GdiGraphCanvas::DrawText(const KText& text, int32_t left, int32_t top, int32_t right,
                              int32_t bottom) {
    if (!screen_) return;
    for (HDC dc : {screen_, memory_}) {
        if (!dc) continue;
        // Without DT_NOCLIP, the text is cut at the box.
        RECT box{left, top, right, bottom};
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
                    DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void GdiGraphCanvas::ShowCurveText(const KText& text) {
    // This call does not check screen_, so it works outside Begin and End as well.
    SetControlText(dialog_, 16, text.c_str(), 0);
}

void GdiGraphCanvas::HoldCurve(uint32_t milliseconds) {
    // Before each wait, pending messages are handled. A wait lasts at most 20 ms, or the time left
    // plus 1, and ends early when input arrives. For example, 7.3 ms left gives a wait of 8 ms.
    const double until = StopWatch(0, SW_NOW) + milliseconds;
    for (;;) {
        ::ServiceMessageQueue();
        const double left = until - StopWatch(0, SW_NOW);
        if (left <= 0) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, left < 20 ? static_cast<DWORD>(left) + 1 : 20,
                                  QS_ALLINPUT);
    }
}

bool GdiGraphCanvas::PaintKept(HDC target) const {
    // Copies the width_ by height_ picture to the origin of the target.
    if (!drawn_ || !memory_) return false;
    BitBlt(target, 0, 0, width_, height_, memory_, 0, 0, SRCCOPY);
    return true;
}

}  // namespace kadra
