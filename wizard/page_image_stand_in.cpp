// A plain stand-in for the page-image painter while it is built elsewhere: the image unframed,
// the separator etched. Removed when the real one arrives.
#include "wizard/page_image.h"

void DrawPageImage(HDC dc, const BITMAPINFO* bitmap, const RECT* image, const RECT* separator, COLORREF, bool) {
  if (bitmap && image) {
    const BITMAPINFOHEADER& info = bitmap->bmiHeader;
    DWORD colours = info.biClrUsed ? info.biClrUsed : info.biBitCount <= 8 ? 1u << info.biBitCount : 0;
    const BYTE* pixels = (const BYTE*)bitmap + info.biSize + colours * sizeof(RGBQUAD);
    StretchDIBits(dc, image->left, image->top, info.biWidth, info.biHeight, 0, 0, info.biWidth, info.biHeight,
                  pixels, bitmap, DIB_RGB_COLORS, SRCCOPY);
  }
  if (separator) DrawEdge(dc, (RECT*)separator, EDGE_ETCHED, BF_RECT);
}
