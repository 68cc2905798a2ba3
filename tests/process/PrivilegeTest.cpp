// The shutdown privilege and the restart it allows. ExitWindowsEx runs only
// in child processes: with the privilege enabled it ends its caller.
#include "ChildRunning.h"
#include "support/TestMachine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using velmora::test::ChildResult;
using velmora::test::ReadHostFile;
using velmora::test::RunProcessChild;
using velmora::test::TestMachine;

// Splits text at each '\n' and flags a last line without one; "a\nb\n" gives {"a", "b"}, with
// start ending at 4, the text's size.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "an unended line";
  return lines;
}

// This process's privilege back to disabled; tests here enable it but never
// call ExitWindowsEx.
class ShutdownPrivilege : public ::testing::Test {
 protected:
  // Runs after every test: AdjustTokenPrivileges with TRUE disables every privilege of this
  // process, so an enabled shutdown privilege never outlives its test.
  ~ShutdownPrivilege() override {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token);
    AdjustTokenPrivileges(token, TRUE, nullptr, 0, nullptr, nullptr);
  }
  // Builds a one-entry request for LUID {19, 0}, the value TheTokenFollowsTheWin32Rules expects
  // LookupPrivilegeValueA to give for SE_SHUTDOWN_NAME.
  static TOKEN_PRIVILEGES Shutdown(DWORD attributes) {
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Luid = {19, 0};
    privileges.Privileges[0].Attributes = attributes;
    return privileges;
  }
  TestMachine Machine;
};

TEST_F(ShutdownPrivilege, OnlyAnEnabledPrivilegeAllowsTheRestart) {
  struct Case {
    std::vector<std::string> Steps;
    std::string Output;
  };
  // Each expected line is "<step> <returned> <last error>". Without a privilege still enabled,
  // ExitWindowsEx returns 0 with 1314 and the child goes on to exit 0; a token opened with
  // TOKEN_QUERY alone cannot be adjusted, so enable returns 0 with 5.
  const std::vector<Case> cases = {
      {{"exit"}, "exit 0 1314\n"},
      {{"open-adjust", "exit"}, "open-adjust 1 0\nexit 0 1314\n"},
      {{"open-adjust", "enable", "disable", "exit"}, "open-adjust 1 0\nenable 1 0\ndisable 1 0\nexit 0 1314\n"},
      {{"open-adjust", "enable", "disable-all", "exit"}, "open-adjust 1 0\nenable 1 0\ndisable-all 1 0\nexit 0 1314\n"},
      {{"open-query", "enable", "exit"}, "open-query 1 0\nenable 0 5\nexit 0 1314\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"restart"};
    args.insert(args.end(), c.Steps.begin(), c.Steps.end());
    const ChildResult result = RunProcessChild(args);
    EXPECT_EQ(result.ExitCode, 0) << c.Output;
    EXPECT_EQ(result.Output, c.Output);
  }
  // No case restarted, so nothing was recorded.
  EXPECT_FALSE(fs::exists(Machine.Machine / "restarts.log"));
}

TEST_F(ShutdownPrivilege, ARestartIsRecordedAsADatedLineAndEndsTheProcess) {
  const std::regex dated(
      "(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
      "\\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4} reboot forced");
  // Two runs on one machine: the log must grow by one line per restart, and the newest line is
  // checked.
  for (size_t restarts = 1; restarts <= 2; ++restarts) {
    const std::time_t before = std::time(nullptr);
    const ChildResult result = RunProcessChild({"restart", "open-adjust", "enable", "exit"});
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Output, "open-adjust 1 0\nenable 1 0\n");  // ExitWindowsEx did not return
    const std::vector<std::string> lines = Lines(ReadHostFile(Machine.Machine / "restarts.log"));
    ASSERT_EQ(lines.size(), restarts);
    const std::string& line = lines.back();
    EXPECT_TRUE(std::regex_match(line, dated)) << line;
    std::tm stamp{};
    ASSERT_NE(strptime(line.c_str(), "%a %b %d %H:%M:%S %Y", &stamp), nullptr) << line;
    // -1 lets mktime work out daylight saving itself, so the local stamp converts to the right
    // time_t.
    stamp.tm_isdst = -1;
    const std::time_t recorded = std::mktime(&stamp);
    // Stamps hold whole seconds, as time() does, so the recorded moment must fall between the
    // readings taken around the run.
    EXPECT_GE(recorded, before);
    EXPECT_LE(recorded, after);
  }
}

TEST_F(ShutdownPrivilege, TheTokenFollowsTheWin32Rules) {
  LUID luid{};
  ASSERT_TRUE(LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &luid));
  EXPECT_EQ(luid.LowPart, 19u);
  EXPECT_EQ(luid.HighPart, 0);
  // A privilege name this machine does not know fails with ERROR_NO_SUCH_PRIVILEGE, and a lookup
  // on another system is refused.
  EXPECT_FALSE(LookupPrivilegeValueA(nullptr, "SeDebugPrivilege", &luid));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_PRIVILEGE));
  EXPECT_FALSE(LookupPrivilegeValueA("\\\\server", SE_SHUTDOWN_NAME, &luid));

  HANDLE token = nullptr;
  // 1234 is not a process handle, so this call and the adjustment below fail with
  // ERROR_INVALID_HANDLE.
  EXPECT_FALSE(OpenProcessToken(reinterpret_cast<HANDLE>(1234), TOKEN_ADJUST_PRIVILEGES, &token));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  TOKEN_PRIVILEGES enable = Shutdown(SE_PRIVILEGE_ENABLED);
  EXPECT_FALSE(AdjustTokenPrivileges(reinterpret_cast<HANDLE>(1234), FALSE, &enable, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
  // A privilege the token does not hold: success, with ERROR_NOT_ALL_ASSIGNED.
  TOKEN_PRIVILEGES other = Shutdown(SE_PRIVILEGE_ENABLED);
  // LUID 20 is not the shutdown privilege and is not held, yet the call reports success.
  other.Privileges[0].Luid = {20, 0};
  EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &other, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ALL_ASSIGNED));

  // The previous state names the privileges that changed, with their old state.
  TOKEN_PRIVILEGES previous{};
  DWORD length = 0;
  // A 4-byte buffer is too small; length reports the full sizeof(TOKEN_PRIVILEGES) that is needed.
  EXPECT_FALSE(AdjustTokenPrivileges(token, FALSE, &enable, 4, &previous, &length));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(length, sizeof(TOKEN_PRIVILEGES));
  // First enable: the privilege was disabled, so previous lists it with Attributes 0.
  ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &enable, sizeof previous, &previous, &length));
  EXPECT_EQ(previous.PrivilegeCount, 1u);
  EXPECT_EQ(previous.Privileges[0].Luid.LowPart, 19u);
  EXPECT_EQ(previous.Privileges[0].Attributes, 0u);
  // Enabling again changes nothing, so previous lists no privileges.
  ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &enable, sizeof previous, &previous, &length));
  EXPECT_EQ(previous.PrivilegeCount, 0u);
  TOKEN_PRIVILEGES disable = Shutdown(0);
  // Disabling changes it back, so previous shows it as enabled.
  ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &disable, sizeof previous, &previous, &length));
  EXPECT_EQ(previous.PrivilegeCount, 1u);
  EXPECT_EQ(previous.Privileges[0].Attributes, static_cast<DWORD>(SE_PRIVILEGE_ENABLED));

  // Asking for the previous state needs TOKEN_QUERY.
  HANDLE adjustOnly = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &adjustOnly));
  EXPECT_FALSE(AdjustTokenPrivileges(adjustOnly, FALSE, &enable, sizeof previous, &previous, &length));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace
