/*
 * Exercises the RegProcessor registry layer on a private machine built by TestMachine: the flag
 * structs for access masks and value types, RegistryKey's RetriveKey and RetriveValue, the free
 * wrappers around the registry calls, and a key's lifetime. Failures come back in three shapes
 * that the tests tell apart: a thrown C string from a wrapper or lookup, a thrown int (10 or 20)
 * when a key cannot be created, and LastRegistryError, which gives the registry code behind the
 * failure just caught. Most tests write through the wrappers and then read back through a fresh
 * RegistryKey, so loading is checked apart from writing.
 */
#include "ErrorLog/ErrorLog.h"
#include "RegProcessor/BYTEWrapper.h"
#include "RegProcessor/RegProcessor.h"
#include "support/TestMachine.h"

#include <platform/Machine.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace {

using velmora::test::TestMachine;

// Copies bytes as they are, so a string built with an explicit length, such as
// std::string("\x01\x00\x00\x00", 4), keeps its embedded zeros.
std::vector<BYTE> Bytes(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }

// The type is set through SetRegistryValueType, so the flag struct is built the same way the layer
// builds it.
RegistryKeyValue Value(const std::string& name, DWORD type, const std::string& data) {
  RegistryKeyValue value;
  value.Name = name;
  SetRegistryValueType(value.Type, type);
  value.Data = Bytes(data);
  return value;
}

// The registry's code that the latest failure caught by Thrown carried.
LONG CaughtCode = ERROR_SUCCESS;

// Returns the C string that the action throws and records LastRegistryError inside the catch,
// before any later registry call can change it. CaughtCode is reset first, so an action that
// throws nothing leaves ERROR_SUCCESS and returns a text that no case expects. Other exception
// types, such as the int that RetriveKey throws, pass through uncaught.
std::string Thrown(const std::function<void()>& action) {
  CaughtCode = ERROR_SUCCESS;
  try {
    action();
  } catch (const char* text) {
    CaughtCode = LastRegistryError();
    return text;
  }
  return "(nothing thrown)";
}

// Drops everything up to and including the first CRLF, so the comparison does not depend on the
// entry's head; an entry without a CRLF comes back whole.
std::string LogTail(const std::string& entry) {
  const size_t cut = entry.find("\r\n");
  return cut == std::string::npos ? entry : entry.substr(cut + 2);
}

// Each flag set alone must give its own mask, and all of them together must give the OR of the
// masks. KeyExecute and KeyRead share 0x20019, so OR-ing both adds nothing twice.
TEST(RegistryFlags, AccessMaskIsTheOrOfTheSetFlags) {
  struct Case {
    BYTE RegistryAccessRights::*Flag;
    REGSAM Mask;
  } cases[] = {
      {&RegistryAccessRights::KeyAllAccess, 0xF003F},       {&RegistryAccessRights::KeyCreateLink, 0x20},
      {&RegistryAccessRights::KeyCreateSubKey, 0x4},        {&RegistryAccessRights::KeyEnumerateSubKeys, 0x8},
      {&RegistryAccessRights::KeyExecute, 0x20019},         {&RegistryAccessRights::KeyNotify, 0x10},
      {&RegistryAccessRights::KeyQueryValue, 0x1},          {&RegistryAccessRights::KeyRead, 0x20019},
      {&RegistryAccessRights::KeySetValue, 0x2},            {&RegistryAccessRights::KeyWrite, 0x20006},
  };
  // A default-constructed RegistryAccessRights has no flag set, which is why it maps to 0.
  RegistryAccessRights none;
  EXPECT_EQ(GetRegistryAccessMask(none), 0u);
  RegistryAccessRights all;
  REGSAM expected = 0;
  for (const Case& c : cases) {
    RegistryAccessRights one;
    one.*c.Flag = 1;
    EXPECT_EQ(GetRegistryAccessMask(one), c.Mask);
    all.*c.Flag = 1;
    expected |= c.Mask;
  }
  EXPECT_EQ(GetRegistryAccessMask(all), expected);
}

// Types 0 to 8 each set their own flag and read back as the same number. REG_DWORD (4) must set
// RegDword, not RegDwordLittleEndian.
TEST(RegistryFlags, ValueTypeFlags) {
  struct Case {
    DWORD Type;
    BYTE RegistryValueType::*Flag;
  } cases[] = {
      {0, &RegistryValueType::RegNone},      {1, &RegistryValueType::RegSz},
      {2, &RegistryValueType::RegExpandSz},  {3, &RegistryValueType::RegBinary},
      {4, &RegistryValueType::RegDword},     {5, &RegistryValueType::RegDwordBigEndian},
      {6, &RegistryValueType::RegLink},      {7, &RegistryValueType::RegMultiSz},
      {8, &RegistryValueType::RegResourceList},
  };
  for (const Case& c : cases) {
    RegistryValueType flags;
    SetRegistryValueType(flags, c.Type);
    EXPECT_EQ(flags.*c.Flag, 1) << c.Type;
    EXPECT_EQ(flags.RegDwordLittleEndian, 0) << c.Type;
    EXPECT_EQ(GetRegistryValueType(flags), c.Type);
  }
  // Type 11 has no flag: the struct stays byte for byte equal to a cleared one and reads back as
  // REG_NONE.
  RegistryValueType qword;
  SetRegistryValueType(qword, 11);
  const RegistryValueType cleared;
  EXPECT_EQ(std::memcmp(&qword, &cleared, sizeof qword), 0);
  EXPECT_EQ(GetRegistryValueType(qword), static_cast<DWORD>(REG_NONE));
  // The first set flag in the table's order wins, and other flags stay set.
  RegistryValueType two;
  SetRegistryValueType(two, REG_SZ);
  SetRegistryValueType(two, REG_BINARY);
  EXPECT_EQ(two.RegSz, 1);
  // RegSz and RegBinary are both 1 here, and the result is 3, not 1.
  EXPECT_EQ(GetRegistryValueType(two), static_cast<DWORD>(REG_BINARY));
}

// Each bad path throws before anything is opened, so the handle stays null, Path stays empty and
// nothing is logged. Root names must match exactly: mixed case, a trailing space or
// HKEY_PERFORMANCE_DATA are all refused.
TEST(RetriveKey, RefusesPathsWithoutAKnownRootAndKeyName) {
  TestMachine machine;
  struct Case {
    std::vector<std::string> Path;
    const char* Text;
  } cases[] = {
      {{}, "Can't retrive a void key"},
      {{"HKEY_CURRENT_USER"}, "Can't retrive a root key"},
      {{"HKEY_Current_User", "Software"}, "Unknown root key taken"},
      {{"HKEY_PERFORMANCE_DATA", "Software"}, "Unknown root key taken"},
      {{"HKEY_LOCAL_MACHINE ", "Software"}, "Unknown root key taken"},
  };
  for (const Case& c : cases) {
    RegistryKey key;
    EXPECT_EQ(Thrown([&] { key.RetriveKey(c.Path); }), c.Text);
    EXPECT_EQ(key.Info.Key, nullptr);
    EXPECT_TRUE(key.Path.empty());
  }
  EXPECT_TRUE(machine.ErrorLogEntries().empty());
}

// Every missing key along the path is created. An empty key reports both maximum lengths as 1.
TEST(RetriveKey, CreatesMissingKeysAndLeavesTheLastOneOpen) {
  TestMachine machine;
  RegistryKey key;
  key.RetriveKey({"HKEY_CURRENT_USER", "Software", "Velmora"});
  EXPECT_NE(key.Info.Key, nullptr);
  EXPECT_EQ(key.Info.Error, 0);
  EXPECT_EQ(key.Info.NumberOfValues, 0u);
  EXPECT_EQ(key.Info.MaxValueNameLength, 1u);
  EXPECT_EQ(key.Info.MaxValueDataLength, 1u);
  EXPECT_TRUE(key.Values.empty());
  EXPECT_EQ(key.Path, (std::vector<std::string>{"HKEY_CURRENT_USER", "Software", "Velmora"}));
  HKEY opened = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Velmora", 0, KEY_READ, &opened), ERROR_SUCCESS);
  RegCloseKey(opened);
  EXPECT_TRUE(machine.ErrorLogEntries().empty());

  SetRegistryKeyValue(key.Info, Value("First", REG_DWORD, std::string("\x01\x00\x00\x00", 4)));
  SetRegistryKeyValue(key.Info, Value("Second", REG_SZ, "two"));
  RegistryKey again;
  // Path parts match whatever their case, and values come back in the order they were written. The
  // maxima are one more than the longest: "Second" has 6 characters, giving 7; the longest data is
  // the 4-byte DWORD, giving 5.
  again.RetriveKey({"HKEY_CURRENT_USER", "SOFTWARE", "velmora"});
  ASSERT_EQ(again.Values.size(), 2u);
  EXPECT_EQ(again.Values[0].Name, "First");
  EXPECT_EQ(again.Values[1].Name, "Second");
  EXPECT_EQ(again.Values[1].Data, Bytes("two"));
  EXPECT_EQ(again.Values[1].Type.RegSz, 1);
  EXPECT_EQ(again.Info.MaxValueNameLength, 7u);
  EXPECT_EQ(again.Info.MaxValueDataLength, 5u);
}

// The first block creates HKLM\SOFTWARE\Vendor under the default account and closes it at the end
// of the scope. Under "user", an existing key and a missing key both throw 20 with
// ERROR_ACCESS_DENIED, and the missing one is not created.
TEST(RetriveKey, ALocalMachineKeyThatRefusesFullAccessIsLoggedAndGives20) {
  TestMachine machine;
  {
    RegistryKey existing;
    existing.RetriveKey({"HKEY_LOCAL_MACHINE", "SOFTWARE", "Vendor"});
  }
  machine.SetAccount("user");
  for (const char* last : {"Vendor", "Missing"}) {
    RegistryKey key;
    int code = 0;
    LONG registryCode = ERROR_SUCCESS;
    try {
      key.RetriveKey({"HKEY_LOCAL_MACHINE", "SOFTWARE", last});
    } catch (int thrown) {
      code = thrown;
      registryCode = LastRegistryError();
    }
    EXPECT_EQ(code, 20) << last;
    EXPECT_EQ(registryCode, ERROR_ACCESS_DENIED) << last;
    EXPECT_EQ(key.Info.Error, 1);
    EXPECT_EQ(key.Info.Key, nullptr);
  }
  const std::vector<std::string> entries = machine.ErrorLogEntries();
  ASSERT_EQ(entries.size(), 2u);
  for (const std::string& entry : entries) {
    EXPECT_EQ(entry.find("\r\n"), 24u);
    EXPECT_EQ(LogTail(entry),
              "secondary\\RegProcessor\\RegProcessor line 175: CreateRegistryKey: RegCreateKeyEx - Registry error "
              "occurred");
  }
  HKEY missing = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Missing", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  // The user's own keys are still reached.
  RegistryKey own;
  own.RetriveKey({"HKEY_CURRENT_USER", "Software"});
  EXPECT_NE(own.Info.Key, nullptr);
}

// After the host file is written as "not a folder" and the machine is selected again, creating a
// key under any of the six roots throws an int. Each root logs its own source line, 105 to 280 in
// steps of 35, in the order the roots were tried.
TEST(RetriveKey, EachRootLogsItsOwnLine) {
  TestMachine machine;
  velmora::test::WriteHostFile(machine.Machine, "not a folder");
  platform::SelectMachine(machine.Machine);
  struct Case {
    const char* Root;
    const char* Line;
  } cases[] = {{"HKEY_CLASSES_ROOT", "105"}, {"HKEY_CURRENT_USER", "140"},   {"HKEY_LOCAL_MACHINE", "175"},
               {"HKEY_USERS", "210"},        {"HKEY_CURRENT_CONFIG", "245"}, {"HKEY_DYN_DATA", "280"}};
  for (const Case& c : cases) {
    RegistryKey key;
    EXPECT_THROW(key.RetriveKey({c.Root, "Key"}), int) << c.Root;
  }
  const std::vector<std::string> entries = machine.ErrorLogEntries();
  ASSERT_EQ(entries.size(), std::size(cases));
  for (size_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(LogTail(entries[i]), std::string("secondary\\RegProcessor\\RegProcessor line ") + cases[i].Line +
                                       ": CreateRegistryKey: RegCreateKeyEx - Registry error occurred");
}

// With ProgramFolder pointing at a missing folder, the error log cannot be opened, so the code is
// 10 rather than 20, the folder is not created and no entry is written.
TEST(RetriveKey, AnErrorLogThatCannotBeOpenedGives10AndNoEntry) {
  TestMachine machine;
  machine.SetAccount("user");
  ProgramFolder = machine.ProgramWinPath() + "missing\\";
  RegistryKey key;
  int code = 0;
  try {
    key.RetriveKey({"HKEY_LOCAL_MACHINE", "SOFTWARE", "Vendor"});
  } catch (int thrown) {
    code = thrown;
  }
  EXPECT_EQ(code, 10);
  EXPECT_EQ(key.Info.Error, 1);
  EXPECT_FALSE(std::filesystem::exists(machine.Program / "missing"));
  EXPECT_TRUE(machine.ErrorLogEntries().empty());
}

// Names are matched whole and regardless of case, Cyrillic included; a name that differs in one
// letter or is one letter short is not found. The empty name finds the value stored under "".
TEST(RetriveValue, MatchesNamesIgnoringCaseAsToUpperCaseDoes) {
  TestMachine machine;
  RegistryKey key;
  key.RetriveKey({"HKEY_CURRENT_USER", "Values"});
  SetRegistryKeyValue(key.Info, Value("ContigFileAllocSize", REG_DWORD, std::string("\x00\x02\x00\x00", 4)));
  SetRegistryKeyValue(key.Info, Value("Значение", REG_SZ, "cyr"));
  SetRegistryKeyValue(key.Info, Value("ёлка", REG_SZ, "yo"));
  SetRegistryKeyValue(key.Info, Value("", REG_SZ, "default"));
  RegistryKey loaded;
  loaded.RetriveKey({"HKEY_CURRENT_USER", "Values"});
  struct Case {
    const char* Asked;
    const char* Data;  // null: not found
  } cases[] = {
      {"contigfileallocsize", "\x00\x02\x00\x00"},
      {"CONTIGFILEALLOCSIZE", "\x00\x02\x00\x00"},
      {"ЗНАЧЕНИЕ", "cyr"},
      {"значение", "cyr"},
      {"ёЛКА", "yo"},
      {"", "default"},
      {"ContigFileAllocSizf", nullptr},
      {"ContigFileAllocSiz", nullptr},
      // ToUpperCase leaves ё and Ё apart.
      {"Ёлка", nullptr},
  };
  for (const Case& c : cases) {
    if (c.Data == nullptr) {
      EXPECT_EQ(Thrown([&] { loaded.RetriveValue(c.Asked); }),
                "\"vector<BYTE> RegistryKey::RetriveValue(string value_name)\" Error occurred")
          << c.Asked;
    } else {
      // Data starting with a zero byte is the 4-byte DWORD, where strlen would give 0, so its size
      // is fixed at 4.
      const size_t size = c.Data[0] == 0 ? 4 : std::strlen(c.Data);
      EXPECT_EQ(loaded.RetriveValue(c.Asked), Bytes(std::string(c.Data, size))) << c.Asked;
    }
  }
  // A key that was never retrieved has no values and fails with the same text.
  RegistryKey empty;
  EXPECT_EQ(Thrown([&] { empty.RetriveValue("x"); }),
            "\"vector<BYTE> RegistryKey::RetriveValue(string value_name)\" Error occurred");
}

// "Printers" is stored as 8 bytes, with no terminator, and "" as 0 bytes. A REG_QWORD written
// directly loads with its 8 bytes and cleared type flags.
TEST(RegistryValues, TextsAreStoredWithoutATerminatorAndHighTypesReadAsNone) {
  TestMachine machine;
  RegistryKey key;
  key.RetriveKey({"HKEY_CURRENT_USER", "Stored"});
  SetRegistryKeyValue(key.Info, Value("Printers", REG_SZ, "Printers"));
  SetRegistryKeyValue(key.Info, Value("Empty", REG_SZ, ""));
  const DWORD qword[2] = {1, 2};
  ASSERT_EQ(RegSetValueExA(key.Info.Key, "Big", 0, REG_QWORD, reinterpret_cast<const BYTE*>(qword), 8),
            ERROR_SUCCESS);
  DWORD size = 0, type = 0;
  ASSERT_EQ(RegQueryValueExA(key.Info.Key, "Printers", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  ASSERT_EQ(RegQueryValueExA(key.Info.Key, "Empty", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 0u);

  RegistryKey loaded;
  loaded.RetriveKey({"HKEY_CURRENT_USER", "Stored"});
  ASSERT_EQ(loaded.Values.size(), 3u);
  EXPECT_EQ(loaded.Values[0].Data, Bytes("Printers"));
  EXPECT_TRUE(loaded.Values[1].Data.empty());
  EXPECT_EQ(loaded.Values[2].Data.size(), 8u);
  const RegistryValueType cleared;
  EXPECT_EQ(std::memcmp(&loaded.Values[2].Type, &cleared, sizeof cleared), 0);
  EXPECT_EQ(GetRegistryValueType(loaded.Values[2].Type), static_cast<DWORD>(REG_NONE));
}

// A made-up handle makes the info, create and close wrappers give ERROR_INVALID_HANDLE. A key
// opened read-only refuses writes with ERROR_ACCESS_DENIED, and so does removing a subkey that has
// subkeys of its own. The last two cases fail without a registry call, so they carry
// ERROR_SUCCESS.
TEST(RegistryWrappers, FailuresThrowTheirOwnTexts) {
  TestMachine machine;
  RegistryKey key;
  key.RetriveKey({"HKEY_CURRENT_USER", "Wrappers"});
  RegistryKey deeper;
  deeper.RetriveKey({"HKEY_CURRENT_USER", "Wrappers", "Parent", "Child"});
  RegistryKeyInfo bogus;
  bogus.Key = reinterpret_cast<HKEY>(0x7777);
  HKEY readOnly = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Wrappers", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
  RegistryKeyInfo readInfo = GetRegistryKeyInfo(readOnly);

  struct Case {
    const char* What;
    std::function<void()> Action;
    const char* Text;
    LONG Code;  // what LastRegistryError gives then
  } cases[] = {
      {"info", [&] { GetRegistryKeyInfo(bogus.Key); }, "GetRegistryKeyInfo: RegQueryInfoKey - Registry error occurred",
       ERROR_INVALID_HANDLE},
      {"create", [&] { CreateRegistryKey(bogus, "X"); }, "CreateRegistryKey: RegCreateKeyEx - Registry error occurred",
       ERROR_INVALID_HANDLE},
      {"close", [&] { CloseRegistryKey(bogus); }, "CloseRegistryKey: RegCloseKey - Registry error occurred",
       ERROR_INVALID_HANDLE},
      {"set", [&] { SetRegistryKeyValue(readInfo, Value("v", REG_SZ, "x")); },
       "SetRegistryKeyValue: RegSetValueEx - Registry error occurred", ERROR_ACCESS_DENIED},
      {"remove value", [&] { RemoveRegistryValue(key.Info, "missing"); },
       "RemoveRegistryValue: RegDeleteValue - Registry error occurred", ERROR_FILE_NOT_FOUND},
      {"remove subkey with subkeys", [&] { RemoveRegistrySubkey(key.Info, "Parent"); },
       "RemoveRegistrySubkey: RegDeleteKey - Registry error occurred", ERROR_ACCESS_DENIED},
      {"remove missing subkey", [&] { RemoveRegistrySubkey(key.Info, "Missing"); },
       "RemoveRegistrySubkey: RegDeleteKey - Registry error occurred", ERROR_FILE_NOT_FOUND},
      {"missing value", [&] { key.RetriveValue("missing"); },
       "\"vector<BYTE> RegistryKey::RetriveValue(string value_name)\" Error occurred", ERROR_SUCCESS},
      {"root alone", [&] { RegistryKey().RetriveKey({"HKEY_CURRENT_USER"}); }, "Can't retrive a root key",
       ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Thrown(c.Action), c.Text) << c.What;
    EXPECT_EQ(CaughtCode, c.Code) << c.What;
  }
  // A failed close leaves the handle in the info as it was.
  EXPECT_EQ(bogus.Key, reinterpret_cast<HKEY>(0x7777));

  RegistryAccessRights rights;
  rights.KeyAllAccess = 1;
  // Unlike the other wrappers, OpenRegistryKey does not throw for a missing subkey. It returns
  // info with Error 1, a null key and zeroed counts.
  const RegistryKeyInfo failed = OpenRegistryKey(key.Info, "Missing", rights);
  EXPECT_EQ(failed.Error, 1);
  EXPECT_EQ(failed.Key, nullptr);
  EXPECT_EQ(failed.NumberOfSubkeys + failed.MaxSubkeyNameLength + failed.MaxValueDataLength, 0u);
  RegCloseKey(readOnly);
}

// A write that the registry's database cannot take is told apart from a
// refused key by its code, which the key's closing leaves as it is; a key
// that cannot be created then gives 20 with the same code.
TEST(RegistryWrappers, ADatabaseThatFailsGivesItsOwnCode) {
  TestMachine machine;
  LONG caught = ERROR_SUCCESS;
  try {
    RegistryKey key;
    key.RetriveKey({"HKEY_CURRENT_USER", "Wrappers"});
    // Write permission is removed only after the key is open, so the next write fails at the
    // database with ERROR_REGISTRY_IO_FAILED.
    std::filesystem::permissions(machine.Machine / "registry.db", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    SetRegistryKeyValue(key.Info, Value("v", REG_SZ, "x"));
  } catch (const char*) {
    caught = LastRegistryError();
  }
  EXPECT_EQ(caught, ERROR_REGISTRY_IO_FAILED);
  int code = 0;
  try {
    RegistryKey missing;
    missing.RetriveKey({"HKEY_CURRENT_USER", "Wrappers", "Missing"});
  } catch (int thrown) {
    code = thrown;
    caught = LastRegistryError();
  }
  EXPECT_EQ(code, 20);
  EXPECT_EQ(caught, ERROR_REGISTRY_IO_FAILED);
}

// The code belongs to the failure that the registry layer threw: after a
// database failure, a failure thrown anywhere else carries none, whatever
// its kind, and so does no failure at all.
TEST(RegistryWrappers, AnOlderFailuresCodeIsNotGivenForAnotherFailure) {
  TestMachine machine;
  RegistryKey key;
  key.RetriveKey({"HKEY_CURRENT_USER", "Wrappers"});
  std::filesystem::permissions(machine.Machine / "registry.db", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  ASSERT_EQ(Thrown([&] { SetRegistryKeyValue(key.Info, Value("v", REG_SZ, "x")); }),
            "SetRegistryKeyValue: RegSetValueEx - Registry error occurred");
  ASSERT_EQ(CaughtCode, ERROR_REGISTRY_IO_FAILED);

  // Each action throws something other than a registry wrapper failure: a BYTEWrapper text for 2
  // bytes read as a DWORD, an int, and std::bad_alloc.
  const struct {
    const char* What;
    std::function<void()> Action;
  } others[] = {
      {"a text of the value data", [] { BYTEWrapper(std::vector<BYTE>{1, 2}).ToDWORD(); }},
      {"a number", [] { throw 3; }},
      {"an allocation", [] { throw std::bad_alloc(); }},
  };
  for (const auto& other : others) {
    // The code starts at the database failure's code, so a LastRegistryError that still reported
    // it would fail the check.
    LONG code = ERROR_REGISTRY_IO_FAILED;
    try {
      other.Action();
    } catch (...) {
      code = LastRegistryError();
    }
    EXPECT_EQ(code, ERROR_SUCCESS) << other.What;
  }
  EXPECT_EQ(LastRegistryError(), ERROR_SUCCESS);
}

// Subkeys are listed in sorted order whatever their case, not in creation order.
// MaxSubkeyNameLength 6 is one more than the five characters of "Alpha" and "Гамма", so length is
// counted in characters; Гамма's ten UTF-8 bytes would give more.
TEST(RegistryWrappers, SubkeysValuesAndRemoval) {
  TestMachine machine;
  RegistryKey key;
  key.RetriveKey({"HKEY_CURRENT_USER", "Lists"});
  for (const char* name : {"beta", "Alpha", "Гамма"}) {
    RegistryKeyInfo sub = CreateRegistryKey(key.Info, name);
    CloseRegistryKey(sub);
  }
  SetRegistryKeyValue(key.Info, Value("one", REG_BINARY, std::string("\0\1", 2)));
  SetRegistryKeyValue(key.Info, Value("two", REG_DWORD, std::string("\2\0\0\0", 4)));
  const RegistryKeyInfo info = GetRegistryKeyInfo(key.Info.Key);
  EXPECT_EQ(info.NumberOfSubkeys, 3u);
  EXPECT_EQ(info.MaxSubkeyNameLength, 6u);
  EXPECT_EQ(GetRegistrySubkeys(info), (std::vector<std::string>{"Alpha", "beta", "Гамма"}));
  const std::vector<RegistryKeyValue> values = GetRegistryKeyValues(info);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].Data, Bytes(std::string("\0\1", 2)));
  EXPECT_EQ(values[1].Type.RegDword, 1);

  // Removal matches value and subkey names regardless of case.
  RemoveRegistryValue(key.Info, "ONE");
  RemoveRegistrySubkey(key.Info, "BETA");
  const RegistryKeyInfo after = GetRegistryKeyInfo(key.Info.Key);
  EXPECT_EQ(GetRegistrySubkeys(after), (std::vector<std::string>{"Alpha", "Гамма"}));
  ASSERT_EQ(GetRegistryKeyValues(after).size(), 1u);
  EXPECT_EQ(GetRegistryKeyValues(after)[0].Name, "two");
}

// A moved-from key holds a null handle, and destroying the new owner closes the handle, so closing
// it again gives ERROR_INVALID_HANDLE. Reset closes the key and clears Path; a second Reset
// throws.
TEST(RegistryKeyLifetime, ResetAndDestructionCloseTheKey) {
  TestMachine machine;
  HKEY held = nullptr;
  {
    RegistryKey key;
    key.RetriveKey({"HKEY_CURRENT_USER", "Life"});
    held = key.Info.Key;
    RegistryKey moved(std::move(key));
    EXPECT_EQ(key.Info.Key, nullptr);
    EXPECT_EQ(moved.Info.Key, held);
  }
  EXPECT_EQ(RegCloseKey(held), ERROR_INVALID_HANDLE);

  RegistryKey key;
  key.RetriveKey({"HKEY_CURRENT_USER", "Life"});
  held = key.Info.Key;
  key.Reset();
  EXPECT_EQ(key.Info.Key, nullptr);
  EXPECT_TRUE(key.Path.empty());
  EXPECT_EQ(RegCloseKey(held), ERROR_INVALID_HANDLE);
  EXPECT_THROW(key.Reset(), const char*);

  // A key whose handle the registry has already dropped goes away quietly.
  auto stale = std::make_unique<RegistryKey>();
  stale->RetriveKey({"HKEY_CURRENT_USER", "Life"});
  // Selecting the machine again is what leaves the handle dropped before the key is destroyed.
  platform::SelectMachine(machine.Machine);
  stale.reset();
}

}  // namespace
