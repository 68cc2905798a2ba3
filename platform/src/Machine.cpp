#include <platform/Machine.h>

#include "AsciiCase.h"
#include "DefaultFiles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace platform {
namespace {

struct MachineState {
  std::mutex Lock;
  std::optional<fs::path> Selected;
  uint64_t Generation = 1;
  uint64_t EnsuredGeneration = 0;
  uint64_t FactsGeneration = 0;
  uint64_t FaultReportedGeneration = 0;
  MachineFacts CurrentFacts;
};

MachineState& State() {
  static MachineState state;
  return state;
}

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

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

MachineFacts ReadFacts(const fs::path& ini) {
  MachineFacts facts;
  std::ifstream in(ini);
  std::string line;
  while (std::getline(in, line)) {
    // A ";" starts a comment anywhere on a line; no value holds one.
    line = Trim(line.substr(0, line.find(';')));
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    if (key == "platform") {
      if (value == "NT" || value == "9x") facts.Platform = value;
    } else if (key == "version") {
      unsigned major = 0, minor = 0;
      char dot = 0;
      std::istringstream v(value);
      if (v >> major >> dot >> minor && dot == '.') {
        facts.MajorVersion = major;
        facts.MinorVersion = minor;
      }
    } else if (key == "build") {
      if (!value.empty()) facts.Build = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (key == "account") {
      const std::string account = platform::LowerAscii(value);
      // Rights are never granted on a value that names no account.
      facts.Administrator = account == "administrator";
      if (!facts.Administrator && account != "user")
        facts.Fault = "machine.ini: account must be administrator or user, not \"" + value + "\"";
    } else if (key == "memory") {
      char* end = nullptr;
      unsigned long long bytes = std::strtoull(value.c_str(), &end, 10);
      if (!value.empty() && end != nullptr && *end == 0) facts.PhysicalMemory = bytes;
    }
  }
  return facts;
}

}  // namespace

fs::path MachineFolder() {
  MachineState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  return s.Selected ? *s.Selected : DefaultFolder();
}

void SelectMachine(const fs::path& folder) {
  MachineState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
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
    if (s.EnsuredGeneration == generation) return true;
  }
  std::error_code ec;
  const fs::path windows = folder / "drive_c" / "WINDOWS";
  fs::create_directories(windows / "system32", ec);
  if (ec) return false;
  fs::create_directories(windows / "inf", ec);
  if (ec) return false;
  const fs::path ini = folder / "machine.ini";
  if (!fs::exists(ini, ec)) {
    std::ofstream out(ini, std::ios::binary);
    out << kDefaultMachineIni;
    if (!out.flush()) return false;
  }
  if (!WriteDefaultWindowsFiles(windows)) return false;
  const std::string fault = Facts().Fault;
  MachineState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  if (!fault.empty()) {
    // Said once per machine, not at every call that finds it unusable.
    if (s.FaultReportedGeneration != generation) std::fprintf(stderr, "%s\n", fault.c_str());
    s.FaultReportedGeneration = generation;
    return false;
  }
  if (s.Generation == generation) s.EnsuredGeneration = generation;
  return true;
}

const MachineFacts& Facts() {
  const fs::path folder = MachineFolder();
  const uint64_t generation = MachineGeneration();
  MachineState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  if (s.FactsGeneration != generation) {
    s.CurrentFacts = ReadFacts(folder / "machine.ini");
    s.FactsGeneration = generation;
  }
  return s.CurrentFacts;
}

}  // namespace platform
