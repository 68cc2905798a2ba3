// GetVersionExA reports the machine's Windows as machine.ini states it.
#include "support/TestMachine.h"

#include <windows.h>

#include <platform/Machine.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

TEST(GetVersionExA, ReportsThePlatformVersionAndBuildOfMachineIni) {
  TestMachine machine;
  struct Case {
    const char* Ini;
    DWORD Platform;
    DWORD Major;
    DWORD Minor;
    DWORD Build;
  };
  // An empty file gives NT 5.1 build 2600; without platform the answer is still NT, CRLF line ends
  // read like LF, and an unknown key such as account is ignored.
  const std::vector<Case> cases = {
      {"", VER_PLATFORM_WIN32_NT, 5, 1, 2600},
      {"platform=NT\nversion=5.0\nbuild=2195\n", VER_PLATFORM_WIN32_NT, 5, 0, 2195},
      {"platform=9x\nversion=4.10\nbuild=2222\n", VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222},
      {"platform=9x\nversion=4.90\nbuild=3000\naccount=user\n", VER_PLATFORM_WIN32_WINDOWS, 4, 90, 3000},
      {"version=6.1\nbuild=7601\n", VER_PLATFORM_WIN32_NT, 6, 1, 7601},
      {"platform=NT\r\nversion=5.2\r\nbuild=3790\r\n", VER_PLATFORM_WIN32_NT, 5, 2, 3790},
  };
  for (const Case& c : cases) {
    WriteHostFile(machine.Machine / "machine.ini", c.Ini);
    // Rereads machine.ini after each rewrite, so every case sees its own file.
    platform::SelectMachine(machine.Machine);
    OSVERSIONINFOA info;
    // The 'x' fill shows any field the call leaves unwritten.
    std::memset(&info, 'x', sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info)) << c.Ini;
    // 148 is sizeof(OSVERSIONINFOA), five DWORDs and a 128-byte service-pack string, and the size
    // must come back unchanged.
    EXPECT_EQ(info.dwOSVersionInfoSize, 148u);
    EXPECT_EQ(info.dwPlatformId, c.Platform) << c.Ini;
    EXPECT_EQ(info.dwMajorVersion, c.Major) << c.Ini;
    EXPECT_EQ(info.dwMinorVersion, c.Minor) << c.Ini;
    EXPECT_EQ(info.dwBuildNumber, c.Build) << c.Ini;
    EXPECT_EQ(info.szCSDVersion[0], 0) << c.Ini;
  }
}

TEST(GetVersionExA, RefusesARecordOfAnotherSize) {
  TestMachine machine;
  // Only exactly 148 is taken: 0, one byte short, one byte over, and 156, the size of
  // OSVERSIONINFOEXA, all fail.
  for (DWORD size : {0u, 147u, 149u, 156u}) {
    OSVERSIONINFOA info;
    std::memset(&info, 'x', sizeof info);
    info.dwOSVersionInfoSize = size;
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(GetVersionExA(&info)) << size;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << size;
    // Each 'x' byte is 0x78, so a field the call left alone reads 0x78787878.
    EXPECT_EQ(info.dwPlatformId, 0x78787878u) << size;  // untouched
  }
}

}  // namespace
