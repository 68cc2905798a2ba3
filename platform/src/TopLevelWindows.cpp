// Top-level windows of the session. A registration is a file in the session
// folder holding the class name and title, each ended by a NUL, and kept
// under an open-file-description lock by its process; the kernel drops the
// lock however the process ends, so an unlocked file is a stale one.
//
// A file is made complete and locked under a pending name before it gets its
// published name, so a reader never meets a half-written or unlocked
// registration: the first name comes by link (never replacing a name), a new
// title by rename over the registration's own name. A published name thus
// only ever leaves its inode for a newer one of the same live window, which
// is what lets a reader remove stale files safely.
//
// The folder is trusted only when it is a real folder of this user's, kept
// at mode 0700: then nobody else can plant, replace or link a file in it.
// Every call works through the folder opened once and checked, so a name
// swapped afterwards is never followed.
#include <windows.h>

#include <platform/Windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {
namespace {

const std::string kPublished = ".window";
const std::string kPending = ".pending-";

// A registration holds a class name and a title; anything larger is no
// registration, and is never read whole.
constexpr off_t kLargestRegistration = 64 * 1024;

std::atomic<unsigned> NextWindow{0};

// Said once per fault and folder, not at every window and search.
void Report(const std::string& fault) {
  static std::mutex lock;
  static std::set<std::string> reported;
  std::lock_guard<std::mutex> guard(lock);
  if (reported.insert(fault).second) std::fprintf(stderr, "%s\n", fault.c_str());
}

// The session folder, open, when it is a real folder of this user's; a wider
// mode is tightened to 0700. Else -1, and the reason is named on the
// standard error: windows are then neither registered nor found.
int OpenSessionFolder() {
  const std::string path = SessionFolder();
  const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  std::string fault;
  struct stat status {};
  if (folder < 0) {
    const int error = errno;
    const bool exists = ::lstat(path.c_str(), &status) == 0;
    if (exists && S_ISLNK(status.st_mode))
      fault = "is a symbolic link";
    else if (exists && !S_ISDIR(status.st_mode))
      fault = "is not a folder";
    else
      fault = std::string("cannot be opened: ") + std::strerror(error);
  } else if (::fstat(folder, &status) != 0) {
    fault = std::string("cannot be examined: ") + std::strerror(errno);
  } else if (status.st_uid != ::geteuid()) {
    fault = "belongs to another user (uid " + std::to_string(status.st_uid) + ")";
  } else if ((status.st_mode & 07777) != 0700 && ::fchmod(folder, 0700) != 0) {
    fault = std::string("cannot be made private (mode 0700): ") + std::strerror(errno);
  }
  if (fault.empty()) return folder;
  if (folder >= 0) ::close(folder);
  Report("session folder " + path + " " + fault + "; windows cannot be registered or found");
  return -1;
}

bool LockWhole(int file) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(file, F_OFD_SETLK, &lock) == 0;
}

// Whether some open file description holds a lock on the file; a file whose
// lock state cannot be learnt counts as held, so that it is never removed.
bool Held(int file) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(file, F_OFD_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
}

bool WriteAll(int file, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The whole file, unless it outgrows a registration while it is read.
std::optional<std::string> ReadAll(int file) {
  std::string bytes;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(file, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
    if (bytes.size() > static_cast<size_t>(kLargestRegistration)) return std::nullopt;
  }
}

// Six letters or digits, as a temporary file name's end.
std::optional<std::string> RandomSuffix() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[6];
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return std::nullopt;
  std::string suffix;
  for (const unsigned char byte : random) suffix += kLetters[byte % (sizeof kLetters - 1)];
  return suffix;
}

struct Pending {
  int File;
  std::string Name;
  std::string Suffix;
};

// A locked, complete registration file under a pending name that carries
// this process's id.
std::optional<Pending> MakePending(int folder, const std::string& className, const std::string& title) {
  Pending pending{-1, {}, {}};
  while (pending.File < 0) {
    const std::optional<std::string> suffix = RandomSuffix();
    if (!suffix) return std::nullopt;
    pending.Suffix = *suffix;
    pending.Name = kPending + std::to_string(::getpid()) + "-" + pending.Suffix;
    pending.File = ::openat(folder, pending.Name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (pending.File < 0 && errno != EEXIST) return std::nullopt;
  }
  std::string content = className;
  content += '\0';
  content += title;
  content += '\0';
  if (!LockWhole(pending.File) || !WriteAll(pending.File, content)) {
    ::unlinkat(folder, pending.Name.c_str(), 0);
    ::close(pending.File);
    return std::nullopt;
  }
  return pending;
}

// A pending file whose process has ended was left by a registration cut
// short; the files of live processes are theirs to finish.
void RemoveIfOrphaned(int folder, const std::string& name) {
  const std::string rest = name.substr(kPending.size());
  char* end = nullptr;
  const long pid = std::strtol(rest.c_str(), &end, 10);
  if (end == rest.c_str() || *end != '-' || pid <= 0) return;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) ::unlinkat(folder, name.c_str(), 0);
}

enum class Look { Match, NoMatch, Rebound };

// Reads one published registration: a regular file of this user's of a
// registration's size, never a link, a device or a pipe. An unlocked one is
// removed when its name still leads to it; else the window took a new title
// meanwhile (Rebound).
Look Examine(int folder, const std::string& name, LPCSTR className, LPCSTR windowName) {
  const int file = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return Look::NoMatch;
  struct stat opened {};
  if (::fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid() ||
      opened.st_size > kLargestRegistration) {
    ::close(file);
    return Look::NoMatch;
  }
  if (!Held(file)) {
    struct stat named {};
    const bool known = ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0;
    ::close(file);
    if (!known) return Look::NoMatch;  // gone with its window
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) return Look::Rebound;
    ::unlinkat(folder, name.c_str(), 0);
    return Look::NoMatch;
  }
  const std::optional<std::string> content = ReadAll(file);
  ::close(file);
  if (!content || content->empty() || content->back() != '\0') return Look::NoMatch;
  const size_t split = content->find('\0');
  if (split == content->size() - 1) return Look::NoMatch;
  const std::string registeredClass = content->substr(0, split);
  const std::string registeredTitle = content->substr(split + 1, content->size() - split - 2);
  const bool match = (className == nullptr || registeredClass == className) &&
                     (windowName == nullptr || registeredTitle == windowName);
  return match ? Look::Match : Look::NoMatch;
}

// A stable, non-null handle for the registration of that file name.
HWND HandleOf(const std::string& name) {
  const uintptr_t hash = std::hash<std::string>{}(name);
  return reinterpret_cast<HWND>(hash | 1);
}

}  // namespace

std::string SessionFolder() {
  fs::path folder;
  if (const char* session = std::getenv("VELMORA_SESSION"); session != nullptr && *session != 0)
    folder = session;
  else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != 0)
    folder = fs::path(runtime) / "velmora-session";
  else
    folder = "/tmp/velmora-session-" + std::to_string(::getuid());
  // A name that ends in a separator would lead through a link of that name.
  if (!folder.has_filename()) folder = folder.parent_path();
  std::error_code ec;
  fs::create_directories(folder.parent_path(), ec);
  ::mkdir(folder.c_str(), 0700);
  return folder.string();
}

// A window whose registration cannot be made (no usable session folder, a
// full disk) still works; it is only not found.
WindowRegistration::WindowRegistration(const std::string& className, const std::string& title)
    : ClassName(className) {
  const int folder = OpenSessionFolder();
  if (folder < 0) return;
  const std::optional<Pending> pending = MakePending(folder, className, title);
  if (!pending) {
    ::close(folder);
    return;
  }
  for (;;) {
    const std::string published =
        std::to_string(::getpid()) + "-" + std::to_string(NextWindow++) + "-" + pending->Suffix + kPublished;
    if (::linkat(folder, pending->Name.c_str(), folder, published.c_str(), 0) == 0) {
      Folder = folder;
      File = pending->File;
      Name = published;
      break;
    }
    // A name left by an ended process that had this process's id.
    if (errno != EEXIST) break;
  }
  ::unlinkat(folder, pending->Name.c_str(), 0);
  if (File < 0) {
    ::close(pending->File);
    ::close(folder);
  }
}

WindowRegistration::~WindowRegistration() {
  if (File < 0) return;
  ::unlinkat(Folder, Name.c_str(), 0);
  ::close(File);
  ::close(Folder);
}

void WindowRegistration::SetTitle(const std::string& title) {
  if (File < 0) return;
  const std::optional<Pending> pending = MakePending(Folder, ClassName, title);
  if (!pending) return;
  if (::renameat(Folder, pending->Name.c_str(), Folder, Name.c_str()) != 0) {
    ::unlinkat(Folder, pending->Name.c_str(), 0);
    ::close(pending->File);
    return;
  }
  // The old file is closed only now, so that its lock lasts until the new
  // one has taken its name.
  ::close(File);
  File = pending->File;
}

}  // namespace platform

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  const int opened = platform::OpenSessionFolder();
  if (opened < 0) return nullptr;
  DIR* listing = ::fdopendir(opened);
  if (listing == nullptr) {
    ::close(opened);
    return nullptr;
  }
  const int folder = ::dirfd(listing);
  HWND found = nullptr;
  while (found == nullptr) {
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name.starts_with(platform::kPending)) {
      platform::RemoveIfOrphaned(folder, name);
      continue;
    }
    if (!name.ends_with(platform::kPublished)) continue;
    platform::Look look;
    do look = platform::Examine(folder, name, className, windowName);
    while (look == platform::Look::Rebound);
    if (look == platform::Look::Match) found = platform::HandleOf(name);
  }
  ::closedir(listing);
  return found;
}
