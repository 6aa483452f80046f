#pragma once
// The browser's one command line, written so that the Windows argument splitting gives the
// elements back unchanged.

#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// One element as it stands in the command line. Only a blank or a tab makes an element need
// quotes; a double quote gets a backslash, and a run of backslashes is doubled only where a
// double quote follows it (one from the element, or the closing one).
//
//   element                                    written as
//   (empty)                                    ""
//   D:\Tools\chrome\chrome.exe                 D:\Tools\chrome\chrome.exe
//   D:\Tools\                                  D:\Tools\ (one backslash, no quotes)
//   D:\Program Files\Tools\chrome\chrome.exe   "D:\Program Files\Tools\chrome\chrome.exe"
//   D:\My Files\                               "D:\My Files\\"
//   a"b                                        a\"b
//   a\"b                                       a\\\"b
//   x "y"                                      "x \"y\""
//   a b\\                                      "a b\\\\"
//   <tab>                                      "<tab>"
//   a<line feed>b                              a<line feed>b
//
// Text is UTF-8; every character that matters here is ASCII, so bytes are looked at alone.
std::string quoteArgument(std::string_view element);

// The elements, each quoted, joined by single blanks. The first is the program path.
std::string buildCommandLine(const std::vector<std::string>& elements);

}  // namespace launcher
