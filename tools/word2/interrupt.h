// Ctrl-C and SIGTERM: the first one only raises a flag, which the progress
// callback answers at the library's next poll, so every document stops with
// the cancelled result and the tool removes what it had half made. A second
// signal has its default effect (the handler resets itself).
#ifndef WORD2_TOOL_INTERRUPT_H
#define WORD2_TOOL_INTERRUPT_H

namespace word2tool {

void InstallInterruptHandlers();
bool InterruptRequested();
// The signal received first, or 0.
int InterruptSignal();

}  // namespace word2tool

#endif
