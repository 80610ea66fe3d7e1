#include "wizard/background_paint.h"
#include "wizard/packed_bitmap.h"
#include "wizard/scaled_bitmap.h"

static void TileImage(HDC dc, const BITMAPINFO* bitmap, const RECT* client) {
  int width = bitmap->bmiHeader.biWidth, height = bitmap->bmiHeader.biHeight;
  // The loader admits only positive sizes; the test keeps a damaged one from looping for ever.
  if (width <= 0 || height <= 0) return;
  int clientWidth = client->right - client->left, clientHeight = client->bottom - client->top;
  for (int y = 0; y < clientHeight; y += height)
    for (int x = 0; x < clientWidth; x += width) CopyPackedBitmap(dc, bitmap, x, y, width, height);
}

// Unscaled at the top-left corner unless a placement bit says otherwise; the right and bottom
// edges win over centring. A bitmap larger than the client is cut by its edges.
static void PlaceImage(HDC dc, const BITMAPINFO* bitmap, const RECT* client, uint32_t flags) {
  int width = bitmap->bmiHeader.biWidth, height = bitmap->bmiHeader.biHeight;
  int x = client->left, y = client->top;
  if (flags & LayoutFlags::CentreImageX) x = (client->right - width - client->left) / 2;
  if (flags & LayoutFlags::RightImage) x = client->right - width;
  if (flags & LayoutFlags::CentreImageY) y = (client->bottom - client->top - height) / 2;
  if (flags & LayoutFlags::BottomImage) y = client->bottom - height;
  CopyPackedBitmap(dc, bitmap, x, y, width, height);
}

void DrawBackgroundImage(HDC dc, const BITMAPINFO* bitmap, const RECT* client, uint32_t flags) {
  if (flags & LayoutFlags::TileImage)
    TileImage(dc, bitmap, client);
  else if (flags & LayoutFlags::StretchImage)
    StretchPackedBitmap(dc, bitmap, client->left, client->top, client->right - client->left,
                        client->bottom - client->top);
  else
    PlaceImage(dc, bitmap, client, flags);
}
