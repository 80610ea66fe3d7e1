#include "package/screen_size.h"
#include "state/run_state.h"

void ReadScreenSize(int* width, int* height) {
  *width = g_run.screenWidth;
  *height = g_run.screenHeight;
}
