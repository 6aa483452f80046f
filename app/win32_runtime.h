#pragma once
// The runtime's own failures (memory exhausted, a library error, a fault, an abort, a console
// interrupt) end the process with status 2 and never with a dialog.

namespace launcher {

void installRuntimeGuards();

}  // namespace launcher
