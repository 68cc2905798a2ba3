// Folder operations: list a folder, remove a file or a folder tree, create
// every folder of a path. Paths are Windows paths with backslashes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class OFileSystem {
 public:
  // One entry found by List.
  struct ifile {
    std::string Name;    // the entry's own name
    std::string Folder;  // the folder listed, with its trailing backslash
    bool IsDirectory;
  };

  // False also for a path that does not exist.
  bool IsDirectory(const std::string& path);
  bool RemoveFile(const std::string& path);
  // folder ends with a backslash. Deletes as far as it goes; false at the
  // first entry that cannot be deleted. Never follows a link: a link, the
  // folder itself or one inside it, is removed as a link and what it leads
  // to stays.
  bool RemoveFolder(const std::string& folder);
  // A file, or a folder with everything in it; a link as a link.
  bool Remove(const std::string& path);
  // Creates each folder of the path below its drive; folders that exist, or
  // cannot be made, are passed over.
  bool CreatePath(const std::string& path, LPSECURITY_ATTRIBUTES attributes);
  // Appends the entries of folder, depth-first, unless noRecurse; kind 1
  // files, 2 folders, 3 both; with an extension only files whose text after
  // the last dot equals it. A folder that cannot be searched is recorded in
  // the error log and yields nothing.
  void List(const std::string& folder, std::vector<ifile>& out, bool noRecurse, uint8_t kind,
            const char* extension);
};
