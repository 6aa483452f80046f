#pragma once
// Error values: every failure travels as one immutable value whose one operation is its text.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace launcher {

class System;
struct ProcessState;

enum class ErrorKind { message, path, systemCall, windowsCode, startFailure, exitStatus };

// A reference to an immutable error, or none (success).
class Error {
public:
    Error() = default;

    explicit operator bool() const { return data_ != nullptr; }
    ErrorKind kind() const;
    // The stored text of a message error, the operation of a path error, the call of a
    // system-call error, the name of a start-failure error.
    const std::string& name() const;
    const std::string& path() const;
    // Present for path, system-call and start-failure errors.
    const Error& cause() const;
    // The code of a Windows error code, the exit code of an exit-status error.
    std::uint32_t code() const;
    const ProcessState& processState() const;

    // UTF-8 text. Only a Windows error code needs the system, for its message.
    std::string text(System& system) const;

    // Windows error codes are equal when their codes are; any other error only to itself.
    friend bool operator==(const Error& a, const Error& b);
    friend bool operator!=(const Error& a, const Error& b) { return !(a == b); }

private:
    struct Data;
    explicit Error(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    std::shared_ptr<const Data> data_;

    friend Error makeError(Data data);
};

// The code a failed call carries when it left no last-error value.
inline constexpr std::uint32_t kInvalidArgumentCode = 0x20000027;

Error messageError(std::string text);
// `templ` holds one "%s", filled with the operand's text as it is now.
Error messageErrorFromTemplate(std::string_view templ, const Error& operand, System& system);
Error pathError(std::string operation, std::string path, Error cause);
Error systemCallError(std::string call, Error cause);
Error windowsError(std::uint32_t code);
// The cause of a failed call: its last-error value, or the invalid-argument code for 0.
Error lastErrorCause(std::uint32_t lastError);
Error startFailureError(std::string name, Error cause);
Error exitStatusError(const ProcessState& state);

// The two shared messages, made once.
const Error& fileDoesNotExistError();
const Error& permissionDeniedError();

}  // namespace launcher
