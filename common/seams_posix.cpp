// Host builds have no one to ask: every question takes its default button.
#include "common/seams.h"

static int DefaultAnswer(void*, const char*, const char*, unsigned type) { return DefaultButtonOf(type); }
static long NoDialog(int, void*, void*) { return 2; }
static bool NoRestart(bool) { return false; }

static const Seams StartState = {DefaultAnswer, NoDialog, NoRestart};

Seams g_seams = StartState;
