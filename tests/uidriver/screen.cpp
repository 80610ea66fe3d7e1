// What the screen shows: screenshots as 24-bit BMP files and single pixels.
#include <stdio.h>

#include "tests/uidriver/driver.h"

namespace {

// A COLORREF keeps red in its lowest byte, so printing it as one hex number would give the
// channels in reverse. Taken apart, the value 0x00C08020 comes out as "2080C0".
std::string ColourText(COLORREF colour) {
  char text[16];
  snprintf(text, sizeof text, "%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return text;
}

// Rows bottom-up, each padded to four bytes, as every BMP reader expects.
bool WriteBmp(const std::string& path, const BITMAPINFOHEADER& header, const void* bits, DWORD bitsSize) {
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;  // "BM"
  // The pixels follow the two headers directly, 14 + 40 = 54 bytes in, because a 24-bit image has
  // no colour table between them.
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + bitsSize;
  HANDLE out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0, total = 0;
  // The chain stops at the first write that fails or writes nothing. The sum in total is then held
  // against bfSize, so a write that reports success but stores fewer bytes still counts as a
  // failure.
  bool ok = WriteFile(out, &file, sizeof file, &written, NULL) && (total += written) &&
            WriteFile(out, &header, sizeof header, &written, NULL) && (total += written) &&
            WriteFile(out, bits, bitsSize, &written, NULL) && (total += written);
  CloseHandle(out);
  return ok && total == file.bfSize;
}

}  // namespace

Reply Screenshot(const Args& args) {
  if (args.size() != 1 && args.size() != 2) return Error("usage: screenshot FILE.bmp [WINDOW]");
  // The primary screen, with its corner at 0,0. It is the whole picture when no window is given
  // and the clipping bound when one is.
  RECT rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (args.size() == 2) {
    HWND window;
    Reply reply;
    RECT windowRect, screen = rect;
    if (!ParseWindow(args[1], &window, &reply)) return reply;
    // What the screen shows of the window, overlapping windows included.
    GetWindowRect(window, &windowRect);
    // Only the part on the screen is copied: a window from 1800 to 2100 on a screen 1920 wide
    // leaves 1800 to 1920, a width of 120. An empty intersection returns zero.
    if (!IntersectRect(&rect, &windowRect, &screen)) return Error(Describe(window) + " is off the screen");
  }
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A positive height makes the bitmap bottom-up, the row order WriteBmp puts in the file
  // unchanged.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  // Rounds the row up to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) with the
  // low two bits cleared is 16.
  DWORD stride = ((DWORD)width * 3 + 3) & ~3u;
  info.bmiHeader.biSizeImage = stride * (DWORD)height;

  HDC screenDc = GetDC(NULL);
  void* bits = nullptr;
  // The section's pixel memory belongs to the bitmap, so bits is valid only until DeleteObject
  // below.
  HBITMAP bitmap = CreateDIBSection(screenDc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  HDC memoryDc = CreateCompatibleDC(screenDc);
  HGDIOBJ old = bitmap ? SelectObject(memoryDc, bitmap) : NULL;
  // CAPTUREBLT takes in layered windows too, which a plain SRCCOPY may leave out.
  bool copied = bitmap && BitBlt(memoryDc, 0, 0, width, height, screenDc, rect.left, rect.top, SRCCOPY | CAPTUREBLT);
  // GDI may batch its drawing. The flush makes sure the copy has reached the memory before
  // WriteBmp reads it directly.
  GdiFlush();
  bool written = copied && WriteBmp(args[0], info.bmiHeader, bits, info.bmiHeader.biSizeImage);
  // A bitmap cannot be deleted while a device context holds it, so the old one goes back in first.
  if (old) SelectObject(memoryDc, old);
  DeleteDC(memoryDc);
  if (bitmap) DeleteObject(bitmap);
  ReleaseDC(NULL, screenDc);
  if (!copied) return Error("cannot copy the screen (" + std::to_string(width) + "x" + std::to_string(height) + ")");
  if (!written) return Error("cannot write " + Escape(args[0]) + " (error " + std::to_string(GetLastError()) + ")");
  // The reply gives the corner after clipping, so a caller can turn a screen position into one in
  // the picture by subtracting it.
  return Ok(std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(width) + " " +
            std::to_string(height));
}

Reply ReadPixel(const Args& args) {
  long x, y;
  if (args.size() != 2 || !ParseNumber(args[0], &x) || !ParseNumber(args[1], &y))
    return Error("usage: pixel SCREEN_X SCREEN_Y");
  HDC screenDc = GetDC(NULL);
  COLORREF colour = GetPixel(screenDc, (int)x, (int)y);
  ReleaseDC(NULL, screenDc);
  // CLR_INVALID has all bits set, while an RGB colour has a zero top byte, so no real pixel is
  // mistaken for it.
  if (colour == CLR_INVALID) return Error("no pixel at " + args[0] + "," + args[1] + " of the screen");
  return Ok(ColourText(colour));
}

Reply ReadScreen(const Args& args) {
  if (!args.empty()) return Error("usage: screen");
  HDC screenDc = GetDC(NULL);
  // The depth is the product of both values, since a display may spread a pixel's bits over
  // several planes.
  int bits = GetDeviceCaps(screenDc, BITSPIXEL) * GetDeviceCaps(screenDc, PLANES);
  bool palette = (GetDeviceCaps(screenDc, RASTERCAPS) & RC_PALETTE) != 0;
  ReleaseDC(NULL, screenDc);
  return Ok(std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " " + std::to_string(GetSystemMetrics(SM_CYSCREEN)) + " " +
            std::to_string(bits) + (palette ? " palette" : ""));
}
