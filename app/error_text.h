#pragma once
// The texts that error values are written with: a Windows error code's message, the quoted
// form of a name, and a template filled with one operand.

#include <cstdint>
#include <string>
#include <string_view>

namespace launcher {

class System;

// The launcher's own text for a code of the application range (0x20000000 to 0x20000082);
// the system's message, US English first, for any other; "winapi error #<code>" when the
// system has none.
std::string windowsErrorText(std::uint32_t code, System& system);

// The name between double quotes, with what a reader could not see or could mistake escaped.
std::string quotedForm(std::string_view name);

// `templ` holds one "%s", replaced by `operand` and nothing else.
std::string fillTemplate(std::string_view templ, std::string_view operand);

}  // namespace launcher
