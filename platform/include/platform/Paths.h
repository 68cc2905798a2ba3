// Windows paths of the emulated machine and their host counterparts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A Windows path (code page 1251; backslashes or slashes separate) as a host
// path: C: is the machine's drive_c, Z: the host's root, a relative path
// starts at the current folder. A component that does not exist with the
// given letters is matched ignoring case, as Windows does. Nothing for a path
// whose names hold a character that Windows forbids in names (: * ? " < > |,
// the drive's colon aside), which Windows refuses (ERROR_INVALID_NAME) in
// every path but a search pattern, which never comes here; nothing either
// for a relative path when the current folder has no Windows path.
std::optional<std::filesystem::path> HostPath(const std::string& windowsPath);

// A host path as the Windows path a program sees: under drive_c as C:,
// anything else as Z:. Nothing when a name below the drive has no Windows
// name (WindowsName) or holds a character that code page 1251 lacks.
std::optional<std::string> WindowsPath(const std::filesystem::path& hostPath);

// A host name (UTF-8) as a Windows name in code page 1251, in which every
// character that the code page lacks is "?". Nothing for a name that holds
// a character Windows forbids in names (\ : * ? " < > |): Windows would
// take it for another name or for none.
std::optional<std::string> WindowsName(const std::string& hostName);

// A name with its letters folded as Windows compares names ignoring case:
// every small letter of code page 1251 becomes its capital.
std::string FoldName(std::string_view ansi);

// Conversion between the ANSI code page 1251 and UTF-8 (host names).
std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);

}  // namespace platform
