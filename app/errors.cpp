#include "errors.h"

#include <utility>

#include "browser_process.h"
#include "error_text.h"
#include "text_format.h"

namespace launcher {

// One layout serves all kinds, and members a kind does not use stay empty or zero. The factories
// below fill it by position, so reordering members means changing each of them.
struct Error::Data {
    ErrorKind kind;
    std::string name;
    std::string path;
    Error cause;
    std::uint32_t code = 0;
    ProcessState state;
};

// The factories all come through here; the record is constant from this point, so copies can share
// it.
Error makeError(Error::Data data) {
    return Error(std::make_shared<const Error::Data>(std::move(data)));
}

// These accessors read the record without checking that there is one, so test the error as a bool
// before calling them. Asking for a member the kind does not use gives an empty or zero value.
ErrorKind Error::kind() const { return data_->kind; }
const std::string& Error::name() const { return data_->name; }
const std::string& Error::path() const { return data_->path; }
const Error& Error::cause() const { return data_->cause; }
std::uint32_t Error::code() const { return data_->code; }
const ProcessState& Error::processState() const { return data_->state; }

bool operator==(const Error& a, const Error& b) {
    // Also covers two empty errors, whose pointers are both null.
    if (a.data_ == b.data_) return true;
    // Testing a and b first keeps kind() from reading a missing record. Two message errors with
    // the same text but separate records are unequal.
    return a && b && a.kind() == ErrorKind::windowsCode && b.kind() == ErrorKind::windowsCode &&
           a.code() == b.code();
}

std::string Error::text(System& system) const {
    const Data& d = *data_;
    switch (d.kind) {
        case ErrorKind::message:
            return d.name;
        case ErrorKind::path:
            return d.name + " " + d.path + ": " + d.cause.text(system);
        case ErrorKind::systemCall:
            return d.name + ": " + d.cause.text(system);
        case ErrorKind::windowsCode:
            return windowsErrorText(d.code, system);
        case ErrorKind::startFailure:
            return "exec: " + quotedForm(d.name) + ": " + d.cause.text(system);
        case ErrorKind::exitStatus:
            return "exit status " + unsignedDecimal(d.code);
    }
    return {};
}

Error messageError(std::string text) {
    return makeError({ErrorKind::message, std::move(text), {}, {}, 0, {}});
}

// The operand is flattened to text at once, so the result is a plain message: its code and cause
// can no longer be asked for.
Error messageErrorFromTemplate(std::string_view templ, const Error& operand, System& system) {
    return messageError(fillTemplate(templ, operand.text(system)));
}

Error pathError(std::string operation, std::string path, Error cause) {
    return makeError(
        {ErrorKind::path, std::move(operation), std::move(path), std::move(cause), 0, {}});
}

Error systemCallError(std::string call, Error cause) {
    return makeError({ErrorKind::systemCall, std::move(call), {}, std::move(cause), 0, {}});
}

Error windowsError(std::uint32_t code) {
    return makeError({ErrorKind::windowsCode, {}, {}, {}, code, {}});
}

Error lastErrorCause(std::uint32_t lastError) {
    // Without this a failed call that left 0 behind would be reported with the system's text for
    // code 0, which describes success.
    return windowsError(lastError == 0 ? kInvalidArgumentCode : lastError);
}

Error startFailureError(std::string name, Error cause) {
    return makeError({ErrorKind::startFailure, std::move(name), {}, std::move(cause), 0, {}});
}

Error exitStatusError(const ProcessState& state) {
    const std::uint32_t code = state.exitCode;
    return makeError({ErrorKind::exitStatus, {}, {}, {}, code, state});
}

const Error& fileDoesNotExistError() {
    // A single static record makes copies of this error equal to each other; a new message with
    // the same words would not be.
    static const Error error = messageError("file does not exist");
    return error;
}

const Error& permissionDeniedError() {
    static const Error error = messageError("permission denied");
    return error;
}

}  // namespace launcher
