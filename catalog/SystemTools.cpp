#include "SystemTools.h"

#include "SIniFile/FileReplace.h"
#include "XFunc/XFunc.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

bool RunSystemTool(const char* file, const char* parameters) {
  const HINSTANCE code = ShellExecuteA(nullptr, nullptr, file, parameters, nullptr, SW_RESTORE);
  return static_cast<intptr_t>(reinterpret_cast<uintptr_t>(code)) > 32;
}

// The whole file's bytes; false when it cannot be opened or not all of it
// could be read. The length is a 32-bit count, so a file of 4 GiB or more
// reads as its remainder: a byte past that length refuses it.
bool ReadWhole(const std::string& path, std::string& bytes) {
  FILE* file = WinFopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  const uint32_t length = GetFileLength(file);
  bytes.assign(length, '\0');
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  const bool whole = got == bytes.size() && std::fgetc(file) == EOF && !std::ferror(file);
  std::fclose(file);
  return whole;
}

template <typename Unit>
Unit FoldLetter(Unit c) {
  return c >= Unit('a') && c <= Unit('z') ? Unit(c - 'a' + 'A') : c;
}

// Removes "HIDE" in any letter case, also where a removal joins the letters
// around it into a new one. One pass with the kept text as a stack gives what
// removing the first match and searching again from the start gives: the word
// cannot overlap itself, so the order of removals does not matter.
template <typename Text>
Text WithoutHide(const Text& text) {
  Text kept;
  Text folded;
  kept.reserve(text.size());
  folded.reserve(text.size());
  for (auto unit : text) {
    kept.push_back(unit);
    folded.push_back(FoldLetter(unit));
    const size_t n = folded.size();
    if (n >= 4 && folded[n - 4] == 'H' && folded[n - 3] == 'I' && folded[n - 2] == 'D' &&
        folded[n - 1] == 'E') {
      kept.resize(n - 4);
      folded.resize(n - 4);
    }
  }
  return kept;
}

}  // namespace

bool RunSfcScan() { return RunSystemTool("sfc", "/scannow"); }
bool RunMsconfig() { return RunSystemTool("msconfig.exe", nullptr); }
bool RunDefragmenter() { return RunSystemTool("dfrg.msc", nullptr); }
bool RunDiskManagement() { return RunSystemTool("diskmgmt.msc", nullptr); }
bool RunDxDiag() { return RunSystemTool("dxdiag", nullptr); }
bool RunLocalUsers() { return RunSystemTool("lusrmgr.msc", nullptr); }
bool RunNtBackup() { return RunSystemTool("ntbackup.exe", nullptr); }
bool RunRegistryEditor() { return RunSystemTool("regedit.exe", nullptr); }
bool RunWindowsUpdate() { return RunSystemTool("wupdmgr.exe", nullptr); }
bool RunServices() { return RunSystemTool("services.msc", nullptr); }
bool RunGroupPolicy() { return RunSystemTool("gpedit.msc", nullptr); }
bool RunDeviceManager() { return RunSystemTool("devmgmt.msc", nullptr); }

bool ShowHiddenComponents() {
  try {
    char windows[256];
    const UINT length = GetWindowsDirectoryA(windows, sizeof windows);
    if (length == 0 || length >= sizeof windows) return false;
    const std::string path = std::string(windows) + "\\inf\\sysoc.inf";
    const bool wide = IsUnicodeFile(path);
    std::string bytes;
    if (!ReadWhole(path, bytes)) return false;
    // Read and written back as the whole-file functions would, but through a
    // checked read and a replacement that leaves the list whole on failure.
    const std::string unhidden = wide ? WideFileBytes(WithoutHide(WideFromFileBytes(bytes)))
                                      : TextModeBytes(WithoutHide(TextFromFileBytes(bytes)));
    return ReplaceFileContents(path, unhidden);
  } catch (...) {
    return false;
  }
}
