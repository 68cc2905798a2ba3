// ExitProcess ends the process at once with its code: nothing of the
// process runs on the way out, not even its buffered output.
#include "ChildRunning.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using velmora::test::ChildResult;
using velmora::test::RunProcessChild;
using velmora::test::TestMachine;

TEST(ExitProcess, EndsWithTheCodeAndRunsNothingMore) {
  TestMachine machine;
  const fs::path marker = machine.Root / "marker";
  for (int code : {0, 7, 200}) {
    const ChildResult result = RunProcessChild({"exit", std::to_string(code), marker.string()});
    EXPECT_EQ(result.ExitCode, code);
    EXPECT_EQ(result.Output, "") << code;
    EXPECT_FALSE(fs::exists(marker)) << code;
  }
}

}  // namespace
