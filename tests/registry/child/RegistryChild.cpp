// A second process on a test's machine: registry_child <machine> <command> ...
//   set <subkey> <name> <number>   stores a DWORD below HKEY_CURRENT_USER
//   get <subkey> <name>            prints that DWORD
//   loop <subkey>                  writes without end; prints "ready" after the first write
//   hold                           holds the database's write lock until killed; prints "held" once it has it
//   idle <subkey> <name>           prints that DWORD, then makes no other call until killed
//   first <subkey> <name> <number> prints "waiting", waits for the end of its standard input, then stores the
//                                  DWORD (the machine's first registry call when it is new)
//   count <subkey> <last>          stores 1 to last in "a", each time followed by the same in "b"
//   renew <subkey> <name> <number> deletes the key, then stores the DWORD in a key of that name made anew
#include <platform/Machine.h>
#include <windows.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

int Set(const char* subkey, const char* name, DWORD number) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr);
  if (rc != ERROR_SUCCESS) return static_cast<int>(rc);
  rc = RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(key);
  return static_cast<int>(rc);
}

int Get(const char* subkey, const char* name) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExA(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &key);
  if (rc != ERROR_SUCCESS) return static_cast<int>(rc);
  DWORD number = 0;
  DWORD size = sizeof number;
  rc = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size);
  RegCloseKey(key);
  if (rc == ERROR_SUCCESS) std::printf("%u\n", number);
  return static_cast<int>(rc);
}

int Loop(const char* subkey) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr);
  if (rc != ERROR_SUCCESS) return static_cast<int>(rc);
  const std::string blob(3000, 'x');
  for (DWORD i = 0;; ++i) {
    const std::string name = "v" + std::to_string(i % 50);
    rc = RegSetValueExA(key, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(blob.data()),
                        static_cast<DWORD>(blob.size() - i % 100));
    if (rc != ERROR_SUCCESS) return static_cast<int>(rc);
    const std::string child = "k" + std::to_string(i % 7);
    HKEY sub = nullptr;
    rc = RegCreateKeyExA(key, child.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &sub,
                         nullptr);
    if (rc != ERROR_SUCCESS) return static_cast<int>(rc);
    RegCloseKey(sub);
    if (i % 3 == 0) RegDeleteKeyA(key, child.c_str());
    if (i == 0) {
      std::printf("ready\n");
      std::fflush(stdout);
    }
  }
}

// As another program that writes the database would, outside the registry's
// own calls.
int Hold() {
  sqlite3* db = nullptr;
  if (sqlite3_open((platform::MachineFolder() / "registry.db").c_str(), &db) != SQLITE_OK) return 1;
  sqlite3_busy_timeout(db, 10000);
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return 2;
  std::printf("held\n");
  std::fflush(stdout);
  for (;;) pause();
}

int Idle(const char* subkey, const char* name) {
  const int rc = Get(subkey, name);
  std::fflush(stdout);
  if (rc != ERROR_SUCCESS) return rc;
  for (;;) pause();
}

int First(const char* subkey, const char* name, DWORD number) {
  std::printf("waiting\n");
  std::fflush(stdout);
  char byte = 0;
  while (read(STDIN_FILENO, &byte, 1) > 0) {
  }
  return Set(subkey, name, number);
}

int Count(const char* subkey, DWORD last) {
  for (DWORD i = 1; i <= last; ++i) {
    for (const char* name : {"a", "b"}) {
      const int rc = Set(subkey, name, i);
      if (rc != ERROR_SUCCESS) return rc;
    }
  }
  return 0;
}

int Renew(const char* subkey, const char* name, DWORD number) {
  const LONG rc = RegDeleteKeyA(HKEY_CURRENT_USER, subkey);
  return rc != ERROR_SUCCESS ? static_cast<int>(rc) : Set(subkey, name, number);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 100;
  platform::SelectMachine(argv[1]);
  const std::string command = argv[2];
  if (command == "set" && argc == 6) return Set(argv[3], argv[4], static_cast<DWORD>(std::strtoul(argv[5], nullptr, 10)));
  if (command == "get" && argc == 5) return Get(argv[3], argv[4]);
  if (command == "loop" && argc == 4) return Loop(argv[3]);
  if (command == "hold") return Hold();
  if (command == "idle" && argc == 5) return Idle(argv[3], argv[4]);
  if (command == "first" && argc == 6)
    return First(argv[3], argv[4], static_cast<DWORD>(std::strtoul(argv[5], nullptr, 10)));
  if (command == "count" && argc == 5) return Count(argv[3], static_cast<DWORD>(std::strtoul(argv[4], nullptr, 10)));
  if (command == "renew" && argc == 6)
    return Renew(argv[3], argv[4], static_cast<DWORD>(std::strtoul(argv[5], nullptr, 10)));
  return 100;
}
