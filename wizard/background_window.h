// The background window: the window of class "TovikClass" behind the wizard frame. Its class
// also tells a second run of the same program file that this run is active.
#pragma once
#include <stdint.h>

constexpr const char* BackgroundClassName = "TovikClass";

// Dialog templates of the wizard frame: a child of a windowed background, or a popup over a
// full-screen one.
constexpr int WindowedFrameTemplate = 112;
constexpr int FullScreenFrameTemplate = 113;
constexpr int BackgroundIconResource = 800;

// Half the screen size, recorded when the background window is created; the wizard frame
// centres itself on it.
struct ScreenCentre {
  int x;
  int y;
};
extern ScreenCentre g_screenCentre;

// The class atom, 0 on failure.
uint16_t RegisterBackgroundClass();

// Creates and shows the background window and the wizard frame on it (g_wizard holds both);
// 1 on success, 0 on failure (nothing is left then).
int CreateBackgroundWindow();

// The window of the quiet mode: of the background class, so that a second run finds it, but
// never shown. 1 on success, 0 on failure.
int CreateHiddenBackgroundWindow();

// The window procedure of the class (HWND, UINT, WPARAM, LPARAM as plain integers).
intptr_t __stdcall BackgroundWindowProc(void* window, unsigned message, uintptr_t wParam, intptr_t lParam);
