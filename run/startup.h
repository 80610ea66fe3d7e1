// Taking and releasing what a run needs: the path buffers, the libraries, OLE; and the test that
// only one run per program file is active.
#pragma once
#include <stdint.h>

enum InitResult {
  InitProceed = 0,
  InitOtherRunActive = 1,  // another run of the same file was brought to the front; nothing kept
  InitOutOfMemory = 2,     // a run-wide buffer could not be had; EndRun releases the rest
};
InitResult InitRun(void* instance);

// Releases everything InitRun took, and the rich-text links of the wizard.
void EndRun();

// The instance identity value of a program path: its rolling checksum.
uint32_t InstanceIdentity(const char* path);

// Asks the first window of the background class for its identity value; when it equals
// identity, brings that window (and its last active popup) to the front and gives true.
bool BringOtherRunToFront(uint32_t identity);
