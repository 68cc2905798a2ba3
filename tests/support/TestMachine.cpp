/*
 * Gives each test its own temporary folder holding a machine folder and a program folder, and
 * points the platform layer at the machine through VELMORA_MACHINE and SelectMachine. The
 * destructor removes the whole folder. SetAccount and SetMemory store one fact each and then
 * rewrite machine.ini from both fields. The free helpers read and write host files as raw bytes,
 * and FolderContent snapshots a folder tree for comparison.
 */
#include "support/TestMachine.h"

#include "ErrorLog/ErrorLog.h"

#include <platform/Machine.h>
#include <platform/Paths.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace velmora::test {

TestMachine::TestMachine() {
  // mkdtemp replaces the six X's in the string's own buffer and creates the folder with mode 0700,
  // so the pattern must end in exactly those six characters.
  std::string pattern = (fs::temp_directory_path() / "velmora-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
  Root = pattern;
  Machine = Root / "machine";
  Program = Root / "program";
  fs::create_directories(Program);
  ::setenv("VELMORA_MACHINE", Machine.c_str(), 1);
  // Windows of this test are registered apart from every other process's.
  ::setenv("VELMORA_SESSION", (Root / "session").c_str(), 1);
  platform::SelectMachine(Machine);
  // This runs only after the variables are set and the machine is selected, since ProgramWinPath
  // converts Program through the platform.
  ProgramFolder = ProgramWinPath();
}

TestMachine::~TestMachine() {
  std::error_code ec;
  // Owner rights are added to Root and every entry below it first, because a test may have removed
  // them and remove_all cannot delete inside a folder it may not write or enter; errors go to ec,
  // so the destructor never throws.
  fs::permissions(Root, fs::perms::owner_all, fs::perm_options::add, ec);
  // A link is not followed: it may lead out of the folder, to /dev/zero say.
  for (auto it = fs::recursive_directory_iterator(Root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(Root, ec);
  // ProgramFolder goes back to the current folder, so it no longer names the removed one.
  ProgramFolder = "./";
}

void TestMachine::WriteIni() {
  platform::EnsureMachine();
  std::ofstream out(Machine / "machine.ini", std::ios::binary | std::ios::trunc);
  // The whole file is written from both fields, so changing the account keeps the memory and the
  // reverse; until SetMemory is called the line is "memory=" with no value.
  out << "platform=NT\nversion=5.1\nbuild=2600\naccount=" << Account << "\nmemory=" << Memory << "\n";
  out.close();
  platform::SelectMachine(Machine);
}

void TestMachine::SetAccount(const std::string& account) {
  Account = account;
  WriteIni();
}

void TestMachine::SetMemory(uint64_t bytes) {
  // The byte count is stored as decimal text, e.g. 536870912 for 512 MiB.
  Memory = std::to_string(bytes);
  WriteIni();
}

std::string TestMachine::ProgramWinPath() const { return platform::WindowsPath(Program).value() + "\\"; }

std::vector<std::string> TestMachine::ErrorLogEntries() const {
  std::vector<std::string> entries;
  const fs::path log = Program / "errorlog.txt";
  // A missing log gives no entries instead of an error.
  if (!fs::exists(log)) return entries;
  const std::string text = ReadHostFile(log);
  // Entries end with an empty line: CR LF CR LF in the text-mode log.
  size_t start = 0;
  // "a\r\n\r\nb\r\n\r\n" gives "a" and "b"; a last part without the closing empty line is still
  // kept as an entry.
  for (size_t end; (end = text.find("\r\n\r\n", start)) != std::string::npos; start = end + 4)
    entries.push_back(text.substr(start, end - start));
  if (start < text.size()) entries.push_back(text.substr(start));
  return entries;
}

std::string ReadHostFile(const fs::path& path) {
  // A missing or unreadable file reads as "", the same as an empty file; no error is reported.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteHostFile(const fs::path& path, const std::string& bytes) {
  // Parent folders are created first, so writing into a new subfolder works; trunc drops any old
  // content.
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::map<std::string, std::string> FolderContent(const fs::path& folder) {
  std::map<std::string, std::string> content;
  if (!fs::exists(folder)) return content;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    content[fs::relative(entry.path(), folder).string()] =
        entry.is_directory() ? "<folder>" : ReadHostFile(entry.path());
  return content;
}

}  // namespace velmora::test
