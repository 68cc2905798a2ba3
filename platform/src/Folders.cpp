/*
 * Implements the Windows search, delete, move, folder and attribute functions over host paths.
 * Each call turns its Windows path into a host path with ToHost or platform::HostPath. It then
 * enforces the Windows rules first: read-only by the owner's write bit, untouchable drive roots,
 * and links shown as themselves. Only then does it make the POSIX call, with CodeOf turning errno
 * into a Windows error code. FindFirstFileA reads a whole folder at once into a Search sorted by
 * folded name and returns its pointer as the handle; FindNextFileA hands out the entries in turn
 * and FindClose frees it. The mutex-guarded set of live searches decides whether a handle is
 * valid.
 */
#include <windows.h>

#include <platform/Machine.h>
#include <platform/Paths.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "*" matches any run of characters, "?" one character.
bool GlobMatch(const std::string& pattern, const std::string& name) {
  // Backtracks only to the last star: starP and starN record where it stood in pattern and name,
  // and each mismatch lets it take one more character. For "a*c" against "abbc" the star grows
  // past both b's, then c matches.
  size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Anything left in the pattern must have been stars, which the loop above skipped.
  return p == pattern.size();
}

// Both texts folded. A name without a dot also matches as if it ended in
// one, so that "*.*" takes every entry and "*." the names without extension.
bool NameMatches(const std::string& pattern, const std::string& name) {
  if (GlobMatch(pattern, name)) return true;
  // "README" is also tried as "README.", which "*." matches, while "read.me" is not retried.
  return name.find('.') == std::string::npos && GlobMatch(pattern, name + ".");
}

// tv_sec 1 and tv_nsec 500 give (1 + 11644473600) * 10000000 + 5 ticks, which are split into the
// low and high 32-bit halves.
FILETIME ToFileTime(const struct timespec& t) {
  // 100-nanosecond intervals since 1601-01-01.
  const uint64_t ticks = (static_cast<uint64_t>(t.tv_sec) + 11644473600ULL) * 10000000ULL +
                         static_cast<uint64_t>(t.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// A folder reports only the directory bit, even without its write bit; any other entry without its
// owner's write bit is read-only.
DWORD AttributesOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  if ((st.st_mode & S_IWUSR) == 0) return FILE_ATTRIBUTE_READONLY;
  return FILE_ATTRIBUTE_NORMAL;
}

// Windows shows a link as itself, never as what it leads to: a link to a
// folder is a folder too, and nothing else of its target shows.
DWORD EntryAttributes(const fs::path& host, const struct stat& own) {
  if (!S_ISLNK(own.st_mode)) return AttributesOf(own);
  struct stat target;
  // stat follows the link, so a dangling link, or one to a file, shows as a reparse point alone.
  const bool toFolder = ::stat(host.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
  return FILE_ATTRIBUTE_REPARSE_POINT | (toFolder ? FILE_ATTRIBUTE_DIRECTORY : 0);
}

bool IsFolder(const fs::path& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Windows tells a missing entry (2) from a missing folder on its way (3).
DWORD MissingCode(const fs::path& host) {
  // Decided by the entry's parent: if the parent is a folder, only the last name is missing.
  return IsFolder(host.parent_path()) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// Any errno not listed becomes ERROR_GEN_FAILURE.
DWORD CodeOf(int err, const fs::path& host) {
  switch (err) {
    case ENOENT: return MissingCode(host);
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_GEN_FAILURE;
  }
}

// Write permission, judged by the owner's bit so that the rule holds for
// every account alike.
bool Writable(const fs::path& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
}

// True for the host root and for any drive_ folder directly inside the machine folder, such as
// <machine>/drive_d but not <machine>/drive_d/x. weakly_canonical resolves links, so a link to
// either also counts. A path that cannot be resolved counts as no root.
bool IsDriveRoot(const fs::path& host) {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(host, ec);
  if (ec) return false;
  if (real == real.root_path()) return true;
  const fs::path machine = fs::weakly_canonical(platform::MachineFolder(), ec);
  return !ec && real.parent_path() == machine && real.filename().string().rfind("drive_", 0) == 0;
}

// The host path of a Windows path, or false with the error set for a path
// that names nothing or a name Windows refuses.
bool ToHost(LPCSTR windowsPath, fs::path& host) {
  // A null path is a bad parameter and an empty one names no path; a path HostPath refuses holds a
  // character Windows forbids.
  if (windowsPath == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (*windowsPath == 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  const std::optional<fs::path> found = platform::HostPath(windowsPath);
  if (!found) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  host = *found;
  return true;
}

// Filled completely by FindFirstFileA; Next is the index of the entry FindNextFileA returns next.
struct Search {
  std::vector<WIN32_FIND_DATAA> Entries;
  size_t Next = 0;
};

// Guards Searches; a Search leaves the set under this lock before FindClose deletes it.
std::mutex SearchesLock;
std::set<Search*> Searches;

// Looks the handle up without removing it, so a stray or closed handle gives null.
Search* TakeSearch(HANDLE handle) {
  std::lock_guard<std::mutex> guard(SearchesLock);
  auto it = Searches.find(static_cast<Search*>(handle));
  return it == Searches.end() ? nullptr : *it;
}

// st describes the entry itself, a link as a link.
WIN32_FIND_DATAA EntryData(const std::string& ansiName, const fs::path& host, const struct stat& st) {
  WIN32_FIND_DATAA data;
  std::memset(&data, 0, sizeof data);
  data.dwFileAttributes = EntryAttributes(host, st);
  data.ftCreationTime = ToFileTime(st.st_mtim);
  data.ftLastAccessTime = ToFileTime(st.st_atim);
  data.ftLastWriteTime = ToFileTime(st.st_mtim);
  // Only regular files carry a size; folders and links report 0.
  if (S_ISREG(st.st_mode)) {
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  }
  // Names longer than MAX_PATH - 1 bytes are cut; the zeroed struct supplies the terminator.
  const size_t length = std::min(ansiName.size(), static_cast<size_t>(MAX_PATH - 1));
  std::memcpy(data.cFileName, ansiName.data(), length);
  return data;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  if (lpFileName == nullptr || lpFindFileData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::string path = lpFileName;
  // Splits after the last slash or backslash: "C:\dir\*.txt" gives folder "C:\dir\" and pattern
  // "*.txt".
  size_t cut = path.size();
  while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
  std::string folder = path.substr(0, cut);
  std::string pattern = path.substr(cut);
  // A drive-relative name such as "D:*.txt" has no separator, so "D:" becomes the folder and
  // "*.txt" the pattern.
  if (cut == 0 && pattern.size() >= 2 && pattern[1] == ':') {
    folder = pattern.substr(0, 2);
    pattern = pattern.substr(2);
  }
  // Only the last component is a pattern; the folder is a path like any other.
  const std::optional<fs::path> folderPath = platform::HostPath(folder);
  if (!folderPath) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  const fs::path& hostFolder = *folderPath;

  struct stat folderStat;
  // A missing path and a path that is not a folder both report ERROR_PATH_NOT_FOUND before opendir
  // is tried.
  if (::stat(hostFolder.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  DIR* dir = ::opendir(hostFolder.c_str());
  if (dir == nullptr) {
    SetLastError(CodeOf(errno, hostFolder));
    return INVALID_HANDLE_VALUE;
  }

  const std::string wanted = platform::FoldName(pattern);
  std::vector<std::pair<std::string, WIN32_FIND_DATAA>> found;
  while (struct dirent* entry = ::readdir(dir)) {
    const std::string hostName = entry->d_name;
    if (hostName == "." || hostName == "..") continue;
    // A name Windows forbids is no entry of a Windows folder.
    const std::optional<std::string> windowsName = platform::WindowsName(hostName);
    if (!windowsName) continue;
    const std::string& ansiName = *windowsName;
    const std::string folded = platform::FoldName(ansiName);
    if (!NameMatches(wanted, folded)) continue;
    const fs::path full = hostFolder / hostName;
    struct stat st;
    // lstat, so a link describes itself; an entry gone since readdir is skipped.
    if (::lstat(full.c_str(), &st) != 0) continue;
    // The sort key is the folded name, a NUL, then the name as written, so entries sort regardless
    // of case and names that fold alike are ordered by exact spelling.
    found.emplace_back(folded + '\0' + ansiName, EntryData(ansiName, full, st));
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  auto* search = new Search;
  // Outside a drive root, "." and ".." come first when the pattern matches them, described through
  // stat by the folders they name.
  if (!IsDriveRoot(hostFolder)) {
    for (const char* dots : {".", ".."}) {
      if (!NameMatches(wanted, dots)) continue;
      struct stat st;
      if (::stat((hostFolder / dots).c_str(), &st) == 0)
        search->Entries.push_back(EntryData(dots, hostFolder / dots, st));
    }
  }
  for (auto& entry : found) search->Entries.push_back(entry.second);
  // Nothing matched: no handle is made and ERROR_FILE_NOT_FOUND is set.
  if (search->Entries.empty()) {
    delete search;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *lpFindFileData = search->Entries[0];
  // The first entry goes out now, so FindNextFileA starts at index 1.
  search->Next = 1;
  {
    std::lock_guard<std::mutex> guard(SearchesLock);
    // Registered only once complete, so a lookup from another thread never finds a partly filled
    // search.
    Searches.insert(search);
  }
  SetLastError(ERROR_SUCCESS);
  return search;
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  Search* search = TakeSearch(hFindFile);
  if (search == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (lpFindFileData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Once the entries run out, every later call fails with ERROR_NO_MORE_FILES until FindClose.
  if (search->Next >= search->Entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *lpFindFileData = search->Entries[search->Next++];
  return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
  Search* search = nullptr;
  {
    std::lock_guard<std::mutex> guard(SearchesLock);
    // A second FindClose on the same handle finds nothing and fails with ERROR_INVALID_HANDLE.
    auto it = Searches.find(static_cast<Search*>(hFindFile));
    if (it != Searches.end()) {
      search = *it;
      Searches.erase(it);
    }
  }
  if (search == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete search;
  return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName) {
  fs::path host;
  if (!ToHost(lpFileName, host)) return FALSE;
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0) {
    SetLastError(CodeOf(errno, host));
    return FALSE;
  }
  // Refused as on Windows: a folder, a file without its owner's write bit, or any entry in a
  // folder that is not writable. A link is never read-only itself, so only its folder counts.
  if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) ||
      !Writable(host.parent_path())) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::unlink(host.c_str()) != 0) {
    SetLastError(CodeOf(errno, host));
    return FALSE;
  }
  return TRUE;
}

// Makes what was written to the entry durable; false when that fails.
bool Sync(const fs::path& host, int flags) {
  const int fd = ::open(host.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  fs::path from, to;
  if (!ToHost(lpExistingFileName, from) || !ToHost(lpNewFileName, to)) return FALSE;
  struct stat source;
  if (::lstat(from.c_str(), &source) != 0) {
    SetLastError(CodeOf(errno, from));
    return FALSE;
  }
  // The checks run in order: source exists, target's folder exists, both folders are writable,
  // then the target case.
  if (!IsFolder(to.parent_path())) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (!Writable(from.parent_path()) || !Writable(to.parent_path())) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  struct stat target;
  if (::lstat(to.c_str(), &target) == 0) {
    if ((dwFlags & MOVEFILE_REPLACE_EXISTING) == 0) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    // Even with MOVEFILE_REPLACE_EXISTING, replacing is refused when either side is a folder or
    // the target is a read-only file; a link target is never read-only itself.
    if (S_ISDIR(source.st_mode) || S_ISDIR(target.st_mode) ||
        (!S_ISLNK(target.st_mode) && (target.st_mode & S_IWUSR) == 0)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  const bool writeThrough = (dwFlags & MOVEFILE_WRITE_THROUGH) != 0;
  // With write-through, a regular file's data is synced before the name changes; a failed sync
  // stops the move.
  if (writeThrough && S_ISREG(source.st_mode) && !Sync(from, O_RDONLY)) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  if (::rename(from.c_str(), to.c_str()) != 0) {
    // EXDEV means the paths lie on different host file systems, which rename cannot cross.
    SetLastError(errno == EXDEV ? ERROR_NOT_SAME_DEVICE : CodeOf(errno, to));
    return FALSE;
  }
  // The move has happened; a folder that cannot be synced still holds either
  // the old or the new file whole.
  if (writeThrough) Sync(to.parent_path(), O_RDONLY | O_DIRECTORY);
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  fs::path host;
  if (!ToHost(lpPathName, host)) return FALSE;
  struct stat st;
  // lstat, so even a dangling link at the name counts as existing.
  if (::lstat(host.c_str(), &st) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (!IsFolder(host.parent_path())) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (!Writable(host.parent_path())) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // 0777, reduced by the umask, sets the folder's permission bits.
  if (::mkdir(host.c_str(), 0777) != 0) {
    SetLastError(CodeOf(errno, host));
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
  fs::path host;
  if (!ToHost(lpPathName, host)) return FALSE;
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0) {
    SetLastError(CodeOf(errno, host));
    return FALSE;
  }
  const bool link = S_ISLNK(st.st_mode);
  // A link counts as a folder when it leads to one; anything else fails with ERROR_DIRECTORY.
  if (!(link ? IsFolder(host) : S_ISDIR(st.st_mode))) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  if (IsDriveRoot(host) || !Writable(host.parent_path())) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // A link to a folder goes by itself; the folder it leads to stays.
  if ((link ? ::unlink(host.c_str()) : ::rmdir(host.c_str())) != 0) {
    // rmdir may report a non-empty folder as EEXIST or ENOTEMPTY; both become ERROR_DIR_NOT_EMPTY.
    SetLastError(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : CodeOf(errno, host));
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR lpFileName) {
  fs::path host;
  if (!ToHost(lpFileName, host)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0) {
    SetLastError(CodeOf(errno, host));
    return INVALID_FILE_ATTRIBUTES;
  }
  // Describes the entry itself, so a link shows as a reparse point.
  return EntryAttributes(host, st);
}
