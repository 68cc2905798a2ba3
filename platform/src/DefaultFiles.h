// The files a new machine's Windows folder starts with.
#pragma once

#include <filesystem>

namespace platform {

// Writes what is missing of the default Windows files; false on a write error.
bool WriteDefaultWindowsFiles(const std::filesystem::path& windowsFolder);

}  // namespace platform
