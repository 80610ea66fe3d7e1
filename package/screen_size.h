// The screen size at this moment, in pixels. Win32 asks the system; the host build answers with
// g_run.screenWidth and g_run.screenHeight, so that the background choice can be tested there.
#pragma once

void ReadScreenSize(int* width, int* height);
