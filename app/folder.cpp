#include "folder.h"

#include <algorithm>
#include <vector>

#include "system.h"
#include "utf.h"

namespace launcher {

namespace {

constexpr std::uint32_t kModuleFileNameStep = 1024;

}  // namespace

Error getExecutablePath(System& system, std::string& path) {
    path.clear();
    // The buffer grows by 1024 units until the answer is shorter than it: a path of 1500 units
    // fills the first buffer and fits the second, of 2048.
    for (std::uint32_t size = kModuleFileNameStep;; size += kModuleFileNameStep) {
        std::vector<char16_t> buffer(size, u'\0');
        std::uint32_t lastError = 0;
        const std::uint32_t count = system.getModuleFileName(buffer.data(), size, lastError);
        if (count == 0) return lastErrorCause(lastError);
        // An answer that fills the buffer may have been cut off.
        if (count >= size) continue;
        const auto end = std::find(buffer.begin(), buffer.end(), u'\0');
        path = utf16ToUtf8(std::u16string_view(buffer.data(), end - buffer.begin()));
        return {};
    }
}

}  // namespace launcher
