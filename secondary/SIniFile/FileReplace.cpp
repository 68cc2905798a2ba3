#include "SIniFile/FileReplace.h"

#include <windows.h>

#include <platform/Paths.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The file may be written when it is absent or opens for writing; opening it
// so neither creates nor changes it.
bool MayWrite(const std::string& path) {
  std::error_code ec;
  if (fs::symlink_status(platform::HostPath(path), ec).type() == fs::file_type::not_found) return true;
  FILE* file = WinFopen(path.c_str(), "r+b");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
  FILE* file = WinFopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = std::fflush(file) == 0 && ok;
  ok = ::fsync(::fileno(file)) == 0 && ok;
  return std::fclose(file) == 0 && ok;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const std::string& bytes) {
  if (!MayWrite(path)) return false;
  const std::string temporary = path + ".tmp";
  std::error_code ec;
  if (!WriteWhole(temporary, bytes)) {
    fs::remove(platform::HostPath(temporary), ec);
    return false;
  }
  fs::rename(platform::HostPath(temporary), platform::HostPath(path), ec);
  if (ec) {
    fs::remove(platform::HostPath(temporary), ec);
    return false;
  }
  return true;
}
