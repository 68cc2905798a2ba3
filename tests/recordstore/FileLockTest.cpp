/*
 * Checks how CreateFileA handles each creation disposition and share mode, and how LockFileEx and
 * UnlockFileEx behave on byte ranges, using files in the test machine's program folder. Each test
 * first writes the file through the host, then opens handles through Open, which always asks for
 * read-write access with write-through. The lock tests cover several cases: two handles of one
 * process, shared against exclusive locks, unlocks that must match exactly, bad arguments, and a
 * lock held by a forked child that is kept in step with the parent through two pipes.
 */
#include "StoreTesting.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace velmora::test;

class FileLock : public ::testing::Test {
 protected:
  std::string Win(const char* name) const { return Machine.ProgramWinPath() + name; }
  // The default OPEN_EXISTING needs the file to be there already, and the default share mode lets
  // further read-write handles open beside this one.
  HANDLE Open(const char* name, DWORD disposition = OPEN_EXISTING,
              DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE) {
    return CreateFileA(Win(name).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, disposition,
                       FILE_FLAG_WRITE_THROUGH, nullptr);
  }
  TestMachine Machine;
};

// Only the low offset is set, since every range here lies in the first few bytes.
OVERLAPPED At(DWORD offset) {
  OVERLAPPED overlapped{};
  overlapped.Offset = offset;
  return overlapped;
}

TEST_F(FileLock, CreationDispositions) {
  struct Case {
    const char* what;
    bool exists;
    DWORD disposition;
    bool opens;
    DWORD error;
    const char* contentAfter;  // null: no file
  };
  const Case cases[] = {
      {"open a missing file", false, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"open an existing file", true, OPEN_EXISTING, true, ERROR_SUCCESS, "data"},
      {"always-create a new file", false, CREATE_ALWAYS, true, ERROR_SUCCESS, ""},
      {"always-create over a file", true, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
      {"always-open a new file", false, OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
      {"always-open an existing file", true, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "data"},
      {"create-new over a file", true, CREATE_NEW, false, ERROR_FILE_EXISTS, "data"},
      {"truncate an existing file", true, TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""},
      {"truncate a missing file", false, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"unknown disposition", true, 9, false, ERROR_INVALID_PARAMETER, "data"},
  };
  // Each case starts from a missing file and creates it with "data" only when the case needs an
  // existing one, so no case sees the one before it.
  for (const Case& c : cases) {
    std::filesystem::remove(Machine.Program / "f");
    if (c.exists) WriteHostFile(Machine.Program / "f", "data");
    // A value no call would set is planted first, so a case expecting ERROR_SUCCESS passes only if
    // CreateFileA itself clears the error.
    SetLastError(12345);
    HANDLE h = Open("f", c.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(h));
    }
    // A null content means the failed call must not have left a file behind, for example when
    // opening or truncating a missing file.
    if (c.contentAfter == nullptr) {
      EXPECT_FALSE(std::filesystem::exists(Machine.Program / "f")) << c.what;
    } else {
      EXPECT_EQ(ReadHostFile(Machine.Program / "f"), c.contentAfter) << c.what;
    }
  }
}

TEST_F(FileLock, AMissingFolderIsAPathError) {
  EXPECT_EQ(Open("nowhere\\f"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileLock, ShareModesBetweenHandles) {
  WriteHostFile(Machine.Program / "f", "");
  // A share mode of 0 holds the file exclusively, so any second open fails with a sharing
  // violation until this handle is closed.
  HANDLE exclusive = Open("f", OPEN_EXISTING, 0);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open("f"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(exclusive);
  HANDLE shared = Open("f");
  ASSERT_NE(shared, INVALID_HANDLE_VALUE);
  HANDLE second = Open("f");
  EXPECT_NE(second, INVALID_HANDLE_VALUE);
  // Sharing only reads is refused because two handles with write access are already open.
  EXPECT_EQ(Open("f", OPEN_EXISTING, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
  CloseHandle(second);
  CloseHandle(shared);
}

TEST_F(FileLock, TwoHandlesOfOneProcessExcludeEachOther) {
  WriteHostFile(Machine.Program / "f", "");
  HANDLE a = Open("f"), b = Open("f");
  OVERLAPPED zero = At(0), four = At(4), two = At(2);
  // Handle a holds bytes 0 to 3. Range 2 to 5 overlaps them, so b is refused; range 4 to 7 only
  // touches them, so b gets it.
  ASSERT_TRUE(LockFileEx(a, LOCKFILE_EXCLUSIVE_LOCK, 0, 4, 0, &zero));
  EXPECT_FALSE(LockFileEx(b, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 4, 0, &zero));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
  EXPECT_FALSE(LockFileEx(b, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 4, 0, &two));
  EXPECT_TRUE(LockFileEx(b, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 4, 0, &four));
  EXPECT_FALSE(LockFileEx(a, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 4, 0, &zero))
      << "a handle's locks do not stack";
  EXPECT_TRUE(UnlockFileEx(a, 0, 4, 0, &zero));
  EXPECT_TRUE(LockFileEx(b, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 4, 0, &zero));
  CloseHandle(b);
  EXPECT_TRUE(LockFileEx(a, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 8, 0, &zero))
      << "closing a handle releases its locks";
  CloseHandle(a);
}

TEST_F(FileLock, SharedLocksAdmitEachOtherButNoExclusiveOne) {
  WriteHostFile(Machine.Program / "f", "");
  HANDLE a = Open("f"), b = Open("f");
  OVERLAPPED zero = At(0);
  // Leaving out LOCKFILE_EXCLUSIVE_LOCK asks for a shared lock, so both handles hold 0 to 3
  // together.
  EXPECT_TRUE(LockFileEx(a, LOCKFILE_FAIL_IMMEDIATELY, 0, 4, 0, &zero));
  EXPECT_TRUE(LockFileEx(b, LOCKFILE_FAIL_IMMEDIATELY, 0, 4, 0, &zero));
  EXPECT_FALSE(LockFileEx(b, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 4, 0, &zero));
  CloseHandle(a);
  CloseHandle(b);
}

TEST_F(FileLock, UnlockMustMatchALock) {
  WriteHostFile(Machine.Program / "f", "");
  HANDLE a = Open("f");
  OVERLAPPED zero = At(0), one = At(1);
  // An unlock must name a held range with the same offset and length. A range shifted by one byte,
  // one a byte shorter, or one already unlocked all fail.
  EXPECT_FALSE(UnlockFileEx(a, 0, 4, 0, &zero));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  ASSERT_TRUE(LockFileEx(a, LOCKFILE_EXCLUSIVE_LOCK, 0, 4, 0, &zero));
  EXPECT_FALSE(UnlockFileEx(a, 0, 4, 0, &one));
  EXPECT_FALSE(UnlockFileEx(a, 0, 3, 0, &zero));
  EXPECT_TRUE(UnlockFileEx(a, 0, 4, 0, &zero));
  EXPECT_FALSE(UnlockFileEx(a, 0, 4, 0, &zero));
  CloseHandle(a);
}

TEST_F(FileLock, BadHandlesAndArguments) {
  WriteHostFile(Machine.Program / "f", "");
  HANDLE a = Open("f");
  OVERLAPPED zero = At(0);
  // The third argument is the reserved word, and any value other than zero there is refused as an
  // invalid parameter, like a null OVERLAPPED or a length of zero.
  EXPECT_FALSE(LockFileEx(a, LOCKFILE_EXCLUSIVE_LOCK, 1, 4, 0, &zero));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(LockFileEx(a, LOCKFILE_EXCLUSIVE_LOCK, 0, 4, 0, nullptr));
  EXPECT_FALSE(LockFileEx(a, LOCKFILE_EXCLUSIVE_LOCK, 0, 0, 0, &zero));
  EXPECT_TRUE(CloseHandle(a));
  // Closing a handle a second time fails, so a closed handle counts as invalid.
  EXPECT_FALSE(CloseHandle(a));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(LockFileEx(INVALID_HANDLE_VALUE, LOCKFILE_EXCLUSIVE_LOCK, 0, 4, 0, &zero));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// A lock held by another process: the failing form fails at once, the
// waiting form returns once it is released.
TEST_F(FileLock, LocksOfAnotherProcess) {
  WriteHostFile(Machine.Program / "f", "");
  // The ready pipe lets the child tell the parent its lock is held, and the go pipe lets the
  // parent tell the child to release it.
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child ends with _exit, so it skips the atexit handlers and static destructors it shares
  // with the parent's test run. Exit status 1 reports a lock or pipe failure.
  if (child == 0) {
    HANDLE h = Open("f");
    OVERLAPPED zero = At(0);
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 4, 0, &zero)) _exit(1);
    char c;
    if (write(ready[1], "L", 1) != 1 || read(go[0], &c, 1) != 1) _exit(1);
    UnlockFileEx(h, 0, 4, 0, &zero);
    _exit(0);
  }
  char c;
  // The parent waits for the child's byte, so its first lock attempt always meets the child's
  // lock.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  HANDLE h = Open("f");
  OVERLAPPED zero = At(0), four = At(4);
  EXPECT_FALSE(LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 4, 0, &zero));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
  // Bytes 4 to 7 lie outside the child's range, so this lock succeeds while the child still holds
  // 0 to 3.
  EXPECT_TRUE(LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 4, 0, &four));
  ASSERT_EQ(write(go[1], "G", 1), 1);
  // This lock has no fail-immediately flag, so it waits until the child, told to go, unlocks 0 to
  // 3.
  EXPECT_TRUE(LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 4, 0, &zero));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  CloseHandle(h);
}

}  // namespace
