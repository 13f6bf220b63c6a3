// The graphics mode's window on Windows: a GDI window whose client area is a DIB section of
// 640 x 480, filled from the framebuffer through its palette and copied to the window when it
// is painted.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "desktop_window.h"
#include "platform/gdi_keys.h"
#include "platform/program.h"
#include "platform/window_display.h"

namespace platform::graphics {
namespace {

constexpr const wchar_t* kWindowClass = L"ZelGraphicsWindow";
constexpr const wchar_t* kWindowTitle = L"VGA 640 x 480";
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The DIB section joins the two halves of the drawing: show writes its memory through pixels_, and
// WM_PAINT copies it to the window through memory_, the device context it is selected into.
class GdiDisplay final : public DesktopWindow {
 public:
  // On false, what was made so far stays in the members for the destructor to free. The bitmap and
  // its device context come before the window, so they are ready for any message that reaches
  // handle.
  bool open() {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &GdiDisplay::procedure;
    window_class.hInstance = instance;
    window_class.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.lpszClassName = kWindowClass;
    // A second display of the same program finds the class there already.
    if (!::RegisterClassExW(&window_class) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = kWidth;
    format.bmiHeader.biHeight = -kHeight;  // top-down, as the framebuffer's rows
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = ::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap_ == nullptr) return false;
    pixels_ = static_cast<std::uint32_t*>(bits);
    memory_ = ::CreateCompatibleDC(nullptr);
    if (memory_ == nullptr) return false;
    previous_bitmap_ = ::SelectObject(memory_, bitmap_);

    // CreateWindowExW takes the outer size, so the rectangle is grown by caption and borders
    // around a client area of 640 x 480. Its left and top can turn negative, hence the differences
    // below.
    RECT frame{0, 0, kWidth, kHeight};
    ::AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
    window_ = ::CreateWindowExW(0, kWindowClass, kWindowTitle, kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                instance, this);
    if (window_ == nullptr) return false;
    ::ShowWindow(window_, SW_SHOWNORMAL);
    ::SetForegroundWindow(window_);
    return true;
  }

  // The window goes first, because destroying it still sends messages to handle. The bitmap must
  // be out of the device context before it is deleted, so the previous one is selected back.
  ~GdiDisplay() override {
    if (window_ != nullptr) ::DestroyWindow(window_);
    if (memory_ != nullptr) {
      ::SelectObject(memory_, previous_bitmap_);
      ::DeleteDC(memory_);
    }
    if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
  }

  void show(const Framebuffer& screen) override {
    ::GdiFlush();  // nothing of GDI's may still be drawing into the section
    // A 32-bit BI_RGB bitmap does not use the top byte, so alpha is 0.
    to_rgb32(screen, std::span(pixels_, static_cast<std::size_t>(kWidth) * kHeight), 0);
    ::InvalidateRect(window_, nullptr, FALSE);
    ::UpdateWindow(window_);
    // UpdateWindow has painted directly; this handles the other waiting messages, so a program
    // that only draws still queues keys and notices a close.
    pump(0);
  }

 private:
  // The display's pointer arrives as the last argument of CreateWindowExW and is kept in the
  // window's user data from WM_NCCREATE on. Messages before that find null there and get the
  // default handling.
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* created = reinterpret_cast<CREATESTRUCTW*>(lparam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    auto* display = reinterpret_cast<GdiDisplay*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (display != nullptr) {
      if (std::optional<LRESULT> handled = display->handle(window, message, wparam)) return *handled;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
  }

  // An empty result makes procedure pass the message on to DefWindowProcW; a value is returned to
  // Windows as it is.
  std::optional<LRESULT> handle(HWND window, UINT message, WPARAM wparam) {
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC target = ::BeginPaint(window, &paint);
        ::BitBlt(target, 0, 0, kWidth, kHeight, memory_, 0, 0, SRCCOPY);
        ::EndPaint(window, &paint);
        return 0;
      }
      case WM_CLOSE:
        // The program ends once the message has been handled, not from inside the window's
        // procedure.
        closed_ = true;
        // The default handling of WM_CLOSE would destroy the window while window_ still holds its
        // handle.
        return 0;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_CHAR: {
        std::vector<Key> keys = dos_keys(message, wparam);
        for (Key key : keys) typed(key);
        // F10 would otherwise put the window into its menu mode.
        if (message == WM_SYSKEYDOWN && !keys.empty()) return 0;
        return std::nullopt;
      }
      default:
        return std::nullopt;
    }
  }

  // Sleeps only when no message is waiting. Any message ends the sleep, not just a key, so it can
  // be shorter than wait_ms. TranslateMessage posts the WM_CHAR of a key press, which the same
  // loop then takes.
  void pump(unsigned wait_ms) override {
    MSG message;
    if (!::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) && wait_ms > 0) {
      ::MsgWaitForMultipleObjectsEx(0, nullptr, wait_ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    if (closed_) platform::end_program(1);
  }

  HWND window_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HDC memory_ = nullptr;
  HGDIOBJ previous_bitmap_ = nullptr;
  // Points into the memory of bitmap_, and is valid only as long as that bitmap exists.
  std::uint32_t* pixels_ = nullptr;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<Display> open_window_display() {
  auto display = std::make_unique<GdiDisplay>();
  // The half-opened display is destroyed on this return, which frees what open had made.
  if (!display->open()) return nullptr;
  return display;
}

void use_window_display() { set_display_opener(open_window_display); }

}  // namespace platform::graphics
