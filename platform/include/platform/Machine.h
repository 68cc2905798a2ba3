// The emulated machine: a folder that holds the registry, drive C: and the
// machine's facts. It is created with its defaults on first use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

struct MachineFacts {
  std::string Platform = "NT";  // "NT" or "9x"
  uint32_t MajorVersion = 5;
  uint32_t MinorVersion = 1;
  uint32_t Build = 2600;
  bool Administrator = true;              // account = administrator | user, any case
  std::optional<uint64_t> PhysicalMemory;  // bytes; the host's when unset
  // Why the machine cannot be used: machine.ini cannot be read, or a key of
  // it says something it must not; empty when the machine is usable.
  std::string Fault;
};

// The machine folder in use: the one selected last, else VELMORA_MACHINE,
// else ~/.local/share/velmora/machine.
std::filesystem::path MachineFolder();

// Makes a folder the machine in use (tests and tools); facts are read anew.
void SelectMachine(const std::filesystem::path& folder);

// Grows by one with every SelectMachine, so that state kept per machine
// (the registry connection) knows when to start over.
uint64_t MachineGeneration();

// Creates the machine folder with its defaults when parts are missing.
// False when the folder cannot be created or written, or when its facts have
// a fault (said once on the standard error).
bool EnsureMachine();

// The facts of machine.ini (defaults for what it does not say).
const MachineFacts& Facts();

// Where drive C: lies on the host.
std::filesystem::path DriveC();

}  // namespace platform
