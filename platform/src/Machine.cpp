/*
 * Keeps the process-wide choice of machine folder and the facts read from its machine.ini. All
 * state sits in one MachineState under a single mutex. SelectMachine bumps a generation counter,
 * and EnsureMachine and Facts each remember the generation they last served, so they rebuild the
 * folder tree or reread the INI only after a new selection. EnsureMachine creates the
 * drive_c\WINDOWS tree, writes a default machine.ini when none exists, then consults Facts, so a
 * faulty INI makes the machine fail. ReadFacts parses the INI leniently and reports each problem
 * on standard error.
 */
#include <platform/Machine.h>

#include "AsciiCase.h"
#include "DefaultFiles.h"
#include "Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace platform {
namespace {

// Generation starts at 1 and both remembered generations at 0, so the first EnsureMachine and the
// first Facts always do their work.
struct MachineState {
  std::mutex Lock;
  std::optional<fs::path> Selected;
  uint64_t Generation = 1;
  uint64_t EnsuredGeneration = 0;
  uint64_t FactsGeneration = 0;
  MachineFacts CurrentFacts;
};

// Constructed once, on the first call, even when threads call it at the same time.
MachineState& State() {
  static MachineState state;
  return state;
}

// An environment variable names the folder when set and not empty; otherwise the folder goes under
// HOME, or under /tmp when HOME is unset or empty.
fs::path DefaultFolder() {
  if (const char* env = std::getenv("VELMORA_MACHINE"); env != nullptr && *env != 0) return env;
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr && *home != 0 ? home : "/tmp") / ".local/share/velmora/machine";
}

const char* const kDefaultMachineIni =
    "; The facts of this emulated Windows machine.\n"
    "; platform: NT or 9x. account: administrator or user.\n"
    "; memory: physical memory in bytes; empty means the host's.\n"
    "platform=NT\n"
    "version=5.1\n"
    "build=2600\n"
    "account=administrator\n"
    "memory=\n";

// Returns an empty string for a text that is all blanks.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// UTF-16 after its byte-order mark, as UTF-8; what is no character becomes
// U+FFFD.
std::string FromUtf16(const std::string& bytes, bool bigEndian) {
  // Reads the 16-bit unit at a byte offset in the byte order the mark chose.
  const auto unit = [&](size_t at) {
    const uint32_t first = static_cast<unsigned char>(bytes[at]);
    const uint32_t second = static_cast<unsigned char>(bytes[at + 1]);
    return bigEndian ? first << 8 | second : second << 8 | first;
  };
  std::string text;
  // Starts past the two-byte mark.
  size_t at = 2;
  for (; at + 1 < bytes.size(); at += 2) {
    uint32_t cp = unit(at);
    // A high surrogate followed by a low one joins into one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (cp >= 0xD800 && cp < 0xDC00 && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 && unit(at + 2) < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    AppendUtf8(text, cp);
  }
  // A leftover odd byte adds one more U+FFFD.
  if (at < bytes.size()) AppendUtf8(text, 0xFFFD);
  return text;
}

// A decimal number of digits alone, up to the largest value given.
std::optional<uint64_t> Decimal(const std::string& text, uint64_t largest) {
  if (text.empty()) return std::nullopt;
  uint64_t number = 0;
  for (const char c : text) {
    const unsigned digit = static_cast<unsigned>(c - '0');
    // Any non-digit, a sign or blank included, wraps digit above 9. The overflow test keeps number
    // * 10 + digit within largest: with largest 255, number 25 and digit 6 fails because 25 > (255
    // - 6) / 10 = 24, while digit 5 passes.
    if (digit > 9 || number > (largest - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  return number;
}

// Said on the standard error as the file is read, so once per machine.
void Say(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

// Read as Windows reads an INI file: keys in any case, the first of a key
// holds, a byte-order mark is skipped and UTF-16 is read. Whatever cannot be
// used is named, and its fact keeps its default; but a file that cannot be
// read, or an account that names none, makes the machine unusable, since
// rights are never granted on what the file does not say.
MachineFacts ReadFacts(const fs::path& ini) {
  MachineFacts facts;
  // Marks the facts unusable: it clears administrator rights and sets the fault that makes
  // EnsureMachine fail.
  const auto refuse = [&](const std::string& fault) {
    facts.Administrator = false;
    facts.Fault = fault;
    Say(fault);
  };
  std::error_code ec;
  const fs::file_type type = fs::status(ini, ec).type();
  // A missing file gives the defaults with no fault.
  if (type == fs::file_type::not_found) return facts;
  std::ifstream in;
  // Only a regular file is opened; a folder or other entry leaves the stream closed, which is
  // refused below.
  if (type == fs::file_type::regular) in.open(ini, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.is_open() || in.bad()) {
    refuse("machine.ini: cannot be read");
    return facts;
  }
  std::string text;
  // Text after a UTF-16 mark is decoded, a UTF-8 mark is dropped, and anything else is taken as it
  // is.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
    text = FromUtf16(bytes, bytes[0] == '\xFE');
  else
    text = bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
  // A NUL still present means the bytes are not text in any of the accepted forms.
  if (text.find('\0') != std::string::npos) {
    refuse("machine.ini: cannot be read as text; save it as UTF-8, or as UTF-16 with a byte-order mark");
    return facts;
  }

  static const char* const kKeys[] = {"platform", "version", "build", "account", "memory"};
  std::vector<std::string> given;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // A ";" starts a comment anywhere on a line; no value holds one.
    line = Trim(line.substr(0, line.find(';')));
    // A line beginning with # is a comment too.
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      Say("machine.ini: line " + std::to_string(number) + " is not key=value and is ignored: \"" + line + "\"");
      continue;
    }
    // Keys are compared in lower case, but messages quote the key as written.
    const std::string written = Trim(line.substr(0, eq));
    const std::string key = LowerAscii(written);
    const std::string value = Trim(line.substr(eq + 1));
    if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys)) {
      Say("machine.ini: unknown key \"" + written + "\" is ignored");
      continue;
    }
    if (std::find(given.begin(), given.end(), key) != given.end()) {
      Say("machine.ini: " + key + " is given again on line " + std::to_string(number) + "; the first one holds");
      continue;
    }
    // Recorded before the value is checked, so a later line cannot replace a first value that was
    // rejected.
    given.push_back(key);
    if (key == "platform") {
      const std::string name = LowerAscii(value);
      if (name == "nt" || name == "9x")
        facts.Platform = name == "nt" ? "NT" : "9x";
      else
        Say("machine.ini: platform must be NT or 9x, not \"" + value + "\"; " + facts.Platform + " is used");
    } else if (key == "version") {
      // "5.1" gives 5 and 1; "5" lacks a minor part and "5.1.2" fails, because "1.2" is not all
      // digits.
      const size_t dot = value.find('.');
      const std::optional<uint64_t> major = Decimal(value.substr(0, dot), 0xFFFFFFFF);
      const std::optional<uint64_t> minor =
          dot == std::string::npos ? std::nullopt : Decimal(value.substr(dot + 1), 0xFFFFFFFF);
      if (major && minor) {
        facts.MajorVersion = static_cast<uint32_t>(*major);
        facts.MinorVersion = static_cast<uint32_t>(*minor);
      } else {
        Say("machine.ini: version must be two numbers such as 5.1, not \"" + value + "\"; " +
            std::to_string(facts.MajorVersion) + "." + std::to_string(facts.MinorVersion) + " is used");
      }
    } else if (key == "build") {
      if (const std::optional<uint64_t> build = Decimal(value, 0xFFFFFFFF))
        facts.Build = static_cast<uint32_t>(*build);
      else
        Say("machine.ini: build must be a number, not \"" + value + "\"; " + std::to_string(facts.Build) +
            " is used");
    } else if (key == "account") {
      const std::string account = LowerAscii(value);
      // Any value other than administrator clears the right, and a value that is neither known
      // word also marks the fault.
      facts.Administrator = account == "administrator";
      if (!facts.Administrator && account != "user")
        refuse("machine.ini: account must be administrator or user, not \"" + value + "\"");
    } else if (!value.empty()) {
      // An empty memory is the host's.
      if (const std::optional<uint64_t> bytes = Decimal(value, UINT64_MAX))
        facts.PhysicalMemory = *bytes;
      else
        Say("machine.ini: memory must be a number of bytes, not \"" + value + "\"; the host's is used");
    }
  }
  return facts;
}

}  // namespace

// A selected folder wins; otherwise the default is computed again from the environment on every
// call.
fs::path MachineFolder() {
  MachineState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  return s.Selected ? *s.Selected : DefaultFolder();
}

void SelectMachine(const fs::path& folder) {
  MachineState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  // Every selection, even of the same folder, is a new generation, so the facts are reread and the
  // tree ensured again.
  s.Selected = folder;
  ++s.Generation;
}

uint64_t MachineGeneration() {
  MachineState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  return s.Generation;
}

fs::path DriveC() { return MachineFolder() / "drive_c"; }

bool EnsureMachine() {
  const fs::path folder = MachineFolder();
  const uint64_t generation = MachineGeneration();
  {
    MachineState& s = State();
    std::lock_guard<std::mutex> guard(s.Lock);
    // Already done for this generation, so no disk work is needed.
    if (s.EnsuredGeneration == generation) return true;
  }
  std::error_code ec;
  const fs::path windows = folder / "drive_c" / "WINDOWS";
  fs::create_directories(windows / "system32", ec);
  if (ec) return false;
  fs::create_directories(windows / "inf", ec);
  if (ec) return false;
  const fs::path ini = folder / "machine.ini";
  // Written only when exists reports no file, so an existing machine.ini is kept as it is.
  if (!fs::exists(ini, ec)) {
    std::ofstream out(ini, std::ios::binary);
    out << kDefaultMachineIni;
    if (!out.flush()) return false;
  }
  if (!WriteDefaultWindowsFiles(windows)) return false;
  // The fault was said as the facts were read.
  if (!Facts().Fault.empty()) return false;
  MachineState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  // Marked done only if no new selection arrived meanwhile; otherwise the next call repeats the
  // work for the new folder.
  if (s.Generation == generation) s.EnsuredGeneration = generation;
  return true;
}

const MachineFacts& Facts() {
  const fs::path folder = MachineFolder();
  const uint64_t generation = MachineGeneration();
  MachineState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  // Reread only when the generation changed; the returned reference stays the same object, but a
  // later reread replaces its contents.
  if (s.FactsGeneration != generation) {
    s.CurrentFacts = ReadFacts(folder / "machine.ini");
    s.FactsGeneration = generation;
  }
  return s.CurrentFacts;
}

}  // namespace platform
