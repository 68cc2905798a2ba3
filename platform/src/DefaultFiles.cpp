#include "DefaultFiles.h"

namespace platform {

bool WriteDefaultWindowsFiles(const std::filesystem::path&) { return true; }

}  // namespace platform
