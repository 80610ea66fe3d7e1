// The background window: the window of class "TovikClass" behind the wizard frame. Its class
// also tells a second run of the same program file that this run is active.
#pragma once
#include <stdint.h>

constexpr const char* BackgroundClassName = "TovikClass";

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

// The owner of message boxes: the wizard frame, else the background window, else none.
void* WizardMessageOwner();

// The window procedure of the class (HWND, UINT, WPARAM, LPARAM as plain integers).
intptr_t __stdcall BackgroundWindowProc(void* window, unsigned message, uintptr_t wParam, intptr_t lParam);
