#include "error_log.h"

#include "local_time.h"
#include "system.h"
#include "utf.h"
#include "windows_constants.h"
#include "windows_path.h"

namespace launcher {

void logError(System& system, const std::string& basePath, const Error& err) {
    const std::string logPath = basePath + "\\debug.log";
    const auto systemPath = toSystemForm(longForm(logPath));
    if (!systemPath) return;
    // Append-only write access puts every write at the end, even with another writer.
    std::uint32_t lastError = 0;
    const Handle file =
        system.createFile(systemPath->c_str(), win::kGenericRead | win::kFileAppendData,
                          win::kFileShareRead | win::kFileShareWrite, win::kOpenAlways,
                          win::kFileAttributeNormal, lastError);
    if (file == kInvalidHandle) return;

    const std::uint64_t now = system.getSystemTimeAsFileTime();
    const TimeZoneSetting& timeZone = system.timeZoneSetting();
    const std::string line = formatLogHeader(localTimeFromUtc(now, timeZone.id, timeZone.info)) +
                             err.text(system) + "\n";

    // One write, so that a line never interleaves with another writer's.
    std::uint32_t written = 0;
    system.writeFile(file, line.data(), static_cast<std::uint32_t>(line.size()), written);
    system.closeHandle(file, lastError);
}

}  // namespace launcher
