// Smallest stand-ins for functions whose owners have not landed them yet, so that the program
// links. Each goes as soon as the real one arrives.
#include "engine/restart_schedule.h"
#include "run/quiet_mode.h"
#include "run/temporary_copy.h"
#include "shell/actions.h"

// pending: shell
void RunActions(uint32_t, int, int) {}
// pending: engine
void RunQuietInstall() {}
// pending: engine
bool ScheduleReplaceAtRestart(const char*, const char*) { return false; }
// pending: run (temporary copy; a later issue). Giving false lets the run go on from the media.
bool StartFromTemporaryCopy(int, bool) { return false; }
