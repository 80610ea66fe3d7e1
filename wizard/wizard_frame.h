// The wizard frame: the dialog that holds the header pane, the side pane, the button bar and the
// page window. In full screen it is a captioned popup centred over the background.
#pragma once
#include <windows.h>

// The styles of the full-screen frame, by which its outer size follows from its client size.
constexpr DWORD FullScreenFrameStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

INT_PTR CALLBACK WizardFrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
