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
#include <windows.h>

#include <platform/Windows.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {
namespace {

const std::string kPublished = ".window";
const std::string kPending = ".pending-";

std::atomic<unsigned> NextWindow{0};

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

std::optional<std::string> ReadAll(int file) {
  std::string bytes;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(file, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

struct Pending {
  int File;
  fs::path Path;
};

// A locked, complete registration file under a pending name that carries
// this process's id.
std::optional<Pending> MakePending(const fs::path& folder, const std::string& className,
                                   const std::string& title) {
  std::string path = (folder / (kPending + std::to_string(::getpid()) + "-XXXXXX")).string();
  const int file = ::mkostemp(path.data(), O_CLOEXEC);
  if (file < 0) return std::nullopt;
  std::string content = className;
  content += '\0';
  content += title;
  content += '\0';
  if (!LockWhole(file) || !WriteAll(file, content)) {
    ::unlink(path.c_str());
    ::close(file);
    return std::nullopt;
  }
  return Pending{file, path};
}

// A pending file whose process has ended was left by a registration cut
// short; the files of live processes are theirs to finish.
void RemoveIfOrphaned(const fs::path& path, const std::string& name) {
  const std::string rest = name.substr(kPending.size());
  char* end = nullptr;
  const long pid = std::strtol(rest.c_str(), &end, 10);
  if (end == rest.c_str() || *end != '-' || pid <= 0) return;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) ::unlink(path.c_str());
}

enum class Look { Match, NoMatch, Rebound };

// Reads one published registration. An unlocked file is removed when its name
// still leads to it; else the window took a new title meanwhile (Rebound).
Look Examine(const fs::path& path, LPCSTR className, LPCSTR windowName) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return Look::NoMatch;
  if (!Held(file)) {
    struct stat opened {};
    struct stat named {};
    const bool known = ::fstat(file, &opened) == 0 && ::stat(path.c_str(), &named) == 0;
    ::close(file);
    if (!known) return Look::NoMatch;  // gone with its window
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) return Look::Rebound;
    ::unlink(path.c_str());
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
  std::error_code ec;
  fs::create_directories(folder.parent_path(), ec);
  ::mkdir(folder.c_str(), 0700);
  return folder.string();
}

// A window whose registration cannot be made (no session folder, a full
// disk) still works; it is only not found.
WindowRegistration::WindowRegistration(const std::string& className, const std::string& title)
    : ClassName(className) {
  const fs::path folder = SessionFolder();
  const std::optional<Pending> pending = MakePending(folder, className, title);
  if (!pending) return;
  const std::string suffix = pending->Path.string().substr(pending->Path.string().size() - 6);
  for (;;) {
    const fs::path published = folder / (std::to_string(::getpid()) + "-" + std::to_string(NextWindow++) +
                                         "-" + suffix + kPublished);
    if (::link(pending->Path.c_str(), published.c_str()) == 0) {
      File = pending->File;
      Path = published.string();
      break;
    }
    // A name left by an ended process that had this process's id.
    if (errno != EEXIST) {
      ::close(pending->File);
      break;
    }
  }
  ::unlink(pending->Path.c_str());
}

WindowRegistration::~WindowRegistration() {
  if (File < 0) return;
  ::unlink(Path.c_str());
  ::close(File);
}

void WindowRegistration::SetTitle(const std::string& title) {
  if (File < 0) return;
  const std::optional<Pending> pending = MakePending(fs::path(Path).parent_path(), ClassName, title);
  if (!pending) return;
  if (::rename(pending->Path.c_str(), Path.c_str()) != 0) {
    ::unlink(pending->Path.c_str());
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
  const fs::path folder = platform::SessionFolder();
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(platform::kPending)) {
      platform::RemoveIfOrphaned(it->path(), name);
      continue;
    }
    if (!name.ends_with(platform::kPublished)) continue;
    platform::Look look;
    do look = platform::Examine(it->path(), className, windowName);
    while (look == platform::Look::Rebound);
    if (look == platform::Look::Match) return platform::HandleOf(name);
  }
  return nullptr;
}
