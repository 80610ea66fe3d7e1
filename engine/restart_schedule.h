// Replacing or deleting a file at the next start of Windows.
#pragma once

// Schedules target to be replaced by source at the next restart; a null source schedules the
// deletion of target. True when the operation was recorded.
bool ScheduleReplaceAtRestart(const char* target, const char* source);
