// Prints what Windows reads of a program file's identity, one fact a line:
//   file-version A.B.C.D / product-version A.B.C.D    (the fixed file information)
//   translation LLLL CCCC                              (the first of VarFileInfo\Translation)
//   string NAME=VALUE                                  (each known string of that translation, UTF-8)
//   icons N                                            (ExtractIconEx's count of icon groups)
//   icon WxH RRGGBB HASH                               (ExtractIcon's first icon: its centre pixel
//                                                       and a hash of all its pixels, drawn on white)
//   icon-SIZE WxH RRGGBB HASH                          (LoadImage of group 800 at SIZE x SIZE)
//   checksum HEADER COMPUTED                           (MapFileAndCheckSum)
// Usage: file_identity PATH [SIZE...]. version.dll and imagehlp.dll are loaded by name: this is
// a test tool, and their functions are looked up at run time as the programs do.
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

typedef DWORD(WINAPI* SizeFunction)(LPCWSTR, LPDWORD);
typedef BOOL(WINAPI* InfoFunction)(LPCWSTR, DWORD, DWORD, LPVOID);
typedef BOOL(WINAPI* QueryFunction)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
typedef DWORD(WINAPI* ChecksumFunction)(PCSTR, PDWORD, PDWORD);

void PrintUtf8(const wchar_t* text) {
  char out[8192];
  int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, NULL, NULL);
  printf("%s", length > 0 ? out : "(too long)");
}

void PrintVersion(const wchar_t* path) {
  HMODULE version = LoadLibraryA("version.dll");
  SizeFunction getSize = (SizeFunction)(void*)GetProcAddress(version, "GetFileVersionInfoSizeW");
  InfoFunction getInfo = (InfoFunction)(void*)GetProcAddress(version, "GetFileVersionInfoW");
  QueryFunction query = (QueryFunction)(void*)GetProcAddress(version, "VerQueryValueW");
  DWORD handle = 0;
  DWORD size = getSize ? getSize(path, &handle) : 0;
  if (!size) {
    printf("no-version %lu\n", GetLastError());
    return;
  }
  void* data = HeapAlloc(GetProcessHeap(), 0, size);
  if (!getInfo(path, 0, size, data)) {
    printf("no-version %lu\n", GetLastError());
    return;
  }
  VS_FIXEDFILEINFO* fixed;
  UINT length;
  if (query(data, L"\\", (void**)&fixed, &length) && length >= sizeof *fixed) {
    printf("file-version %lu.%lu.%lu.%lu\n", fixed->dwFileVersionMS >> 16, fixed->dwFileVersionMS & 0xFFFF,
           fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xFFFF);
    printf("product-version %lu.%lu.%lu.%lu\n", fixed->dwProductVersionMS >> 16, fixed->dwProductVersionMS & 0xFFFF,
           fixed->dwProductVersionLS >> 16, fixed->dwProductVersionLS & 0xFFFF);
  }
  WORD* translation;
  if (!query(data, L"\\VarFileInfo\\Translation", (void**)&translation, &length) || length < 4) return;
  printf("translation %04X %04X\n", translation[0], translation[1]);
  const wchar_t* names[] = {L"CompanyName",    L"FileDescription",  L"FileVersion", L"InternalName",
                            L"LegalCopyright", L"OriginalFilename", L"ProductName", L"ProductVersion"};
  for (const wchar_t* name : names) {
    wchar_t key[128];
    wsprintfW(key, L"\\StringFileInfo\\%04X%04X\\%s", translation[0], translation[1], name);
    wchar_t* value;
    if (!query(data, key, (void**)&value, &length)) continue;
    printf("string ");
    PrintUtf8(name);
    printf("=");
    PrintUtf8(value);
    printf("\n");
  }
}

// The icon's size, the colour of its centre pixel and an FNV-1a hash of its pixels, drawn over
// white.
void PrintIcon(const char* label, HICON icon) {
  ICONINFO info;
  BITMAP bitmap;
  if (!icon || !GetIconInfo(icon, &info)) {
    printf("%s none %lu\n", label, GetLastError());
    return;
  }
  GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  int width = bitmap.bmWidth, height = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;
  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  void* pixels;
  HDC dc = CreateCompatibleDC(NULL);
  HBITMAP target = CreateDIBSection(dc, &format, DIB_RGB_COLORS, &pixels, NULL, 0);
  HGDIOBJ old = SelectObject(dc, target);
  RECT all = {0, 0, width, height};
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  DrawIconEx(dc, 0, 0, icon, width, height, 0, NULL, DI_NORMAL);
  GdiFlush();
  const DWORD* rows = (const DWORD*)pixels;
  DWORD centre = rows[(height / 2) * width + width / 2] & 0xFFFFFF;
  DWORD hash = 2166136261u;
  for (int i = 0; i < width * height; ++i) hash = (hash ^ (rows[i] & 0xFFFFFF)) * 16777619u;
  printf("%s %dx%d %06lX %08lX\n", label, width, height, centre, hash);
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    printf("usage: file_identity PATH [SIZE...]\n");
    return 2;
  }
  wchar_t path[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, argv[1], -1, path, MAX_PATH);
  PrintVersion(path);

  printf("icons %u\n", ExtractIconExW(path, -1, NULL, NULL, 0));
  PrintIcon("icon", ExtractIconW(GetModuleHandleW(NULL), path, 0));
  HMODULE file = LoadLibraryExW(path, NULL, LOAD_LIBRARY_AS_DATAFILE);
  for (int i = 2; i < argc; ++i) {
    int size = atoi(argv[i]);
    char label[32];
    wsprintfA(label, "icon-%d", size);
    PrintIcon(label, (HICON)LoadImageW(file, MAKEINTRESOURCEW(800), IMAGE_ICON, size, size, 0));
  }

  ChecksumFunction checksum =
      (ChecksumFunction)(void*)GetProcAddress(LoadLibraryA("imagehlp.dll"), "MapFileAndCheckSumA");
  DWORD header = 0, computed = 0;
  if (checksum && checksum(argv[1], &header, &computed) == 0) printf("checksum %08lX %08lX\n", header, computed);
  fflush(stdout);
  return 0;
}
