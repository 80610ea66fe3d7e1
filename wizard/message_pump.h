// The wizard's message pump: handles every pending window message, offering each to the
// wizard's dialogs first.
#pragma once

// wait: block until at least one message has arrived. Returns when the queue is empty.
void PumpMessages(bool wait);

// Handles every message until the quit message, which the background window posts when it is
// destroyed.
void DispatchUntilQuit();
