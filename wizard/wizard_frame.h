// The wizard frame: the dialog that holds the header pane, the side pane, the button bar and the
// page window. In full screen it is a captioned popup centred over the background.
#pragma once
#include <windows.h>

INT_PTR CALLBACK WizardFrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
