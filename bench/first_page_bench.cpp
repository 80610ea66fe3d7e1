// Time from the start of a setup program to its first wizard page on screen: the program is
// started, the time runs until one of its windows holds a visible page text (control 1000, which
// every standard page carries), and the program is then stopped. Repeated, with the best and the
// median time printed. Wine needs a display driver (the null driver is enough).
// With a TEXT argument the page is there once a visible window of the program has that text: the
// way to find the first page of an installer whose pages carry no control 1000 (the peer benchmark's).
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

static int CompareDoubles(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

struct Search {
  DWORD process;
  const char* text;  // NULL: the page text is control 1000
  bool found;
};

static bool IsPageText(HWND window, const char* text) {
  if (!text) return GetDlgCtrlID(window) == 1000;
  char actual[256];
  return GetWindowTextA(window, actual, sizeof actual) > 0 && lstrcmpA(actual, text) == 0;
}

static BOOL CALLBACK FindPageText(HWND window, LPARAM context) {
  Search* search = (Search*)context;
  if (IsWindowVisible(window) && IsPageText(window, search->text)) search->found = true;
  return !search->found;
}

static BOOL CALLBACK SearchTopWindow(HWND window, LPARAM context) {
  Search* search = (Search*)context;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == search->process) EnumChildWindows(window, FindPageText, context);  // every descendant
  return !search->found;
}

static bool PageShown(DWORD process, const char* text) {
  Search search = {process, text, false};
  EnumWindows(SearchTopWindow, (LPARAM)&search);
  return search.found;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: first_page_bench SETUP.EXE [RUNS [TEXT]]\n");
    return 2;
  }
  int runs = argc > 2 ? atoi(argv[2]) : 10;
  if (runs < 1 || runs > 100) runs = 10;
  const char* text = argc > 3 ? argv[3] : NULL;
  char command[MAX_PATH + 3];
  wsprintfA(command, "\"%s\"", argv[1]);
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  double times[100];
  for (int i = 0; i < runs; ++i) {
    STARTUPINFOA startup = {sizeof startup};
    PROCESS_INFORMATION process;
    LARGE_INTEGER start, now;
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(argv[1], command, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
      fprintf(stderr, "first_page_bench: %s cannot be started (error %lu)\n", argv[1], GetLastError());
      return 1;
    }
    bool shown = false;
    double elapsed = 0;
    while (!shown && elapsed < 60000 && WaitForSingleObject(process.hProcess, 1) == WAIT_TIMEOUT) {
      shown = PageShown(process.dwProcessId, text);
      QueryPerformanceCounter(&now);
      elapsed = (double)(now.QuadPart - start.QuadPart) * 1000.0 / (double)frequency.QuadPart;
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!shown) {
      fprintf(stderr, "first_page_bench: %s showed no page\n", argv[1]);
      return 1;
    }
    times[i] = elapsed;
  }
  qsort(times, runs, sizeof(times[0]), CompareDoubles);
  printf("first page: best %.1f ms, median %.1f ms (%d runs)\n", times[0], times[runs / 2], runs);
  return 0;
}
