#pragma once
// Sole ownership of one kernel handle, so that every early return closes what was made.

#include <utility>

#include "system.h"

namespace launcher {

// Holds a handle from a call that succeeded, or none (INVALID_HANDLE_VALUE, which is also
// what a failed open returns). The result of the close is dropped: nothing the launcher
// closes this way can change the outcome once it is no longer needed.
class OwnedHandle {
public:
    OwnedHandle() = default;
    OwnedHandle(System& system, Handle handle) : system_(&system), handle_(handle) {}
    ~OwnedHandle() { close(); }

    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    OwnedHandle(OwnedHandle&& other) noexcept
        : system_(other.system_), handle_(std::exchange(other.handle_, kInvalidHandle)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            close();
            system_ = other.system_;
            handle_ = std::exchange(other.handle_, kInvalidHandle);
        }
        return *this;
    }

    Handle get() const { return handle_; }
    bool owns() const { return handle_ != kInvalidHandle; }

    void close() {
        if (!owns()) return;
        std::uint32_t ignored = 0;
        system_->closeHandle(std::exchange(handle_, kInvalidHandle), ignored);
    }

private:
    System* system_ = nullptr;
    Handle handle_ = kInvalidHandle;
};

}  // namespace launcher
