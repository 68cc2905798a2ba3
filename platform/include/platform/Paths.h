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
// that holds "?" or "*": Windows refuses such a name (ERROR_INVALID_NAME) in
// every path but a search pattern, which never comes here.
std::optional<std::filesystem::path> HostPath(const std::string& windowsPath);

// A host path as the Windows path a program sees: under drive_c as C:,
// anything else as Z:.
std::string WindowsPath(const std::filesystem::path& hostPath);

// A name with its letters folded as Windows compares names ignoring case:
// every small letter of code page 1251 becomes its capital.
std::string FoldName(std::string_view ansi);

// Conversion between the ANSI code page 1251 and UTF-8 (host names).
std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);

}  // namespace platform
