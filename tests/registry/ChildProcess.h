// The registry's helper program (child/RegistryChild.cpp) run as a second
// process on a test's machine.
#pragma once

#include "support/TestMachine.h"

#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace registry_test {

struct Child {
  pid_t Pid = -1;
  int Output = -1;  // the reading end of its standard output
};

// Starts the helper with the machine and these arguments; input, when given,
// becomes its standard input.
Child Start(const velmora::test::TestMachine& machine, std::vector<std::string> args, int input = -1);
// One line of what the descriptor gives, without its newline.
std::string ReadLine(int fd);
// Everything the descriptor gives until its end.
std::string ReadAll(int fd);
// Runs the helper to its end: its exit code and what it printed.
std::pair<int, std::string> RunChild(const velmora::test::TestMachine& machine, std::vector<std::string> args);
// Waits for a started helper to end, reading what it prints: its exit code.
int Wait(Child& child);
// Kills a started helper and waits for it.
void Stop(Child& child);

}  // namespace registry_test
