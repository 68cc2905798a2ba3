// Reads, writes, sizes and flushes on the handles of CreateFileA.
#include "StoreTesting.h"
#include "support/FileSizeLimit.h"

#include <windows.h>

#include <platform/FlushObserver.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace velmora::test;

// Every test gets its own TestMachine. The handles it opens are kept so that they are closed when
// the test ends.
class FileIO : public ::testing::Test {
 protected:
  // OPEN_ALWAYS creates a missing file empty, and sharing both reads and writes lets a test open
  // one file several times. Failed opens are not kept, so INVALID_HANDLE_VALUE is never closed.
  HANDLE Open(const char* name, DWORD access = GENERIC_READ | GENERIC_WRITE) {
    HANDLE handle = CreateFileA((Machine.ProgramWinPath() + name).c_str(), access,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) Opened.push_back(handle);
    return handle;
  }
  ~FileIO() override {
    for (HANDLE handle : Opened) CloseHandle(handle);
  }
  // Reads the file through the host path rather than through a handle, so it shows only what
  // actually reached the file.
  std::string Host(const char* name) const { return ReadHostFile(Machine.Program / name); }
  TestMachine Machine;
  std::vector<HANDLE> Opened;
};

// Splits a 64-bit offset into two DWORD halves, so 0x100000004 gives Offset 4 and OffsetHigh 1.
OVERLAPPED At(uint64_t offset) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(offset);
  overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return overlapped;
}

TEST_F(FileIO, PositionedWritesAndReads) {
  HANDLE file = Open("f");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  OVERLAPPED at4 = At(4), at0 = At(0), at2 = At(2), at9 = At(9), at50 = At(50);
  // The count starts at 99 so the test can see that WriteFile overwrote it.
  DWORD done = 99;
  EXPECT_TRUE(WriteFile(file, "5678", 4, &done, &at4));
  EXPECT_EQ(done, 4u);
  EXPECT_EQ(Host("f"), std::string(4, '\0') + "5678") << "the gap before a write reads as zeros";
  EXPECT_TRUE(WriteFile(file, "1234", 4, &done, &at0));
  LARGE_INTEGER size{};
  EXPECT_TRUE(GetFileSizeEx(file, &size));
  EXPECT_EQ(size.QuadPart, 8);

  char buffer[16] = {};
  EXPECT_TRUE(ReadFile(file, buffer, 4, &done, &at2));
  EXPECT_EQ(std::string(buffer, done), "3456");
  // The file holds 8 bytes, so asking for 16 from offset 2 returns the 6 that remain.
  EXPECT_TRUE(ReadFile(file, buffer, 16, &done, &at2));
  EXPECT_EQ(std::string(buffer, done), "345678") << "a read past the end gives what is there";
  // Reads starting at or beyond the end succeed but return zero bytes rather than failing.
  EXPECT_TRUE(ReadFile(file, buffer, 4, &done, &at9));
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(ReadFile(file, buffer, 4, &done, &at50));
  EXPECT_EQ(done, 0u);
}

TEST_F(FileIO, WithoutAnOffsetTheFilePointerMoves) {
  HANDLE file = Open("f");
  DWORD done = 0;
  // With no OVERLAPPED, each write goes to the handle's own file pointer, so the second write
  // lands at offset 3.
  EXPECT_TRUE(WriteFile(file, "abc", 3, &done, nullptr));
  EXPECT_TRUE(WriteFile(file, "de", 2, &done, nullptr));
  EXPECT_EQ(Host("f"), "abcde");
  // A second handle has its own pointer starting at 0. After reading 2 bytes, only 3 remain for
  // the larger request.
  HANDLE other = Open("f");
  char buffer[8];
  EXPECT_TRUE(ReadFile(other, buffer, 2, &done, nullptr));
  EXPECT_TRUE(ReadFile(other, buffer + 2, 8, &done, nullptr));
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(std::string(buffer, 5), "abcde");
}

TEST_F(FileIO, AccessAndHandleErrors) {
  WriteHostFile(Machine.Program / "f", "data");
  HANDLE readOnly = Open("f", GENERIC_READ);
  HANDLE writeOnly = Open("f", GENERIC_WRITE);
  OVERLAPPED at0 = At(0);
  char buffer[4];
  // The count starts at 7 to show that a refused write resets it to zero.
  DWORD done = 7;
  EXPECT_FALSE(WriteFile(readOnly, "x", 1, &done, &at0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(done, 0u);
  EXPECT_FALSE(FlushFileBuffers(readOnly));
  EXPECT_FALSE(ReadFile(writeOnly, buffer, 1, &done, &at0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Host("f"), "data");
  LARGE_INTEGER size{};
  EXPECT_FALSE(GetFileSizeEx(INVALID_HANDLE_VALUE, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buffer, 1, &done, &at0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FileIO, AWriteBeyondTheRoomLeftFailsAsADiskFull) {
  HANDLE file = Open("f");
  OVERLAPPED at0 = At(0);
  DWORD done = 0;
  const std::string data(10, 'x');
  {
    // While full is alive, the 10-byte write fails with ERROR_DISK_FULL. The first 6 bytes still
    // reach the file, and done reports those 6.
    const FileSizeLimit full(6);
    EXPECT_FALSE(WriteFile(file, data.data(), 10, &done, &at0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  }
  EXPECT_EQ(done, 6u);
  EXPECT_EQ(Host("f"), std::string(6, 'x'));
}

TEST_F(FileIO, FlushesAreSeenByTheirObserver) {
  HANDLE file = Open("f");
  std::vector<HANDLE> flushed;
  platform::ObserveFlushes([&](HANDLE handle) { flushed.push_back(handle); });
  OVERLAPPED at0 = At(0);
  DWORD done = 0;
  WriteFile(file, "x", 1, &done, &at0);
  EXPECT_TRUE(FlushFileBuffers(file));
  platform::ObserveFlushes({});
  EXPECT_TRUE(FlushFileBuffers(file));
  EXPECT_EQ(flushed, std::vector<HANDLE>{file});
}

TEST_F(FileIO, InformationTellsFilesApartAndSeesARemovedOne) {
  // a and again name one file, so their file index and volume serial match, while b's index
  // differs.
  HANDLE a = Open("a"), again = Open("a"), b = Open("b");
  BY_HANDLE_FILE_INFORMATION ia{}, iagain{}, ib{};
  ASSERT_TRUE(GetFileInformationByHandle(a, &ia));
  ASSERT_TRUE(GetFileInformationByHandle(again, &iagain));
  ASSERT_TRUE(GetFileInformationByHandle(b, &ib));
  EXPECT_EQ(ia.nNumberOfLinks, 1u);
  EXPECT_EQ(ia.nFileIndexLow, iagain.nFileIndexLow);
  EXPECT_EQ(ia.dwVolumeSerialNumber, iagain.dwVolumeSerialNumber);
  EXPECT_NE(ia.nFileIndexLow, ib.nFileIndexLow);
  OVERLAPPED at0 = At(0);
  DWORD done = 0;
  WriteFile(a, "hello", 5, &done, &at0);
  // The size seen through again includes the 5 bytes written through a.
  ASSERT_TRUE(GetFileInformationByHandle(again, &iagain));
  EXPECT_EQ(iagain.nFileSizeLow, 5u);
  // Removing the file from the host leaves the open handle usable, and it then reports zero links.
  std::filesystem::remove(Machine.Program / "a");
  ASSERT_TRUE(GetFileInformationByHandle(a, &ia));
  EXPECT_EQ(ia.nNumberOfLinks, 0u);
}

}  // namespace
