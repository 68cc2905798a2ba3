// What reaches the disk and when: a change is committed at once but synced
// only by RegFlushKey, and a flush with nothing new to write syncs nothing.
#include "ChildProcess.h"
#include "support/TestMachine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace {

// Counts fdatasync calls made on the registry's registry.db-wal file.
std::atomic<int> LogSyncs{0};

}  // namespace

// Every sync of the process passes through here on its way to the C library;
// those of the registry's write-ahead log are counted.
extern "C" int fdatasync(int fd) {
  // RTLD_NEXT finds the next fdatasync, the C library's, once. Every call is still forwarded, so
  // the sync itself happens.
  static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  // readlink writes no terminating null, so the returned size bounds the name.
  const ssize_t size = readlink(link, target, sizeof target);
  if (size > 0 && std::string_view(target, static_cast<size_t>(size)).ends_with("registry.db-wal")) ++LogSyncs;
  return real(fd);
}

namespace {

using velmora::test::TestMachine;

LONG SetDword(HKEY key, const char* name, DWORD number) {
  // The DWORD is passed by address as four bytes of REG_DWORD data.
  return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

LONG CreateAndFlush(const char* path) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  // Flushes the root HKEY_CURRENT_USER, not the key just created.
  rc = RegFlushKey(HKEY_CURRENT_USER);
  RegCloseKey(key);
  return rc;
}

TEST(RegistryDurability, OnlyAFlushAfterAChangeSyncsTheLog) {
  TestMachine machine;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Velmora", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The key's creation is synced here, so the first step's count starts from nothing pending.
  ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  DWORD number = 0;
  HKEY sub = nullptr;
  struct Step {
    const char* What;
    std::function<LONG()> Call;
    int Syncs;
  } steps[] = {
      {"a value set", [&] { return SetDword(key, "Counter", 1); }, 0},
      {"a key created",
       [&] {
         return RegCreateKeyExA(key, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
       },
       0},
      {"a value deleted", [&] { return RegDeleteValueA(key, "Counter"); }, 0},
      {"the flush after them", [&] { return RegFlushKey(key); }, 1},
      {"a second flush", [&] { return RegFlushKey(key); }, 0},
      {"a flush of a root", [] { return RegFlushKey(HKEY_LOCAL_MACHINE); }, 0},
      {"an existing key created and flushed", [] { return CreateAndFlush("Software\\Velmora"); }, 0},
      {"a read and a flush",
       [&] {
         DWORD size = sizeof number;
         RegQueryValueExA(key, "Counter", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size);
         return RegFlushKey(key);
       },
       0},
      {"a value set and flushed",
       [&] {
         const LONG rc = SetDword(key, "Counter", 2);
         // The flush runs only if the set succeeded. Otherwise the set's error code fails the
         // step's check.
         return rc == ERROR_SUCCESS ? RegFlushKey(key) : rc;
       },
       1},
      {"the same value set again and flushed",
       [&] {
         const LONG rc = SetDword(key, "Counter", 2);
         return rc == ERROR_SUCCESS ? RegFlushKey(key) : rc;
       },
       0},
      {"another process's change and a flush here",
       [&] {
         const auto [code, output] = registry_test::RunChild(machine, {"set", "Software\\Velmora", "Other", "3"});
         // A nonzero helper exit code is returned as the step's failure code.
         return code == 0 ? RegFlushKey(key) : static_cast<LONG>(code);
       },
       1},
  };
  // Each step's syncs are counted as the change in LogSyncs across its call, so earlier steps
  // don't add to it.
  for (const Step& step : steps) {
    const int before = LogSyncs;
    EXPECT_EQ(step.Call(), ERROR_SUCCESS) << step.What;
    EXPECT_EQ(LogSyncs - before, step.Syncs) << step.What;
  }
  RegCloseKey(sub);
  RegCloseKey(key);
}

}  // namespace
