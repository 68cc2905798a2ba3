#include <platform/Machine.h>
#include <platform/Paths.h>

#include <cctype>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The entry of folder whose name is component, ignoring case when no entry
// has exactly those letters.
fs::path Resolve(const fs::path& folder, const std::string& component) {
  fs::path exact = folder / AnsiToUtf8(component);
  std::error_code ec;
  // An entry that exists, or one that cannot be looked at, is taken as given.
  if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found) return exact;
  const std::string wanted = FoldName(component);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (FoldName(Utf8ToAnsi(it->path().filename().string())) == wanted) return it->path();
  }
  return exact;
}

fs::path CurrentFolder() {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  return ec ? fs::path("/") : cwd;
}

}  // namespace

std::string FoldName(std::string_view ansi) {
  std::string folded(ansi);
  for (char& c : folded) {
    const unsigned char b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || b >= 0xE0)
      c = static_cast<char>(b - 0x20);
    else if (b == 0xB8)
      c = static_cast<char>(0xA8);
  }
  return folded;
}

fs::path HostPath(const std::string& windowsPath) {
  std::string rest = windowsPath;
  fs::path base;
  fs::path start;
  if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    rest = rest.substr(2);
    if (drive == 'C') {
      EnsureMachine();
      base = DriveC();
    } else if (drive == 'Z') {
      base = "/";
    } else {
      base = MachineFolder() / (std::string("drive_") + static_cast<char>(std::tolower(drive)));
    }
    start = base;
  } else if (!rest.empty() && IsSeparator(rest[0])) {
    // The root of the current folder's drive.
    const std::string current = WindowsPath(CurrentFolder());
    return HostPath(current.substr(0, 2) + rest);
  } else {
    base = "/";
    start = CurrentFolder();
  }

  std::vector<std::string> components;
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = i;
    while (j < rest.size() && !IsSeparator(rest[j])) ++j;
    std::string part = rest.substr(i, j - i);
    if (!part.empty() && part != ".") components.push_back(part);
    i = j + 1;
  }

  fs::path result = start;
  for (const std::string& part : components) {
    if (part == "..") {
      // Never above the root of the drive.
      if (result != base && result.has_parent_path() && result.lexically_normal() != base.lexically_normal())
        result = result.parent_path();
      continue;
    }
    result = Resolve(result, part);
  }
  return result;
}

std::string WindowsPath(const fs::path& hostPath) {
  fs::path absolute = hostPath.is_absolute() ? hostPath : CurrentFolder() / hostPath;
  absolute = absolute.lexically_normal();
  const fs::path driveC = DriveC().lexically_normal();
  std::string prefix = "Z:";
  fs::path relative = absolute.relative_path();
  const fs::path underC = absolute.lexically_relative(driveC);
  if (!underC.empty() && *underC.begin() != "..") {
    prefix = "C:";
    relative = underC == "." ? fs::path() : underC;
  }
  std::string text = prefix + "\\" + Utf8ToAnsi(relative.generic_string());
  for (char& c : text)
    if (c == '/') c = '\\';
  if (text.size() > 3 && text.back() == '\\') text.pop_back();
  return text;
}

}  // namespace platform
