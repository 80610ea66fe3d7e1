// The background window: the window of class "TovikClass" behind the wizard frame. Its class
// also tells a second run of the same program file that this run is active.
#pragma once
#include <windows.h>
#include <stdint.h>

constexpr const char* BackgroundClassName = "TovikClass";

// Private message by which a run asks an earlier one for its instance identity value; the
// background window answers it.
constexpr unsigned IdentityQueryMessage = 0x8001;
constexpr unsigned IdentityQueryWParam = 1;
constexpr long IdentityQueryLParam = 2;

// Half the screen size, recorded when the background window is created; the wizard frame
// centres itself on it.
struct ScreenCentre {
  int x;
  int y;
};
extern ScreenCentre g_screenCentre;
// Back to the state the program starts with: nothing recorded.
void ResetScreenCentre();

// The class atom, 0 on failure.
uint16_t RegisterBackgroundClass();

// Creates and shows the background window and the wizard frame on it (g_wizard holds both):
// full screen (a bare popup or a framed window, maximised when the layout says so) with the
// frame floating over it, or a captioned window whose client area is exactly the wizard's size,
// centred on the screen, with the frame as its child. 1 on success, 0 on failure (nothing is
// left then).
int CreateBackgroundWindow();

// The window of the quiet mode: of the background class, so that a second run finds it, but
// never shown. 1 on success, 0 on failure.
int CreateHiddenBackgroundWindow();

// The owner of message boxes: the wizard frame, else the background window, else none.
void* WizardMessageOwner();

// The window procedure of the class: paints the full-screen background, passes the
// application's activation on to the frame's caption, turns a close from the system menu into
// Cancel, posts the quit message when the window goes, and answers the identity query.
LRESULT CALLBACK BackgroundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
