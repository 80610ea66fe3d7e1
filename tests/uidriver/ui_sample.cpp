// A window of known content for the UI driver's own tests: a frame dialog (OK as the default
// button, Cancel) whose client area is 400 x 300 pixels, centred, painted in 0x2080C0, with a
// child dialog holding an edit box (201), a "&Count" button (202) that counts its clicks into the
// label 205 ("count N"), a "&Tick" check box (203) and a rich-text control (204) reading
// "plain bold italic red big": "bold" bold, "italic" italic and underlined, "red" in 0xC80000,
// "big" 16 points in "Courier New", and a version 1 rich-text control (206, class "RICHEDIT")
// reading "one two" with "two" bold. Ends when the frame ends, with the id of the button that
// ended it as the exit code (OK 1, Cancel or Escape 2).
#include <windows.h>
#include <richedit.h>
#include <stdio.h>

static const COLORREF FrameColour = RGB(0x20, 0x80, 0xC0);
static HBRUSH s_frameBrush;
static HWND s_page;
static int s_count;

static void Format(HWND rich, int start, int end, DWORD mask, DWORD effects, COLORREF colour, LONG height,
                   const char* face) {
  CHARFORMAT2A format = {};
  format.cbSize = sizeof format;
  format.dwMask = mask;
  format.dwEffects = effects;
  format.crTextColor = colour;
  format.yHeight = height;
  if (face) lstrcpynA(format.szFaceName, face, LF_FACESIZE);
  SendMessageA(rich, EM_SETSEL, start, end);
  SendMessageA(rich, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&format);
}

static void FillRichText(HWND rich) {
  SetWindowTextA(rich, "plain bold italic red big");
  Format(rich, 6, 10, CFM_BOLD, CFE_BOLD, 0, 0, nullptr);
  Format(rich, 11, 17, CFM_ITALIC | CFM_UNDERLINE, CFE_ITALIC | CFE_UNDERLINE, 0, 0, nullptr);
  Format(rich, 18, 21, CFM_COLOR, 0, RGB(0xC8, 0, 0), 0, nullptr);
  Format(rich, 22, 25, CFM_SIZE | CFM_FACE, 0, 0, 320, "Courier New");
  SendMessageA(rich, EM_SETSEL, 0, 0);
}

static INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    FillRichText(GetDlgItem(page, 204));
    HWND version1 = GetDlgItem(page, 206);
    SetWindowTextA(version1, "one two");
    // The version 1 control knows only the shorter format record.
    CHARFORMATA bold = {};
    bold.cbSize = sizeof bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    SendMessageA(version1, EM_SETSEL, 4, 7);
    SendMessageA(version1, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&bold);
    SendMessageA(version1, EM_SETSEL, 0, 0);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == 202 && HIWORD(wParam) == BN_CLICKED) {
    char text[32];
    snprintf(text, sizeof text, "count %d", ++s_count);
    SetDlgItemTextA(page, 205, text);
    return TRUE;
  }
  return FALSE;
}

static void PlaceFrame(HWND frame) {
  RECT rect = {0, 0, 400, 300};
  AdjustWindowRectEx(&rect, (DWORD)GetWindowLongA(frame, GWL_STYLE), FALSE, (DWORD)GetWindowLongA(frame, GWL_EXSTYLE));
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  SetWindowPos(frame, NULL, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
               width, height, SWP_NOZORDER);
}

static INT_PTR CALLBACK FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      PlaceFrame(frame);
      s_page = CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(101), frame, PageProc, 0);
      SetWindowPos(s_page, NULL, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      return TRUE;
    case WM_CTLCOLORDLG: return (INT_PTR)s_frameBrush;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        DestroyWindow(frame);
        PostQuitMessage(LOWORD(wParam));
      }
      return TRUE;
    default: return FALSE;
  }
}

int main() {
  if (!LoadLibraryA("riched20.dll") || !LoadLibraryA("riched32.dll")) return 10;
  s_frameBrush = CreateSolidBrush(FrameColour);
  HWND frame = CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(100), NULL, FrameProc, 0);
  if (!frame || !s_page) return 11;
  ShowWindow(frame, SW_SHOW);
  MSG message;
  while (GetMessageA(&message, NULL, 0, 0) > 0) {
    if (IsDialogMessageA(frame, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return (int)message.wParam;
}
