/*
 * Folder work over the Win32 file calls. Remove sends a folder to RemoveFolder and anything else
 * to RemoveFile, and RemoveFolder walks a folder with FindFirstFileA and recurses into its
 * sub-folders. CreatePath makes each folder of a path in turn, and List gathers entries
 * depth-first into the caller's vector. Failures come back as false, except in List, where the
 * error log's failure to open is thrown on as the integer 10.
 */
#include "OFileSystem/OFileSystem.h"

#include "ErrorLog/ErrorLog.h"
#include "XFunc/XFunc.h"

#include <cstring>

namespace {

std::string WithBackslash(const std::string& path) {
  return !path.empty() && path.back() == '\\' ? path : path + "\\";
}

bool IsDotEntry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// INVALID_FILE_ATTRIBUTES has every bit set, so it is ruled out first; otherwise a missing path
// would count as a link.
bool IsLink(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A link goes as a link, what it leads to stays.
bool RemoveLink(const std::string& path, DWORD attributes) {
  // The attributes pick the call that removes the entry itself: RemoveDirectoryA for a folder
  // link, DeleteFileA for a file link.
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? RemoveDirectoryA(path.c_str()) != FALSE
                                                       : DeleteFileA(path.c_str()) != FALSE;
}

}  // namespace

bool OFileSystem::IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool OFileSystem::RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != FALSE; }

bool OFileSystem::RemoveFolder(const std::string& folder) {
  std::string self = folder;
  while (!self.empty() && self.back() == '\\') self.pop_back();
  const DWORD own = GetFileAttributesA(self.c_str());
  if (IsLink(own)) return RemoveLink(self, own);
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((folder + "*.*").c_str(), &data);
  // A folder that cannot be searched is still tried for removal, which succeeds only for an empty
  // folder.
  if (search == INVALID_HANDLE_VALUE) return RemoveDirectoryA(folder.c_str()) != FALSE;
  do {
    if (IsDotEntry(data.cFileName)) continue;
    const std::string p = folder + data.cFileName;
    // A link inside goes by itself: a link to a folder in RemoveFolder, any
    // other as DeleteFileA removes it.
    const bool removed = IsDirectory(p) ? RemoveFolder(p + "\\") : DeleteFileA(p.c_str()) != FALSE;
    if (!removed) {
      FindClose(search);
      return false;
    }
  } while (FindNextFileA(search, &data));
  FindClose(search);
  return RemoveDirectoryA(folder.c_str()) != FALSE;
}

bool OFileSystem::Remove(const std::string& path) {
  try {
    // RemoveFolder needs the trailing backslash, since it appends "*.*" and entry names straight
    // to the folder.
    if (IsDirectory(path)) return RemoveFolder(WithBackslash(path));
    return RemoveFile(path);
  } catch (...) {
    return false;
  }
}

bool OFileSystem::CreatePath(const std::string& path, LPSECURITY_ATTRIBUTES attributes) {
  std::vector<std::string> components;
  std::string component;
  // The added backslash ends the last component, and doubled backslashes give no empty component.
  for (const char c : path + "\\") {
    if (c != '\\') {
      component += c;
    } else if (!component.empty()) {
      components.push_back(component);
      component.clear();
    }
  }
  if (components.empty()) return true;
  // The first component is the drive, which is never created.
  std::string p = components[0] + "\\";
  for (size_t i = 1; i < components.size(); ++i) {
    p += components[i] + "\\";
    CreateDirectoryA(p.c_str(), attributes);
  }
  return true;
}

void OFileSystem::List(const std::string& folder, std::vector<ifile>& out, bool noRecurse, uint8_t kind,
                       const char* extension) {
  const std::string f = WithBackslash(folder);
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((f + "*.*").c_str(), &data);
  // Nothing is appended for this folder; if the log cannot be opened, AppendErrorLog throws 10,
  // and that leaves List.
  if (search == INVALID_HANDLE_VALUE) {
    AppendErrorLog(ProgramFolder + "errorlog.txt", "secondary\\OFileSystem\\OFileSystem", 990,
                   f + "*.*" + ": Не иннициализирован");
    return;
  }
  do {
    if (IsDotEntry(data.cFileName)) continue;
    const std::string name = data.cFileName;
    const std::string p = f + name;
    if (IsDirectory(p)) {
      // A folder is appended before its own entries, so each folder precedes its contents in out.
      if (kind == 2 || kind == 3) out.push_back({name, f, true});
      if (!noRecurse) {
        // The error log's failure in a sub-folder passes on; the search ends first.
        try {
          List(p + "\\", out, noRecurse, kind, extension);
        } catch (...) {
          FindClose(search);
          throw;
        }
      }
    } else if (kind == 1 || kind == 3) {
      if (extension == nullptr) {
        out.push_back({name, f, false});
      } else {
        // Only the text after the last dot is compared: a.tar.gz matches gz but not tar.gz, and a
        // name without a dot never matches.
        const int dot = FindLastSubstring(name.c_str(), ".", -1);
        if (dot >= 0 && name.compare(static_cast<size_t>(dot) + 1, std::string::npos, extension) == 0)
          out.push_back({name, f, false});
      }
    }
  } while (FindNextFileA(search, &data));
  FindClose(search);
}
