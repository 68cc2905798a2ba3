#include "AsciiCase.h"

#include <windows.h>

#include <platform/Paths.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <utility>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What Windows answers for a started program.
constexpr int kStarted = 42;

HINSTANCE Code(int code) { return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code)); }

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && platform::LowerAscii(text.substr(0, prefix.size())) == prefix;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A command line's arguments as Windows splits them: blanks separate outside
// quotes, quotes group, 2n backslashes before a quote give n backslashes and
// the quote groups, 2n + 1 give n backslashes and a literal quote, other
// backslashes stay as they are; "" inside quotes is a literal quote.
std::vector<std::string> SplitParameters(const std::string& text) {
  std::vector<std::string> arguments;
  size_t i = 0;
  const size_t n = text.size();
  for (;;) {
    while (i < n && IsBlank(text[i])) ++i;
    if (i >= n) break;
    std::string argument;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(text[i]))) {
      if (text[i] == '\\') {
        size_t count = 0;
        while (i < n && text[i] == '\\') ++count, ++i;
        if (i < n && text[i] == '"') {
          argument.append(count / 2, '\\');
          if (count % 2 == 1) argument += '"', ++i;
        } else {
          argument.append(count, '\\');
        }
      } else if (text[i] == '"') {
        if (quoted && i + 1 < n && text[i + 1] == '"') {
          argument += '"';
          i += 2;
          quoted = false;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument += text[i++];
      }
    }
    arguments.push_back(argument);
  }
  return arguments;
}

bool IsExecutableFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// The name's extension, lower-case, without its dot; empty when it has none.
std::string ExtensionOf(const std::string& name) {
  const size_t start = name.find_last_of("\\/:");
  const std::string last = start == std::string::npos ? name : name.substr(start + 1);
  const size_t dot = last.rfind('.');
  return dot == std::string::npos ? std::string() : platform::LowerAscii(last.substr(dot + 1));
}

// The names under which a program file may stand: as given; without
// extension also with ".exe"; "X.exe" also as the host executable "X".
std::vector<std::string> CandidateNames(const std::string& name) {
  const std::string extension = ExtensionOf(name);
  if (extension.empty()) return {name, name + ".exe"};
  if (extension == "exe") return {name, name.substr(0, name.size() - 4)};
  return {name};
}

struct Found {
  std::optional<fs::path> File;  // a program or an openable document
  bool SomethingThere = false;   // an entry of that name that nothing opens
};

// Looks for file in the given Windows folders (each ending in a backslash),
// or, for a path, at that path only.
Found FindFile(const std::string& file, const std::vector<std::string>& folders) {
  const bool isPath = file.find_first_of("\\/") != std::string::npos ||
                      (file.size() >= 2 && file[1] == ':');
  const std::vector<std::string> prefixes = isPath ? std::vector<std::string>{""} : folders;
  Found found;
  for (const std::string& prefix : prefixes) {
    for (const std::string& name : CandidateNames(file)) {
      // A name Windows refuses finds nothing.
      const std::optional<fs::path> host = platform::HostPath(prefix + name);
      std::error_code ec;
      if (!host || !fs::exists(*host, ec)) continue;
      const bool document = ExtensionOf(name) == "msc" && fs::is_regular_file(*host, ec);
      if (document || IsExecutableFile(*host)) {
        found.File = host;
        return found;
      }
      found.SomethingThere = true;
    }
  }
  return found;
}

// The first executable of that name on the host PATH; empty entries (the
// current folder) are not searched.
std::optional<fs::path> HostProgram(const char* name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  const std::string list = path;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string folder = list.substr(start, end - start);
    if (!folder.empty() && folder[0] == '/') {
      const fs::path candidate = fs::path(folder) / name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

// The shell's codes for a failed start; they are also the Win32 errors that
// WinExec answers with (file not found, access denied, out of memory, bad
// format, general failure).
int CodeForErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return SE_ERR_FNF;
    case EACCES:
    case EPERM: return SE_ERR_ACCESSDENIED;
    case ENOMEM:
    case EAGAIN: return SE_ERR_OOM;
    case ENOEXEC: return 11;  // ERROR_BAD_FORMAT
    default: return SE_ERR_NOASSOC;
  }
}

void ReportAndExit(int pipe, int error) {
  ssize_t written;
  do written = ::write(pipe, &error, sizeof error);
  while (written < 0 && errno == EINTR);
  ::_exit(127);
}

// Starts program with its arguments, without a shell, and does not wait for
// it. The program is started from a short-lived intermediate process that is
// reaped at once, so the program is nobody's child here and never lingers as
// a zombie. A close-on-exec pipe tells whether the exec succeeded.
int Start(const fs::path& program, const std::vector<std::string>& arguments,
          const std::optional<fs::path>& directory) {
  std::vector<std::string> texts;
  texts.push_back(program.string());
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const std::string folder = directory ? directory->string() : std::string();

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return SE_ERR_OOM;
  const pid_t intermediate = ::fork();
  if (intermediate < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return SE_ERR_OOM;
  }
  if (intermediate == 0) {
    ::close(report[0]);
    // _Fork runs no fork handlers, which a copy of a threaded process must not.
    const pid_t child = ::_Fork();
    if (child < 0) ReportAndExit(report[1], errno);
    if (child == 0) {
      ::setsid();
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      struct sigaction standard = {};
      standard.sa_handler = SIG_DFL;
      for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &standard, nullptr);
      if (!folder.empty() && ::chdir(folder.c_str()) != 0) ReportAndExit(report[1], errno);
      ::execv(argv[0], argv.data());
      ReportAndExit(report[1], errno);
    }
    ::_exit(0);
  }
  ::close(report[1]);
  while (::waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  do got = ::read(report[0], &error, sizeof error);
  while (got < 0 && errno == EINTR);
  ::close(report[0]);
  return got == static_cast<ssize_t>(sizeof error) ? CodeForErrno(error) : kStarted;
}

int Execute(const char* verb, const char* file, const char* parameters, const char* directory) {
  if (verb != nullptr && *verb != 0 && platform::LowerAscii(verb) != "open") return SE_ERR_NOASSOC;
  if (file == nullptr || *file == 0) return SE_ERR_FNF;
  const std::string name = file;
  std::vector<std::string> arguments;
  if (parameters != nullptr)
    for (const std::string& argument : SplitParameters(parameters))
      arguments.push_back(platform::AnsiToUtf8(argument));
  std::optional<fs::path> folder;
  if (directory != nullptr && *directory != 0) {
    folder = platform::HostPath(directory);
    std::error_code ec;
    if (!folder || !fs::is_directory(*folder, ec)) return SE_ERR_PNF;
  }

  if (StartsWithNoCase(name, "http:") || StartsWithNoCase(name, "https:") ||
      StartsWithNoCase(name, "mailto:")) {
    const std::optional<fs::path> opener = HostProgram("xdg-open");
    if (!opener) return SE_ERR_NOASSOC;
    return Start(*opener, {platform::AnsiToUtf8(name)}, folder);
  }

  const Found found = FindFile(name, {"C:\\WINDOWS\\system32\\", "C:\\WINDOWS\\"});
  if (!found.File) return found.SomethingThere ? SE_ERR_NOASSOC : SE_ERR_FNF;
  if (ExtensionOf(found.File->filename().string()) == "msc") {
    const Found console = FindFile("mmc.exe", {"C:\\WINDOWS\\system32\\"});
    if (!console.File) return SE_ERR_NOASSOC;
    // Found by a Windows path, so it has one.
    arguments.insert(arguments.begin(), platform::AnsiToUtf8(platform::WindowsPath(*found.File).value()));
    return Start(*console.File, arguments, folder);
  }
  return Start(*found.File, arguments, folder);
}

// A command line's program, its first word (a quoted one may hold blanks),
// and where the rest begins.
std::pair<std::string, size_t> ProgramWord(const std::string& line) {
  size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  if (start < line.size() && line[start] == '"') {
    const size_t close = line.find('"', start + 1);
    if (close == std::string::npos) return {line.substr(start + 1), line.size()};
    return {line.substr(start + 1, close - start - 1), close + 1};
  }
  size_t end = start;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  return {line.substr(start, end - start), end};
}

int ExecuteCommandLine(const char* cmdLine) {
  if (cmdLine == nullptr) return ERROR_FILE_NOT_FOUND;
  const std::string line = cmdLine;
  const auto [program, rest] = ProgramWord(line);
  if (program.empty()) return ERROR_FILE_NOT_FOUND;
  std::vector<std::string> arguments;
  for (const std::string& argument : SplitParameters(line.substr(rest)))
    arguments.push_back(platform::AnsiToUtf8(argument));
  for (const std::string& name : CandidateNames(program)) {
    const std::optional<fs::path> host = platform::HostPath(name);
    std::error_code ec;
    if (host && fs::exists(*host, ec)) return Start(*host, arguments, std::nullopt);
  }
  // A name Windows refuses is no file, whatever its folder.
  const std::optional<fs::path> host = platform::HostPath(program);
  std::error_code ec;
  return !host || fs::is_directory(host->parent_path(), ec) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

}  // namespace

UINT WinExec(LPCSTR cmdLine, UINT) { return static_cast<UINT>(ExecuteCommandLine(cmdLine)); }

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int) {
  return Code(Execute(verb, file, parameters, directory));
}
