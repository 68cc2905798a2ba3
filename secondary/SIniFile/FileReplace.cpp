#include "SIniFile/FileReplace.h"

#include <windows.h>

#include <cstdio>

namespace {

// The file may be written when it is absent or opens for writing; opening it
// so neither creates nor changes it.
bool MayWrite(const std::string& path) {
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  FILE* file = WinFopen(path.c_str(), "r+b");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
  FILE* file = WinFopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const std::string& bytes) {
  if (!MayWrite(path)) return false;
  const std::string temporary = path + ".tmp";
  if (WriteWhole(temporary, bytes) &&
      MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  DeleteFileA(temporary.c_str());
  return false;
}
