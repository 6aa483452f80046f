// Process entry: one start of the launcher, with the real system.

#include "launcher.h"
#include "win32_runtime.h"
#include "win32_system.h"

int main() {
    launcher::installRuntimeGuards();
    launcher::Win32System system;
    launcher::runProcess(system);
}
