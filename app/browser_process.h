#pragma once
// The browser process as the launcher knows it: its record, made by a successful start, and
// its state, filled by a completed wait.

#include <cstdint>

#include "system.h"

namespace launcher {

// Its handle is closed once, by the wait's release, which leaves kInvalidHandle in its place.
struct ProcessRecord {
    std::uint32_t processId = 0;
    Handle process = kInvalidHandle;
};

// What a completed wait learned about the ended browser.
struct ProcessState {
    std::uint32_t processId = 0;
    std::uint32_t exitCode = 0;
    ProcessTimes times;
};

}  // namespace launcher
