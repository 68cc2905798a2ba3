/*
 * Opens files for Windows-style fopen calls on a POSIX host. WinFopen parses the mode, maps the
 * Windows path to a host path, and applies Windows rules on exclusive creation, read-only entries
 * and folders before it opens a descriptor. A binary mode hands the descriptor straight to fdopen.
 * A text mode wraps it in a TextStream that becomes the cookie for fopencookie, whose read, write,
 * seek and close callbacks translate line ends. TextClose owns both the descriptor and the
 * TextStream, and every seek drops the held-back byte.
 */
#include <windows.h>

#include <platform/Paths.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A text-mode stream over a descriptor: LF goes out as CR LF, CR LF comes in
// as LF.
struct TextStream {
  // Owned by the stream; TextClose closes it.
  int Fd;
  // One byte read past a buffer's end to see whether a trailing CR begins a CR LF pair; the next
  // read returns it first and a seek drops it.
  bool HasPeeked = false;
  char Peeked = 0;
};

// Loops because write may accept fewer bytes than asked; an interrupting signal retries, and any
// other error returns false with errno left as write set it.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// What the stream hands on goes to the file in one write, so that a block
// appended by one writer never has another's between its pieces.
ssize_t TextWrite(void* cookie, const char* buf, size_t size) {
  auto* stream = static_cast<TextStream*>(cookie);
  std::string out;
  try {
    // Room for every byte plus one CR per LF, so the loop never reallocates; "a\nb\n" (4 bytes)
    // needs 6.
    out.reserve(size + static_cast<size_t>(std::count(buf, buf + size, '\n')));
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return -1;
  }
  for (size_t i = 0; i < size; ++i) {
    if (buf[i] == '\n') out += '\r';
    out += buf[i];
  }
  if (!WriteAll(stream->Fd, out.data(), out.size())) return -1;
  // Reports the caller's count rather than the expanded one, because stdio checks it against what
  // it handed over.
  return static_cast<ssize_t>(size);
}

// Returns the held-back byte if there is one, otherwise reads a single byte and retries on EINTR;
// 0 means end of file.
ssize_t ReadByte(TextStream* stream, char* c) {
  if (stream->HasPeeked) {
    stream->HasPeeked = false;
    *c = stream->Peeked;
    return 1;
  }
  for (;;) {
    ssize_t n = ::read(stream->Fd, c, 1);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

ssize_t TextRead(void* cookie, char* buf, size_t size) {
  auto* stream = static_cast<TextStream*>(cookie);
  size_t got = 0;
  // A byte held back by the previous call comes first.
  if (stream->HasPeeked && size > 0) {
    stream->HasPeeked = false;
    buf[got++] = stream->Peeked;
  }
  if (got < size) {
    ssize_t n;
    do n = ::read(stream->Fd, buf + got, size - got);
    while (n < 0 && errno == EINTR);
    // Bytes already taken from the held-back byte are still returned when the read fails.
    if (n < 0) return got > 0 ? static_cast<ssize_t>(got) : -1;
    got += static_cast<size_t>(n);
  }
  size_t out = 0;
  for (size_t i = 0; i < got; ++i) {
    if (buf[i] == '\r') {
      char next;
      // A CR followed by an LF inside the buffer is dropped, so only the LF is kept.
      if (i + 1 < got) {
        if (buf[i + 1] == '\n') continue;
      } else if (ReadByte(stream, &next) == 1) {
        if (next == '\n') {
          buf[out++] = '\n';
          continue;
        }
        stream->HasPeeked = true;
        stream->Peeked = next;
      }
    }
    buf[out++] = buf[i];
  }
  return static_cast<ssize_t>(out);
}

int TextSeek(void* cookie, off64_t* position, int whence) {
  auto* stream = static_cast<TextStream*>(cookie);
  // The held byte came from the old position, so it cannot follow a seek.
  stream->HasPeeked = false;
  off64_t result = ::lseek64(stream->Fd, *position, whence);
  if (result < 0) return -1;
  *position = result;
  return 0;
}

int TextClose(void* cookie) {
  auto* stream = static_cast<TextStream*>(cookie);
  int result = ::close(stream->Fd);
  delete stream;
  return result;
}

}  // namespace

FILE* WinFopen(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr || *path == 0) {
    errno = EINVAL;
    return nullptr;
  }
  // Letters after the first are flags in any order; a later t overrides an earlier b.
  bool plus = false, binary = false, exclusive = false;
  for (const char* m = mode + 1; *m != 0; ++m) {
    if (*m == '+') plus = true;
    else if (*m == 'b') binary = true;
    else if (*m == 't') binary = false;
    else if (*m == 'x') exclusive = true;
  }
  int flags;
  switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
  }
  if (exclusive) {
    // Only w may carry x; "rx" and "ax" are refused.
    if (mode[0] != 'w') {
      errno = EINVAL;
      return nullptr;
    }
    // O_EXCL also refuses a link, even one that leads nowhere.
    flags |= O_EXCL;
  }
  const std::optional<std::filesystem::path> hostPath = platform::HostPath(path);
  if (!hostPath) {
    errno = EINVAL;
    return nullptr;
  }
  const std::string host = hostPath->string();
  struct stat entry {};
  // Checked before anything else, so any existing entry, a dangling link included, fails with
  // EEXIST.
  if (exclusive && ::lstat(host.c_str(), &entry) == 0) {
    errno = EEXIST;
    return nullptr;
  }
  // A file or folder without its owner's write bit is read-only on this
  // machine, for every account (as the read-only attribute is on Windows).
  if (flags & (O_WRONLY | O_RDWR)) {
    struct stat existing {};
    const bool exists = ::stat(host.c_str(), &existing) == 0;
    const std::string folder = host.substr(0, host.find_last_of('/') + 1);
    struct stat parent {};
    if ((exists && (existing.st_mode & S_IWUSR) == 0) ||
        (!exists && ::stat(folder.c_str(), &parent) == 0 && (parent.st_mode & S_IWUSR) == 0)) {
      errno = EACCES;
      return nullptr;
    }
  }
  // New files get 0644, reduced by the umask.
  int fd = ::open(host.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  // Windows opens no folder as a file.
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    errno = EACCES;
    return nullptr;
  }

  // stdio sees only the access letter and '+', because b, t and x have already been acted on.
  char stdioMode[4] = {mode[0], 0, 0, 0};
  if (plus) stdioMode[1] = '+';
  if (binary) {
    FILE* file = ::fdopen(fd, stdioMode);
    if (file == nullptr) ::close(fd);
    return file;
  }
  // No stream owns the descriptor yet, so a failed allocation closes it here.
  auto* stream = new (std::nothrow) TextStream{fd};
  if (stream == nullptr) {
    ::close(fd);
    errno = ENOMEM;
    return nullptr;
  }
  FILE* file = ::fopencookie(stream, stdioMode, {TextRead, TextWrite, TextSeek, TextClose});
  // fopencookie failed without taking the cookie, so both the descriptor and the stream are
  // released here.
  if (file == nullptr) {
    ::close(fd);
    delete stream;
  }
  return file;
}
