// Smallest stand-ins for functions whose owners have not landed them yet, so that the program
// links. Each goes as soon as the real one arrives.
#include "run/temporary_copy.h"

// pending: run (temporary copy; a later issue). Giving false lets the run go on from the media.
bool StartFromTemporaryCopy(int, bool) { return false; }
