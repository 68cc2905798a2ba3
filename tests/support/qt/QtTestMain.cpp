// The main of every widget test: the framework's application object on the
// offscreen platform unless a platform is chosen, with a runtime folder of the
// run's own.
#include <framework/Application.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt and the programs the tests start look for the desktop session's
  // runtime folder; mkdtemp makes it 0700, as Qt wants it.
  std::string runtime = (std::filesystem::temp_directory_path() / "velmora-runtime-XXXXXX").string();
  if (mkdtemp(runtime.data()) == nullptr) {
    std::perror(runtime.c_str());
    return 1;
  }
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  int result = 0;
  {
    TApplication application(argc, argv);
    result = RUN_ALL_TESTS();
  }
  std::error_code ec;
  std::filesystem::remove_all(runtime, ec);
  return result;
}
