#include "SIniFile/FileReplace.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace {

// Names taken by someone else are passed over this many times.
constexpr int kNameAttempts = 16;
constexpr int kRandomWords = 2;

// The file may be written when it is absent or opens for writing; opening it
// so neither creates nor changes it.
bool MayWrite(const std::string& path) {
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  FILE* file = WinFopen(path.c_str(), "r+b");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// path, a dot and 64 random bits in hex, then ".tmp".
std::string TemporaryName(const std::string& path) {
  std::random_device source;
  std::string name = path + ".";
  char word[9];
  for (int i = 0; i < kRandomWords; ++i) {
    std::snprintf(word, sizeof word, "%08x", static_cast<unsigned>(source()));
    name += word;
  }
  return name + ".tmp";
}

enum class Outcome { Written, NameTaken, Failed };

// Creates the file and writes bytes to it; whatever already has the name is
// left alone. A file it created but could not fill is removed again.
Outcome WriteNewFile(const std::string& path, const std::string& bytes) {
  FILE* file = WinFopen(path.c_str(), "wbx");
  if (file == nullptr) return errno == EEXIST ? Outcome::NameTaken : Outcome::Failed;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) == 0 && written) return Outcome::Written;
  DeleteFileA(path.c_str());
  return Outcome::Failed;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const std::string& bytes) {
  if (!MayWrite(path)) return false;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temporary = TemporaryName(path);
    switch (WriteNewFile(temporary, bytes)) {
      case Outcome::NameTaken: continue;
      case Outcome::Failed: return false;
      case Outcome::Written:
        if (MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
          return true;
        DeleteFileA(temporary.c_str());
        return false;
    }
  }
  return false;
}
