#pragma once
// The fatal end: "panic: <text>", a blank line, a dump of the calls in progress, status 2.

#include <string>
#include <string_view>

#include "errors.h"

namespace launcher {

class System;

[[noreturn]] void fatalEnd(System& system, const Error& err);

// One piece of the report on the standard error handle, whatever that handle is; the
// outcome is not looked at.
void writeFatalPiece(System& system, std::string_view piece);

// The calls in progress, innermost first, one line per return address.
std::string callDump(System& system);

}  // namespace launcher
