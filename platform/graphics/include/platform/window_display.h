#pragma once
// The graphics mode's display on the user's desktop: a window of 640 x 480. Each host has its
// own, chosen in CMake: an SDL window on Linux, a GDI window on Windows (gdi_display.cpp).
//
// On Linux a display is there when SDL_VIDEODRIVER names a video driver ("dummy" draws in
// memory only, without a window) or DISPLAY or WAYLAND_DISPLAY names a desktop; otherwise
// there is none, whatever SDL could find on its own, and initgraph reports grNotDetected. SDL
// leaves the signals alone: the terminal console keeps handling them. On Windows the desktop
// is always there.
//
// Keys typed into the window reach the program as DOS key codes (sdl_keys.h, gdi_keys.h).
// Closing the window ends the program with status 1, as a terminal that hangs up does.
#include <memory>

#include "platform/graphics_display.h"

namespace platform::graphics {

// The window, or nothing when no display is there or the window cannot be opened.
std::unique_ptr<Display> open_window_display();
// Makes initgraph open its display with open_window_display (the programs call it at start).
void use_window_display();

}  // namespace platform::graphics
