// The button bar along the bottom of the wizard frame: Back, Next and Cancel, which end the page
// with the wizard result of their id, Cancel after asking.
#pragma once
#include <windows.h>

#include "package/text_slots.h"

INT_PTR CALLBACK ButtonBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam);

// What closing a window of the wizard does: the Cancel button, question included; without a
// button bar the wizard result becomes Cancel.
void CancelAsTheButtonDoes();

// The whole bar disabled (held) or enabled again, so that nobody moves on or cancels while a
// started program is waited for.
void HoldButtonBar(bool held);

// Stores mask (ButtonMask) and enables or disables Back, Next and Cancel by its bits.
void EnableButtons(unsigned mask);

// Back, Next and Cancel get their usual captions again (a page may have changed them).
void ResetButtonCaptions();

// button: 1 Back, 2 Next, 4 Cancel (other values do nothing); its caption becomes the text of
// caption (a slot of section 8).
void SetButtonText(int button, TextSlot caption);
