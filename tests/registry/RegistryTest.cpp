/*
 * Tests the registry calls of the Windows API, which keep their keys and values in registry.db, a
 * SQLite database in the folder of the machine a TestMachine provides. Most tests build a fresh
 * TestMachine, make keys and values through the helpers Create, Open and SetDword, and read them
 * back through Subkeys, ValueNames, SubkeyCount or the API itself. They check return codes,
 * case-insensitive lookup, enumeration order, buffer sizing, access rights and calls on deleted or
 * unknown handles. Other tests open or change registry.db directly with SQLite or the file system,
 * then check what every call returns and that the file is left as it was. Two parameterized
 * suites, RegistryForeignDatabase and RegistryFileFault, run one test body over a table of cases.
 */
#include "support/TestMachine.h"

#include <platform/Machine.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using velmora::test::TestMachine;

// Creates or opens name under parent and returns the handle. A failed call is recorded as a
// non-fatal failure tagged with the name, and the returned handle is then whatever RegCreateKeyExA
// left in it. disposition, when given, receives whether the key was made or found.
HKEY Create(HKEY parent, const char* name, DWORD* disposition = nullptr, REGSAM access = KEY_ALL_ACCESS) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, disposition),
            ERROR_SUCCESS)
      << name;
  return key;
}

// Passes the reserved argument as 0 and returns the call's code unchanged, so tests can expect
// failure codes as well as success.
LONG Open(HKEY parent, const char* name, REGSAM access, HKEY* key) {
  return RegOpenKeyExA(parent, name, 0, access, key);
}

// Stores number as REG_DWORD of sizeof number bytes, read from the by-value parameter, which lives
// until the call returns.
LONG SetDword(HKEY key, const char* name, DWORD number) {
  return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

// Asks for subkey names by index from 0 until ERROR_NO_MORE_ITEMS. Any other code fails the test
// and ends the loop, so a handle that keeps failing cannot loop forever.
std::vector<std::string> Subkeys(HKEY key) {
  std::vector<std::string> names;
  char name[300];
  for (DWORD i = 0;; ++i) {
    // The call overwrites size with the name's length, so it must be reset to the buffer size
    // before each index.
    DWORD size = sizeof name;
    const LONG rc = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(rc, ERROR_SUCCESS);
    if (rc != ERROR_SUCCESS) break;
    // The size given back counts the name's characters without the terminating null.
    EXPECT_EQ(size, std::strlen(name));
    names.push_back(name);
  }
  return names;
}

// Same walk as Subkeys over values; null type and data pointers ask for the names only.
std::vector<std::string> ValueNames(HKEY key) {
  std::vector<std::string> names;
  char name[300];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    const LONG rc = RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(rc, ERROR_SUCCESS);
    if (rc != ERROR_SUCCESS) break;
    names.push_back(name);
  }
  return names;
}

DWORD SubkeyCount(HKEY key) {
  // Starts at a value no test compares against, so a successful call that does not write the count
  // cannot pass as 0 or 1.
  DWORD count = 12345;
  EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  return count;
}

TEST(Registry, OpeningAMissingKeyFailsAndCreatesNothing) {
  TestMachine machine;
  // Preset to a non-null value, so the check below proves the failing call wrote null.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software\\Missing", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  // The failed open made no key: the root still has no subkeys.
  EXPECT_EQ(SubkeyCount(HKEY_CURRENT_USER), 0u);
  // Even a call that finds nothing leaves registry.db in the machine folder.
  EXPECT_TRUE(std::filesystem::exists(machine.Machine / "registry.db"));
}

TEST(Registry, AllSixRootsExistAndThePerformanceRootDoesNot) {
  TestMachine machine;
  // Each root holds exactly one subkey right after its own Probe is made. If any two roots shared
  // storage, the count would reach 2 at the second of them.
  for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG,
                    HKEY_DYN_DATA}) {
    HKEY key = Create(root, "Probe");
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(SubkeyCount(root), 1u);
  }
  HKEY key = nullptr;
  // The performance root takes no handle, not even with an empty subkey.
  EXPECT_EQ(Open(HKEY_PERFORMANCE_DATA, "", KEY_READ, &key), ERROR_INVALID_HANDLE);
}

TEST(Registry, CreateMakesEveryMissingLevelAndOpensAnExistingKey) {
  TestMachine machine;
  DWORD disposition = 0;
  // One call makes all three missing levels, and the disposition says the key is new.
  HKEY deep = Create(HKEY_CURRENT_USER, "Software\\Velmora\\Deep", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  // Other case and a trailing backslash still name the same keys.
  for (const char* path : {"Software", "Software\\Velmora", "software\\VELMORA\\deep", "Software\\Velmora\\Deep\\"}) {
    HKEY key = nullptr;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, path, KEY_READ, &key), ERROR_SUCCESS) << path;
    RegCloseKey(key);
  }
  // A second create in another case finds the key and reports it as existing rather than new.
  HKEY again = Create(HKEY_CURRENT_USER, "SOFTWARE\\velmora\\DEEP", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  ASSERT_EQ(SetDword(deep, "Shared", 7), ERROR_SUCCESS);
  DWORD number = 0;
  DWORD size = sizeof number;
  // A value set through the first handle is read through the second, by a name in another case, so
  // both handles name one key.
  EXPECT_EQ(RegQueryValueExA(again, "shared", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(number, 7u);
  HKEY software = nullptr;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software", KEY_READ, &software), ERROR_SUCCESS);
  // The middle level was made once and keeps the spelling of the first create.
  EXPECT_EQ(Subkeys(software), std::vector<std::string>{"Velmora"});
  for (HKEY key : {deep, again, software}) EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST(Registry, ASubkeyPathThatBeginsWithABackslashIsABadPathname) {
  TestMachine machine;
  HKEY parent = Create(HKEY_CURRENT_USER, "Parent");
  for (const char* path : {"\\", "\\Child", "\\Child\\Deeper"}) {
    // Preset to non-null so the check proves a refused path nulls the result.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegCreateKeyExA(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BAD_PATHNAME)
        << path;
    EXPECT_EQ(key, nullptr) << path;
  }
  // No refused path made a key under parent.
  EXPECT_EQ(SubkeyCount(parent), 0u);
  RegCloseKey(parent);
}

TEST(Registry, NamesKeepTheirCaseAndAreFoundIgnoringCaseInCodePage1251) {
  TestMachine machine;
  // Stored is the spelling a key and a value are made with; Asked is the same name in other
  // letters' case.
  struct Case {
    const char* Stored;
    const char* Asked;
  } cases[] = {
      {"MixedCase", "mIXEDcASE"},
      {"Привет", "ПРИВЕТ"},
      {"ёжик", "ЁЖИК"},
      {"Язык", "яЗЫК"},
      {"ҐІЇЄЎЏ", "ґіїєўџ"},
      {"ЂЃЉЊЌЋЈЅ", "ђѓљњќћјѕ"},
  };
  HKEY parent = Create(HKEY_CURRENT_USER, "Names");
  for (const Case& c : cases) {
    // The new handle is closed at once; only the key's existence matters here.
    RegCloseKey(Create(parent, c.Stored));
    HKEY key = nullptr;
    EXPECT_EQ(Open(parent, c.Asked, KEY_READ, &key), ERROR_SUCCESS) << c.Asked;
    RegCloseKey(key);
    // A value of the same name is set on parent, so both keys and values are looked up ignoring
    // case.
    ASSERT_EQ(SetDword(parent, c.Stored, 1), ERROR_SUCCESS);
    DWORD size = 0;
    // Null data with a size asks only for the size, here 4 bytes of the DWORD.
    EXPECT_EQ(RegQueryValueExA(parent, c.Asked, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS) << c.Asked;
    EXPECT_EQ(size, 4u);
  }
  std::vector<std::string> stored;
  for (const Case& c : cases) stored.push_back(c.Stored);
  // Enumeration gives each value name in its stored spelling and in the order the values were
  // made.
  EXPECT_EQ(ValueNames(parent), stored);
  // A different letter is a different name.
  HKEY key = nullptr;
  EXPECT_EQ(Open(parent, "Привод", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  RegCloseKey(parent);
}

TEST(Registry, SubkeysEnumerateInCaseInsensitiveOrderAndValuesInCreationOrder) {
  TestMachine machine;
  HKEY parent = Create(HKEY_CURRENT_USER, "Order");
  // Made in the order b, Б, C, а, A.
  for (const char* name : {"b", "Б", "C", "а", "A"}) RegCloseKey(Create(parent, name));
  // Enumerated sorted ignoring case, Latin before Cyrillic: A, b, C, а, Б, not in the order they
  // were made.
  EXPECT_EQ(Subkeys(parent), (std::vector<std::string>{"A", "b", "C", "а", "Б"}));
  char name[8];
  DWORD size = sizeof name;
  // Index 5 equals the count of subkeys, so it is one past the last.
  EXPECT_EQ(RegEnumKeyExA(parent, 5, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  // Values, unlike subkeys, enumerate in the order they were made, not sorted.
  for (const char* value : {"zeta", "Alpha", "mid"}) ASSERT_EQ(SetDword(parent, value, 1), ERROR_SUCCESS);
  // Setting again keeps the value's place and its first spelling.
  ASSERT_EQ(SetDword(parent, "ALPHA", 2), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(parent), (std::vector<std::string>{"zeta", "Alpha", "mid"}));
  size = sizeof name;
  // Index 3 equals the count of values, one past the last.
  EXPECT_EQ(RegEnumValueA(parent, 3, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(parent);
}

TEST(Registry, AValueKeepsAnyTypeAndExactlyItsBytes) {
  TestMachine machine;
  // Each case is a value's name, type and exact bytes. They include the empty name, embedded null
  // bytes, empty data, a type given as a raw number and a value of 70000 bytes.
  struct Case {
    const char* Name;
    DWORD Type;
    std::string Bytes;
  } cases[] = {
      {"", REG_SZ, "default"},
      {"text", REG_SZ, "Printers"},
      {"zeros", REG_BINARY, std::string("\0a\0\0", 4)},
      {"empty", REG_SZ, ""},
      {"dword", REG_DWORD, std::string("\x00\x40\x00\x00", 4)},
      {"qword", REG_QWORD, std::string(8, '\x7f')},
      {"odd", 0xDEADBEEF, "x"},
      {"big", REG_BINARY, std::string(70000, '\xAB')},
  };
  HKEY key = Create(HKEY_CURRENT_USER, "Types");
  for (const Case& c : cases)
    ASSERT_EQ(RegSetValueExA(key, c.Name, 0, c.Type, reinterpret_cast<const BYTE*>(c.Bytes.data()),
                             static_cast<DWORD>(c.Bytes.size())),
              ERROR_SUCCESS);
  for (const Case& c : cases) {
    // The buffer is 4 bytes longer than needed and filled with '#'. For "text" it is 12 bytes,
    // size comes back as 8 and bytes 8 to 11 must still be "####", so exactly the stored bytes are
    // written.
    std::string data(c.Bytes.size() + 4, '#');
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(data.size());
    ASSERT_EQ(RegQueryValueExA(key, c.Name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size),
              ERROR_SUCCESS)
        << c.Name;
    EXPECT_EQ(type, c.Type) << c.Name;
    // REG_SZ data comes back exactly as stored: "Printers" gives 8 bytes, with no terminating null
    // added.
    EXPECT_EQ(data.substr(0, size), c.Bytes) << c.Name;
    EXPECT_EQ(data.substr(size), "####") << c.Name;
  }
  // The default value is named by "" and by a null name alike.
  DWORD size = 0;
  // A null name with null data asks for the default value's size: 7, the length of "default".
  EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 7u);
  RegCloseKey(key);
}

TEST(Registry, SettingAValueAgainKeepsTheLatestTypeAndBytes) {
  TestMachine machine;
  HKEY key = Create(HKEY_CURRENT_USER, "Again");
  // Each case replaces the one value "v", changing its type, its length in both directions, and
  // down to zero bytes.
  struct Case {
    DWORD Type;
    std::string Bytes;
  } cases[] = {
      {REG_DWORD, std::string("\x01\x00\x00\x00", 4)}, {REG_DWORD, std::string("\x01\x00\x00\x00", 4)},
      {REG_BINARY, std::string("\x01\x00\x00\x00", 4)}, {REG_BINARY, std::string("\x01\x00\x00", 3)},
      {REG_BINARY, ""},                                  {REG_SZ, ""},
      {REG_SZ, "1"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(RegSetValueExA(key, "v", 0, c.Type, reinterpret_cast<const BYTE*>(c.Bytes.data()),
                             static_cast<DWORD>(c.Bytes.size())),
              ERROR_SUCCESS);
    // An 8-byte buffer holds every case; only the first size bytes are compared.
    std::string data(8, '#');
    DWORD type = 0, size = static_cast<DWORD>(data.size());
    ASSERT_EQ(RegQueryValueExA(key, "v", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.Type);
    EXPECT_EQ(data.substr(0, size), c.Bytes);
  }
  // Each set replaced "v" rather than adding a value.
  EXPECT_EQ(ValueNames(key), std::vector<std::string>{"v"});
  RegCloseKey(key);
}

// The log of changes is copied into the database once it holds about a
// thousand pages, and then written from its start again; a connection still
// reading at its commit would keep that from ever happening.
TEST(Registry, ManyWritesKeepTheLogOfChangesBounded) {
  TestMachine machine;
  HKEY key = Create(HKEY_CURRENT_USER, "Busy");
  constexpr DWORD kWrites = 5000;
  // 5000 separate commits, one per call.
  for (DWORD n = 1; n <= kWrites; ++n) ASSERT_EQ(SetDword(key, "v", n), ERROR_SUCCESS);
  RegCloseKey(key);
  // Each write adds at least one page of 4 KiB to the log.
  constexpr std::uintmax_t kMostPagesKept = 2000;
  // The bound is 2000 × 4096 = 8,192,000 bytes. A log that was never started over would hold at
  // least 5000 pages, 20,480,000 bytes.
  EXPECT_LT(std::filesystem::file_size(machine.Machine / "registry.db-wal"), kMostPagesKept * 4096);
}

TEST(Registry, TheDefaultValueEnumeratesWithAnEmptyName) {
  TestMachine machine;
  HKEY key = Create(HKEY_CURRENT_USER, "Default");
  for (const char* name : {"", "after"})
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 0), ERROR_SUCCESS) << name;
  char name[8];
  // Name and data are filled with '#' so any byte the call writes shows.
  std::memset(name, '#', sizeof name);
  BYTE data[4] = {'#', '#', '#', '#'};
  DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
  // Index 0 is the default value, as it was made first and values enumerate in creation order.
  ASSERT_EQ(RegEnumValueA(key, 0, name, &nameSize, nullptr, &type, data, &dataSize), ERROR_SUCCESS);
  // The default value's name has length 0: only the terminating null is written, and the next byte
  // stays '#'.
  EXPECT_EQ(nameSize, 0u);
  EXPECT_EQ(name[0], 0);
  EXPECT_EQ(name[1], '#');
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // Zero bytes of data are reported and none written.
  EXPECT_EQ(dataSize, 0u);
  EXPECT_EQ(data[0], '#');
  // ValueNames gives the default value as an empty string.
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"", "after"}));
  RegCloseKey(key);
}

TEST(Registry, SmallBuffersGiveMoreDataAndWriteNothing) {
  TestMachine machine;
  HKEY key = Create(HKEY_CURRENT_USER, "Buffers");
  RegCloseKey(Create(key, "abcd"));
  ASSERT_EQ(RegSetValueExA(key, "name", 0, REG_SZ, reinterpret_cast<const BYTE*>("123456"), 6), ERROR_SUCCESS);

  char name[16];
  std::memset(name, '#', sizeof name);
  // A size of 4 leaves no room for "abcd" and its null, so the call gives ERROR_MORE_DATA and
  // writes no byte.
  DWORD size = 4;
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(name[0], '#');
  size = 5;
  // A size of 5 fits the name and null; the size given back is 4, without the null.
  EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::string(name), "abcd");
  EXPECT_EQ(size, 4u);

  std::memset(name, '#', sizeof name);
  BYTE data[16];
  std::memset(data, '#', sizeof data);
  DWORD nameSize = 4;
  DWORD dataSize = sizeof data;
  // The name does not fit, so neither name nor data is written, though the data would fit.
  EXPECT_EQ(RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr, data, &dataSize), ERROR_MORE_DATA);
  EXPECT_EQ(name[0], '#');
  EXPECT_EQ(data[0], '#');
  nameSize = 5;
  dataSize = 5;
  // The name fits but 5 bytes of data do not: nothing is written, and dataSize becomes the 6 bytes
  // needed.
  EXPECT_EQ(RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr, data, &dataSize), ERROR_MORE_DATA);
  EXPECT_EQ(name[0], '#');
  EXPECT_EQ(data[0], '#');
  EXPECT_EQ(dataSize, 6u);
  nameSize = 5;
  DWORD type = 0;
  // dataSize still holds the 6 the last call gave back, so the same call now succeeds.
  EXPECT_EQ(RegEnumValueA(key, 0, name, &nameSize, nullptr, &type, data, &dataSize), ERROR_SUCCESS);
  EXPECT_EQ(std::string(name), "name");
  EXPECT_EQ(nameSize, 4u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), dataSize), "123456");

  // RegQueryValueExA: a null buffer asks for the size; a small one is refused.
  dataSize = 0;
  // A null buffer asks only for the size: 6 for "123456".
  EXPECT_EQ(RegQueryValueExA(key, "name", nullptr, nullptr, nullptr, &dataSize), ERROR_SUCCESS);
  EXPECT_EQ(dataSize, 6u);
  std::memset(data, '#', sizeof data);
  dataSize = 5;
  // A buffer one byte short is refused, its needed size given back and its bytes left as '#'.
  EXPECT_EQ(RegQueryValueExA(key, "name", nullptr, nullptr, data, &dataSize), ERROR_MORE_DATA);
  EXPECT_EQ(dataSize, 6u);
  EXPECT_EQ(data[0], '#');
  // dataSize is 6 from above; an unknown name gives ERROR_FILE_NOT_FOUND before any size matters.
  EXPECT_EQ(RegQueryValueExA(key, "missing", nullptr, nullptr, data, &dataSize), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST(Registry, QueryInfoGivesCountsAndLongestSizes) {
  TestMachine machine;
  HKEY key = Create(HKEY_CURRENT_USER, "Info");
  // The outputs are preset to 9 so zeros prove the call wrote them; security starts at 0.
  DWORD subkeys = 9, maxSubkey = 9, values = 9, maxName = 9, maxData = 9, security = 0;
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values, &maxName,
                             &maxData, &security, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(std::vector<DWORD>({subkeys, maxSubkey, values, maxName, maxData}), std::vector<DWORD>(5, 0));
  // Even an empty key reports a security descriptor of some length.
  EXPECT_GT(security, 0u);

  for (const char* name : {"ab", "Длинное имя", "x"}) RegCloseKey(Create(key, name));
  ASSERT_EQ(SetDword(key, "short", 1), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "the longest name", 0, REG_SZ, reinterpret_cast<const BYTE*>("ab"), 2),
            ERROR_SUCCESS);
  const std::string big(300, 'b');
  ASSERT_EQ(RegSetValueExA(key, "b", 0, REG_BINARY, reinterpret_cast<const BYTE*>(big.data()), 300),
            ERROR_SUCCESS);
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values, &maxName,
                             &maxData, &security, nullptr),
            ERROR_SUCCESS);
  // Three subkeys: ab, Длинное имя and x.
  EXPECT_EQ(subkeys, 3u);
  // 11 is the length of "Длинное имя" in characters: 7 letters, a space and 3 more letters.
  EXPECT_EQ(maxSubkey, 11u);
  // Three values: short, the longest name and b.
  EXPECT_EQ(values, 3u);
  // 16 is the length of "the longest name": 3 + 1 + 7 + 1 + 4.
  EXPECT_EQ(maxName, 16u);
  // The 300-byte value "b" is the largest data.
  EXPECT_EQ(maxData, 300u);
  RegCloseKey(key);
}

// More values than the registry keeps in memory between calls: each one is
// still given as it is, in its place, and a changed one as it is now.
TEST(Registry, AKeyOfManyValuesEnumeratesWholeAgainAndAgain) {
  TestMachine machine;
  HKEY key = Create(HKEY_CURRENT_USER, "Many");
  const DWORD kValues = 5000;
  std::vector<std::string> names;
  // Names run v0 to v4999, each value's DWORD being its index.
  for (DWORD i = 0; i < kValues; ++i) {
    names.push_back("v" + std::to_string(i));
    ASSERT_EQ(SetDword(key, names.back().c_str(), i), ERROR_SUCCESS);
  }
  // Two whole walks, each of all 5000 names in creation order.
  for (int round = 0; round < 2; ++round) EXPECT_EQ(ValueNames(key), names) << "round " << round;
  // Changes one value after the walks, so the read below checks its new data.
  ASSERT_EQ(SetDword(key, "v7", 70), ERROR_SUCCESS);
  for (DWORD i : {7u, kValues - 1}) {
    DWORD number = 0, size = sizeof number;
    ASSERT_EQ(RegQueryValueExA(key, names[i].c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size),
              ERROR_SUCCESS);
    // v7 now gives 70, while the last value, v4999, keeps its own number.
    EXPECT_EQ(number, i == 7 ? 70u : i);
  }
  RegCloseKey(key);
}

TEST(Registry, DeletingKeysAndValues) {
  TestMachine machine;
  HKEY key = Create(HKEY_CURRENT_USER, "Del");
  // One call makes both Parent and Child.
  RegCloseKey(Create(key, "Parent\\Child"));
  // A key that still has a subkey is not deleted: ERROR_ACCESS_DENIED.
  EXPECT_EQ(RegDeleteKeyA(key, "Parent"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(key, "Missing"), ERROR_FILE_NOT_FOUND);
  // A path in other case deletes the deepest level only, which leaves Parent empty and so
  // deletable.
  EXPECT_EQ(RegDeleteKeyA(key, "parent\\CHILD"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(key, "Parent"), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyCount(key), 0u);
  // An empty subkey would name the root itself, and that is refused.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);

  ASSERT_EQ(SetDword(key, "v", 1), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "missing"), ERROR_FILE_NOT_FOUND);
  // Deleting a value ignores case; a second delete finds nothing.
  EXPECT_EQ(RegDeleteValueA(key, "V"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key, "v"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ValueNames(key), std::vector<std::string>{});
  RegCloseKey(key);
}

TEST(Registry, EveryCallOnADeletedKeyGivesKeyDeleted) {
  TestMachine machine;
  HKEY key = Create(HKEY_CURRENT_USER, "Doomed");
  ASSERT_EQ(SetDword(key, "v", 1), ERROR_SUCCESS);
  // The key is deleted through the root while key still holds a handle to it.
  ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Doomed"), ERROR_SUCCESS);
  // A key of the same name made anew is another key.
  RegCloseKey(Create(HKEY_CURRENT_USER, "Doomed"));

  char name[16];
  BYTE data[16];
  DWORD size = sizeof name, dataSize = sizeof data, count = 0;
  HKEY other = nullptr;
  DWORD number = 1;
  struct Case {
    const char* Call;
    LONG Result;
  } cases[] = {
      {"RegOpenKeyExA", Open(key, "", KEY_READ, &other)},
      {"RegCreateKeyExA",
       RegCreateKeyExA(key, "Sub", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &other, nullptr)},
      {"RegQueryInfoKeyA", RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr)},
      {"RegEnumKeyExA", RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr)},
      {"RegEnumValueA", RegEnumValueA(key, 0, name, &size, nullptr, nullptr, data, &dataSize)},
      {"RegQueryValueExA", RegQueryValueExA(key, "v", nullptr, nullptr, data, &dataSize)},
      {"RegSetValueExA", RegSetValueExA(key, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4)},
      {"RegDeleteValueA", RegDeleteValueA(key, "v")},
      {"RegDeleteKeyA", RegDeleteKeyA(key, "Sub")},
      {"RegFlushKey", RegFlushKey(key)},
  };
  // Each call through the stale handle gives ERROR_KEY_DELETED and does not reach the new key of
  // the same name.
  for (const Case& c : cases) EXPECT_EQ(c.Result, ERROR_KEY_DELETED) << c.Call;
  // Closing a deleted key's handle still succeeds once; the second close finds no such handle.
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  HKEY fresh = nullptr;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, "Doomed", KEY_READ, &fresh), ERROR_SUCCESS);
  // The new key is empty, so neither the set nor the create through the stale handle landed on it.
  EXPECT_EQ(ValueNames(fresh), std::vector<std::string>{});
  EXPECT_EQ(SubkeyCount(fresh), 0u);
  RegCloseKey(fresh);
}

TEST(Registry, HandlesOpenAnEmptyNameAndFailOnceUnknown) {
  TestMachine machine;
  HKEY key = Create(HKEY_CURRENT_USER, "Same");
  HKEY byEmpty = nullptr, byNull = nullptr;
  // An empty or a null subkey opens the same key again as a new handle.
  ASSERT_EQ(Open(key, "", KEY_ALL_ACCESS, &byEmpty), ERROR_SUCCESS);
  ASSERT_EQ(Open(key, nullptr, KEY_ALL_ACCESS, &byNull), ERROR_SUCCESS);
  // Each open gives a handle of its own value, distinct from key and from each other.
  EXPECT_NE(byEmpty, key);
  EXPECT_NE(byNull, byEmpty);
  ASSERT_EQ(SetDword(byNull, "through", 3), ERROR_SUCCESS);
  // A value set through one handle is seen through the other.
  EXPECT_EQ(ValueNames(byEmpty), std::vector<std::string>{"through"});
  for (HKEY h : {byEmpty, byNull, key}) EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
  // Once closed, a handle is refused by later calls.
  EXPECT_EQ(SetDword(key, "v", 1), ERROR_INVALID_HANDLE);
  // A value that was never a handle is refused the same way.
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x12345)), ERROR_INVALID_HANDLE);
  // Closing a root handle succeeds, and the root is still usable after it.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST(Registry, HandlesOfAnotherMachineFail) {
  HKEY key = nullptr;
  {
    TestMachine first;
    // The handle comes from a machine whose TestMachine ends at the brace.
    key = Create(HKEY_CURRENT_USER, "Old");
  }
  TestMachine second;
  // On the second machine that handle is unknown, for writes and for close alike.
  EXPECT_EQ(SetDword(key, "v", 1), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  HKEY old = nullptr;
  // The second machine has no key of the first.
  EXPECT_EQ(Open(HKEY_CURRENT_USER, "Old", KEY_READ, &old), ERROR_FILE_NOT_FOUND);
}

// What was read on one machine is nothing to another machine selected later.
TEST(Registry, AnotherMachineIsReadAfresh) {
  // Returns the code of the open if it fails, or else the code of the query, closing the key
  // either way.
  const auto read = [](DWORD& number) {
    HKEY key = nullptr;
    LONG rc = Open(HKEY_CURRENT_USER, "Same", KEY_READ, &key);
    if (rc != ERROR_SUCCESS) return rc;
    DWORD size = sizeof number;
    rc = RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size);
    RegCloseKey(key);
    return rc;
  };
  DWORD number = 0;
  {
    TestMachine first;
    HKEY key = Create(HKEY_CURRENT_USER, "Same");
    ASSERT_EQ(SetDword(key, "v", 1), ERROR_SUCCESS);
    RegCloseKey(key);
    // Read twice, so the second read follows one already made on this machine.
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(read(number), ERROR_SUCCESS);
      EXPECT_EQ(number, 1u);
    }
  }
  TestMachine second;
  // The key read twice on the first machine is not found on the second.
  EXPECT_EQ(read(number), ERROR_FILE_NOT_FOUND);
  HKEY key = Create(HKEY_CURRENT_USER, "Same");
  ASSERT_EQ(SetDword(key, "v", 2), ERROR_SUCCESS);
  RegCloseKey(key);
  // Gives 2, the second machine's value, not the 1 read earlier.
  ASSERT_EQ(read(number), ERROR_SUCCESS);
  EXPECT_EQ(number, 2u);
}

TEST(Registry, AUserReadsButCannotWriteTheLocalMachine) {
  TestMachine machine;
  // Made before the account changes below, so the key and value exist for the user to read.
  HKEY software = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor");
  ASSERT_EQ(SetDword(software, "Setting", 5), ERROR_SUCCESS);
  RegCloseKey(software);
  // From here on, calls are made as the account "user".
  machine.SetAccount("user");

  struct Case {
    const char* Right;
    REGSAM Access;
  } writes[] = {
      {"KEY_ALL_ACCESS", KEY_ALL_ACCESS}, {"KEY_WRITE", KEY_WRITE},     {"KEY_SET_VALUE", KEY_SET_VALUE},
      {"KEY_CREATE_SUB_KEY", KEY_CREATE_SUB_KEY}, {"KEY_CREATE_LINK", KEY_CREATE_LINK}, {"DELETE", DELETE},
      {"WRITE_DAC", WRITE_DAC},           {"WRITE_OWNER", WRITE_OWNER}, {"GENERIC_WRITE", 0x40000000},
  };
  for (const Case& c : writes) {
    HKEY key = nullptr;
    // Each right is refused both when opening and when creating the existing key.
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", c.Access, &key), ERROR_ACCESS_DENIED) << c.Right;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", 0, nullptr, REG_OPTION_NON_VOLATILE, c.Access,
                              nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED)
        << c.Right;
  }
  HKEY key = nullptr;
  // Making a new key is refused even when only read access is asked for.
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ,
                            nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
  // The refused create left no key behind.
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  // Setting a value directly on the root is refused as well.
  EXPECT_EQ(SetDword(HKEY_LOCAL_MACHINE, "v", 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor"), ERROR_ACCESS_DENIED);

  // Read access to the same key is granted, and its value reads back as 5.
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", KEY_READ, &key), ERROR_SUCCESS);
  DWORD number = 0, size = sizeof number;
  EXPECT_EQ(RegQueryValueExA(key, "Setting", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(number, 5u);
  // A read handle cannot set or delete the value.
  EXPECT_EQ(SetDword(key, "Setting", 6), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(key, "Setting"), ERROR_ACCESS_DENIED);
  RegCloseKey(key);

  // HKEY_CURRENT_USER stays writable for the same account.
  HKEY mine = Create(HKEY_CURRENT_USER, "Software\\Mine");
  EXPECT_EQ(SetDword(mine, "v", 1), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(mine, "v"), ERROR_SUCCESS);
  RegCloseKey(mine);
}

TEST(Registry, AHandleRemembersItsAccess) {
  TestMachine machine;
  RegCloseKey(Create(HKEY_CURRENT_USER, "Rights"));
  HKEY readOnly = nullptr, writeOnly = nullptr, other = nullptr;
  // Two handles to one key, one with read rights only and one with set rights only.
  ASSERT_EQ(Open(HKEY_CURRENT_USER, "Rights", KEY_READ, &readOnly), ERROR_SUCCESS);
  ASSERT_EQ(Open(HKEY_CURRENT_USER, "Rights", KEY_SET_VALUE, &writeOnly), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(readOnly, "v", 1), ERROR_ACCESS_DENIED);
  // A read handle cannot make a subkey, whatever access the new key asks for.
  EXPECT_EQ(RegCreateKeyExA(readOnly, "Sub", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &other,
                            nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetDword(writeOnly, "v", 1), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(readOnly, "v"), ERROR_ACCESS_DENIED);
  DWORD size = 0;
  // The set-only handle is refused a query; the read handle is allowed it.
  EXPECT_EQ(RegQueryValueExA(writeOnly, "v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegQueryValueExA(readOnly, "v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  RegCloseKey(readOnly);
  RegCloseKey(writeOnly);
}

TEST(Registry, NamesLongerThanWindowsAllowsAndNullPointersGiveInvalidParameter) {
  TestMachine machine;
  HKEY key = Create(HKEY_CURRENT_USER, "Limits");
  // 255 characters for a key name and 16383 for a value name are accepted; one more is refused.
  const std::string name255(255, 'k'), name256(256, 'k');
  const std::string value16383(16383, 'v'), value16384(16384, 'v');
  HKEY sub = nullptr;
  EXPECT_EQ(RegCreateKeyExA(key, name255.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(sub);
  EXPECT_EQ(SetDword(key, value16383.c_str(), 1), ERROR_SUCCESS);
  DWORD number = 1, size = 4, count = 0;
  char name[8];
  struct Case {
    const char* Call;
    LONG Result;
  } cases[] = {
      {"create 256", RegCreateKeyExA(key, name256.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr)},
      {"create deep 256", RegCreateKeyExA(key, ("a\\" + name256).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                          &sub, nullptr)},
      {"create empty level", RegCreateKeyExA(key, "a\\\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr)},
      {"open 256", Open(key, name256.c_str(), KEY_READ, &sub)},
      {"delete 256", RegDeleteKeyA(key, name256.c_str())},
      {"set 16384", SetDword(key, value16384.c_str(), 1)},
      {"query 16384", RegQueryValueExA(key, value16384.c_str(), nullptr, nullptr, nullptr, &size)},
      {"delete value 16384", RegDeleteValueA(key, value16384.c_str())},
      {"open null result", Open(key, "x", KEY_READ, nullptr)},
      {"create null name", RegCreateKeyExA(key, nullptr, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr)},
      {"create null result", RegCreateKeyExA(key, "x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, nullptr, nullptr)},
      {"enum key null name", RegEnumKeyExA(key, 0, nullptr, &size, nullptr, nullptr, nullptr, nullptr)},
      {"enum key null size", RegEnumKeyExA(key, 0, name, nullptr, nullptr, nullptr, nullptr, nullptr)},
      {"enum value null name", RegEnumValueA(key, 0, nullptr, &size, nullptr, nullptr, nullptr, nullptr)},
      {"enum value data without size",
       RegEnumValueA(key, 0, name, &count, nullptr, nullptr, reinterpret_cast<BYTE*>(&number), nullptr)},
      {"query data without size",
       RegQueryValueExA(key, "x", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), nullptr)},
      {"set null data", RegSetValueExA(key, "x", 0, REG_DWORD, nullptr, 4)},
      {"delete null key", RegDeleteKeyA(key, nullptr)},
  };
  // Every case gives ERROR_INVALID_PARAMETER.
  for (const Case& c : cases) EXPECT_EQ(c.Result, ERROR_INVALID_PARAMETER) << c.Call;
  // Only the 255-character subkey exists, so "create deep 256" did not leave its first level "a"
  // behind.
  EXPECT_EQ(SubkeyCount(key), 1u);
  DWORD values = 0, longest = 0;
  EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, &longest, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, 1u);
  // The one value is the 16383-character one; the refused sets added none.
  EXPECT_EQ(longest, 16383u);
  RegCloseKey(key);
}

TEST(Registry, AMachineFolderThatCannotBeCreatedFailsEveryCall) {
  TestMachine machine;
  // Puts a plain file at the machine folder's path, so the folder cannot be made there.
  velmora::test::WriteHostFile(machine.Machine, "in the way");
  // Selects the machine again so the next calls meet the file.
  platform::SelectMachine(machine.Machine);
  HKEY key = nullptr;
  // Each call fails, with whatever code, and the create leaves its result null.
  EXPECT_NE(Open(HKEY_CURRENT_USER, "A", KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_NE(RegCreateKeyExA(HKEY_CURRENT_USER, "A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(key, nullptr);
  EXPECT_NE(SetDword(HKEY_CURRENT_USER, "v", 1), ERROR_SUCCESS);
  EXPECT_NE(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  // The file in the way is unchanged.
  EXPECT_EQ(velmora::test::ReadHostFile(machine.Machine), "in the way");
}

TEST(Registry, AReadOnlyMachineFolderOrDatabaseFailsEveryCallAndIsLeftAlone) {
  namespace fs = std::filesystem;
  // Write bits for owner, group and others, removed below.
  const fs::perms writeBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // First with the machine folder read-only, then with registry.db alone read-only.
  for (const bool databaseOnly : {false, true}) {
    SCOPED_TRACE(databaseOnly ? "registry.db read-only" : "machine folder read-only");
    TestMachine machine;
    // A first call makes registry.db with one key, Before.
    HKEY key = Create(HKEY_CURRENT_USER, "Before");
    RegCloseKey(key);
    // Selecting the machine anew ends this process's connection at its next
    // call, which folds the journal into registry.db; the second selection
    // leaves a connection with nothing left to fold.
    platform::SelectMachine(machine.Machine);
    EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    platform::SelectMachine(machine.Machine);
    const fs::path database = machine.Machine / "registry.db";
    // In the folder case the database is removed, so the next call would have to make it in a
    // folder it cannot write.
    if (!databaseOnly) fs::remove(database);
    fs::permissions(databaseOnly ? database : machine.Machine, writeBits, fs::perm_options::remove);
    // Keeps the database's bytes to show afterwards that the failed calls did not change it.
    const std::string before = databaseOnly ? velmora::test::ReadHostFile(database) : "";

    key = nullptr;
    EXPECT_NE(RegCreateKeyExA(HKEY_CURRENT_USER, "After", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(key, nullptr);
    EXPECT_NE(SetDword(HKEY_CURRENT_USER, "v", 1), ERROR_SUCCESS);
    // Even reading Before fails in both cases.
    EXPECT_NE(Open(HKEY_CURRENT_USER, "Before", KEY_READ, &key), ERROR_SUCCESS);
    // In the folder case no database is made; in the other the one there stays.
    EXPECT_EQ(fs::exists(database), databaseOnly);
    if (databaseOnly) {
      EXPECT_EQ(velmora::test::ReadHostFile(database), before);
    }
  }
}

TEST(Registry, ARegistryFileThatIsNotADatabaseFailsAndIsLeftAlone) {
  TestMachine machine;
  ASSERT_TRUE(platform::EnsureMachine());
  // A text file, not a SQLite database, padded to 5000 bytes.
  const std::string junk = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n" + std::string(5000, 'z');
  velmora::test::WriteHostFile(machine.Machine / "registry.db", junk);
  HKEY key = nullptr;
  // Each kind of call, reading or writing, gives ERROR_REGISTRY_CORRUPT.
  EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software", KEY_READ, &key), ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "v", 1), ERROR_REGISTRY_CORRUPT);
  DWORD count = 0;
  EXPECT_EQ(RegQueryInfoKeyA(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr),
            ERROR_REGISTRY_CORRUPT);
  // The file is not rewritten, and no -wal log file is made beside it.
  EXPECT_EQ(velmora::test::ReadHostFile(machine.Machine / "registry.db"), junk);
  EXPECT_FALSE(std::filesystem::exists(machine.Machine / "registry.db-wal"));
}

// SQLite databases of other programs, each in the rollback journal that
// SQLite starts a database in.
struct ForeignDatabase {
  // Names the test instance, through PrintTo and the name generator.
  const char* Name;
  // SQL that builds the database before the registry's first call.
  const char* Schema;
};

// Lets gtest print the parameter by its name rather than its bytes.
void PrintTo(const ForeignDatabase& database, std::ostream* out) { *out << database.Name; }

class RegistryForeignDatabase : public testing::TestWithParam<ForeignDatabase> {};

std::string JournalMode(const std::filesystem::path& database) {
  sqlite3* db = nullptr;
  std::string mode;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return mode;
}

TEST_P(RegistryForeignDatabase, IsRefusedAndLeftExactlyAsItWas) {
  TestMachine machine;
  ASSERT_TRUE(platform::EnsureMachine());
  const std::filesystem::path database = machine.Machine / "registry.db";
  sqlite3* db = nullptr;
  // Built by plain SQLite, so the database is in its default rollback journal.
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, GetParam().Schema, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  // Lists the machine folder sorted, so the comparison does not depend on the order of the
  // directory walk.
  const auto names = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(machine.Machine))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<std::string> namesBefore = names();
  const std::string bytesBefore = velmora::test::ReadHostFile(database);
  // Precondition: the database is in "delete" mode before the registry touches it.
  ASSERT_EQ(JournalMode(database), "delete");

  HKEY key = nullptr;
  // The registry refuses the database: every call gives ERROR_REGISTRY_IO_FAILED.
  EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software", KEY_READ, &key), ERROR_REGISTRY_IO_FAILED);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_REGISTRY_IO_FAILED);
  // The refused create nulls its result.
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "v", 1), ERROR_REGISTRY_IO_FAILED);
  EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_REGISTRY_IO_FAILED);
  // Every byte, and no log or index beside it.
  EXPECT_TRUE(velmora::test::ReadHostFile(database) == bytesBefore);
  EXPECT_EQ(names(), namesBefore);
  // The journal mode is not switched, to WAL or anything else.
  EXPECT_EQ(JournalMode(database), "delete");
}

INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryForeignDatabase,
    testing::Values(
        ForeignDatabase{"Notes", "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT);"
                                 "INSERT INTO notes(body) VALUES ('first'), ('second');"},
        // Named as the registry's tables are, but of another shape.
        ForeignDatabase{"KeysAndVals", "CREATE TABLE keys(id INTEGER PRIMARY KEY, secret BLOB);"
                                       "CREATE TABLE vals(k INTEGER, v TEXT);"
                                       "INSERT INTO keys(secret) VALUES (x'00ff');"},
        // The registry's tables and indexes by name, one column short.
        ForeignDatabase{"RegistryNamesOneColumnShort",
                        "CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER, name BLOB, folded BLOB);"
                        "CREATE TABLE vals(id INTEGER PRIMARY KEY, key INTEGER, name BLOB, folded BLOB, type INTEGER);"
                        "CREATE UNIQUE INDEX keys_by_name ON keys(parent, folded);"
                        "CREATE UNIQUE INDEX vals_by_name ON vals(key, folded);"
                        "CREATE INDEX vals_by_key ON vals(key);"},
        // The registry's two tables without their indexes.
        ForeignDatabase{"KeysAndValsWithoutIndexes",
                        "CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER, name BLOB, folded BLOB);"
                        "CREATE TABLE vals(id INTEGER PRIMARY KEY, key INTEGER, name BLOB, folded BLOB,"
                        " type INTEGER, data BLOB);"}),
    [](const testing::TestParamInfo<ForeignDatabase>& info) { return std::string(info.param.Name); });

// What happens to the database file under an open connection, and what the
// registry's calls then give: every write fails with ERROR_REGISTRY_IO_FAILED,
// and once the file is gone or another, every call does.
struct FileFault {
  const char* Name;
  // Changes the database at the path while this process still has its connection open.
  void (*Apply)(const std::filesystem::path& database);
  bool ForGood;  // the file this process opened is no longer the machine's
};

// Lets gtest print the case by its name.
void PrintTo(const FileFault& fault, std::ostream* out) { *out << fault.Name; }

class RegistryFileFault : public testing::TestWithParam<FileFault> {};

TEST_P(RegistryFileFault, WritesFailWithRegistryIoFailed) {
  namespace fs = std::filesystem;
  TestMachine machine;
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Velmora");
  // This write makes the connection and the key before the file is changed.
  ASSERT_EQ(SetDword(key, "Before", 1), ERROR_SUCCESS);
  const fs::path database = machine.Machine / "registry.db";
  GetParam().Apply(database);
  // Pairs whether the file exists with its bytes, so a removed file and a changed one both show.
  const auto content = [&] { return std::make_pair(fs::exists(database), velmora::test::ReadHostFile(database)); };
  // Snapshot taken after the change and before the registry calls.
  const auto after = content();

  HKEY other = nullptr;
  // Each write, create and delete gives ERROR_REGISTRY_IO_FAILED.
  EXPECT_EQ(SetDword(key, "After", 2), ERROR_REGISTRY_IO_FAILED);
  EXPECT_EQ(RegCreateKeyExA(key, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &other, nullptr),
            ERROR_REGISTRY_IO_FAILED);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(RegDeleteValueA(key, "Before"), ERROR_REGISTRY_IO_FAILED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Velmora"), ERROR_REGISTRY_IO_FAILED);
  DWORD size = 0;
  const LONG read = RegQueryValueExA(key, "Before", nullptr, nullptr, nullptr, &size);
  // Reads and flushes still work while the file is merely read-only, and fail once it is gone or
  // another file.
  EXPECT_EQ(read, GetParam().ForGood ? ERROR_REGISTRY_IO_FAILED : ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(key), GetParam().ForGood ? ERROR_REGISTRY_IO_FAILED : ERROR_SUCCESS);
  // None of the failing calls changed the file or brought it back.
  EXPECT_EQ(content(), after);
  RegCloseKey(key);
}

const FileFault kFileFaults[] = {
    {"removed", [](const std::filesystem::path& database) { std::filesystem::remove(database); }, true},
    {"replaced",
     [](const std::filesystem::path& database) {
       // Writes a new file beside the database and renames it over it, so the path names a new
       // file while this process still has the old one open.
       velmora::test::WriteHostFile(database.string() + ".new", "another file");
       std::filesystem::rename(database.string() + ".new", database);
     },
     true},
    {"made read-only",
     [](const std::filesystem::path& database) {
       // Removes only the write bits, so the same file is still there and readable.
       std::filesystem::permissions(database, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                  std::filesystem::perms::others_write,
                                    std::filesystem::perm_options::remove);
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Registry, RegistryFileFault, testing::ValuesIn(kFileFaults),
                         [](const testing::TestParamInfo<FileFault>& info) {
                           // gtest test names take letters, digits and underscores only: "made
                           // read-only" becomes "made_readonly".
                           std::string name = info.param.Name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
