#include <platform/Machine.h>
#include <platform/Paths.h>

#include <array>
#include <optional>
#include <cctype>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The characters that Windows forbids in a name but the separators, of
// which "/" never stands in a host name and "\" separates a Windows path.
constexpr const char* kForbidden = ":*?\"<>|";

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
  // Every small letter of code page 1251 with its capital.
  static const std::array<unsigned char, 256> kCapital = [] {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
    for (int b = 'a'; b <= 'z'; ++b) table[b] = static_cast<unsigned char>(b - 0x20);
    for (int b = 0xE0; b <= 0xFF; ++b) table[b] = static_cast<unsigned char>(b - 0x20);
    const unsigned char pairs[][2] = {{0x90, 0x80}, {0x83, 0x81}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
                                      {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xBC, 0xA3}, {0xB4, 0xA5},
                                      {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBF, 0xAF}, {0xB3, 0xB2}, {0xBE, 0xBD}};
    for (const auto& pair : pairs) table[pair[0]] = pair[1];
    return table;
  }();
  std::string folded(ansi);
  for (char& c : folded) c = static_cast<char>(kCapital[static_cast<unsigned char>(c)]);
  return folded;
}

std::optional<std::string> WindowsName(const std::string& hostName) {
  if (hostName.find_first_of(kForbidden) != std::string::npos || hostName.find('\\') != std::string::npos)
    return std::nullopt;
  return Utf8ToAnsi(hostName);
}

std::optional<fs::path> HostPath(const std::string& windowsPath) {
  std::string rest = windowsPath;
  const bool onDrive = rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':';
  // A path whose names hold a character that Windows forbids names nothing:
  // "?" and "*" are wildcards in a search pattern only, a name that code page 1251 lacks
  // reaches the program with "?" in it and would otherwise be matched to
  // whichever entry folds alike, and a colon past the drive's would make
  // "Z:\a\http://b" the host's /a/http:/b.
  if (rest.find_first_of(kForbidden, onDrive ? 2 : 0) != std::string::npos) return std::nullopt;
  fs::path base;
  fs::path start;
  if (onDrive) {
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
  } else {
    // From the current folder, which needs a Windows path of its own.
    const std::optional<std::string> current = WindowsPath(CurrentFolder());
    if (!current) return std::nullopt;
    // A path from the root of the current folder's drive.
    if (!rest.empty() && IsSeparator(rest[0])) return HostPath(current->substr(0, 2) + rest);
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

  // ".." goes back a name, never above the root of the drive.
  fs::path prefix = start;
  std::vector<std::string> names;
  for (const std::string& part : components) {
    if (part != "..") {
      names.push_back(part);
    } else if (!names.empty()) {
      names.pop_back();
    } else if (prefix.lexically_normal() != base.lexically_normal() && prefix.has_parent_path()) {
      prefix = prefix.parent_path();
    }
  }

  // Mostly the path exists with the letters given, and one look settles it;
  // otherwise the names past its longest such part are matched ignoring case.
  fs::path exact = prefix;
  for (const std::string& name : names) exact /= AnsiToUtf8(name);
  size_t known = names.size();
  std::error_code ec;
  while (known > 0 && fs::symlink_status(exact, ec).type() == fs::file_type::not_found) {
    exact = exact.parent_path();
    --known;
  }
  for (size_t k = known; k < names.size(); ++k) exact = Resolve(exact, names[k]);
  return exact;
}

std::optional<std::string> WindowsPath(const fs::path& hostPath) {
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
  std::string text = prefix;
  for (const fs::path& part : relative) {
    if (part.empty()) continue;
    const std::optional<std::string> name = WindowsName(part.string());
    // A name that the code page cannot hold would reach the program with "?"
    // in it, which names no file: like a forbidden character, it leaves the
    // path none.
    if (!name || AnsiToUtf8(*name) != part.string()) return std::nullopt;
    text += "\\" + *name;
  }
  if (text == prefix) text += "\\";
  return text;
}

}  // namespace platform
