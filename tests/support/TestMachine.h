// A machine and a program folder of a test's own, in a temporary folder that
// goes away with the object.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velmora::test {

class TestMachine {
 public:
  TestMachine();
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  // Rewrites machine.ini with one fact changed and selects the machine anew.
  void SetAccount(const std::string& account);  // "administrator" or "user"
  void SetMemory(uint64_t bytes);

  // The program folder as a Windows path with its trailing backslash; it is
  // also set as ProgramFolder.
  std::string ProgramWinPath() const;
  // The error log's entries, in order (empty when there is no log).
  std::vector<std::string> ErrorLogEntries() const;

  std::filesystem::path Root;     // the temporary folder
  std::filesystem::path Machine;  // Root/machine
  std::filesystem::path Program;  // Root/program

 private:
  void WriteIni();
  std::string Account = "administrator";
  std::string Memory;
};

// The whole content of a host file, bytes as they are.
std::string ReadHostFile(const std::filesystem::path& path);
void WriteHostFile(const std::filesystem::path& path, const std::string& bytes);
// The bytes of every file below the folder, and "<folder>" for every folder
// below it, by path relative to it; empty when the folder is missing.
std::map<std::string, std::string> FolderContent(const std::filesystem::path& folder);

}  // namespace velmora::test
