// Run-wide state of the wizard: its windows, the wizard result, the button mask, the
// user-cancelled flag, its font and brushes. One instance (g_wizard). Platform-neutral (window
// handles as void*) so that code built for the host can read it.
#pragma once

enum WizardResult : int { ResultNone = 0, ResultNext = 1, ResultCancel = 2, ResultBack = 1045 };

namespace ButtonMask {
enum : unsigned { Back = 0x1, Next = 0x2, Cancel = 0x4, CancelWithoutAsking = 0x100 };
}

struct WizardState {
  void* backgroundWindow;
  void* wizardFrame;
  void* headerPane;
  void* sidePane;
  void* buttonBar;
  void* pageWindow;
  int currentPageKind;  // -1 before the wizard shows a page and once it has ended
  int pageIndex;        // position in the page sequence
  int wizardResult;     // WizardResult
  unsigned buttonMask;
  bool userCancelled;
  // GDI objects of the wizard's windows (HFONT, HBRUSH): the frame font lives with the frame, the
  // bar brush with the bar, the pane brushes are made anew for every page, the page and edit
  // brushes live with their page window.
  void* frameFont;
  void* headerBrush;
  void* sideBrush;
  void* barBrush;
  void* pageBrush;
  void* editBrush;
};

extern WizardState g_wizard;

// Back to the state the program starts with, before the wizard exists: no windows, no page, no
// result.
void ResetWizardState();
