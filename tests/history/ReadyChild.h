// The history's helper programs are started on a test's machine and said to
// be ready once they have mounted its history.
#pragma once

#include "support/TestMachine.h"

#include <string>
#include <vector>

#include <sys/types.h>

namespace history_test {

// Starts program with the machine folder, the program folder and the extra
// arguments, and waits for it to print "ready"; -1 when that fails, with the
// child killed.
pid_t StartReadyChild(const char* program, const velmora::test::TestMachine& machine,
                      const std::vector<std::string>& extra = {});

}  // namespace history_test
