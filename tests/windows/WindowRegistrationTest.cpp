// Window registrations: found from this and other processes while they live,
// never after, however their process ended.
#include "support/TestMachine.h"

#include <platform/Paths.h>
#include <platform/Windows.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using platform::WindowRegistration;
using velmora::test::ReadHostFile;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

// A windows_child with a pipe to its input and one from its output.
class Child {
 public:
  explicit Child(std::vector<std::string> args) {
    args.insert(args.begin(), WINDOWS_CHILD);
    int input[2];
    int output[2];
    // Close-on-exec, so that no other child keeps this one's input open.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
    Pid = ::fork();
    if (Pid == 0) {
      ::dup2(input[0], STDIN_FILENO);
      ::dup2(output[1], STDOUT_FILENO);
      for (int end : {input[0], input[1], output[0], output[1]}) ::close(end);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    Input = input[1];
    Output = output[0];
  }
  ~Child() {
    if (Pid > 0) Kill();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Whether the child said "ready".
  bool Ready() const {
    char line[6] = {};
    size_t got = 0;
    for (ssize_t n; got < sizeof line && (n = ::read(Output, line + got, sizeof line - got)) > 0;)
      got += static_cast<size_t>(n);
    return got == sizeof line && std::string(line, sizeof line) == "ready\n";
  }
  // Ends its input and gives its exit code.
  int Finish() {
    ::close(Input);
    return Reap();
  }
  void Kill() {
    ::kill(Pid, SIGKILL);
    Reap();
  }

 private:
  int Reap() {
    int status = 0;
    ::waitpid(Pid, &status, 0);
    ::close(Output);
    if (Input >= 0) ::close(Input);
    Pid = -1;
    Input = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  pid_t Pid = -1;
  int Input = -1;
  int Output = -1;
};

// Whether another process of the session finds the window.
bool FoundElsewhere(const char* className, const char* title) {
  Child finder({"find", className ? className : "-", title ? title : "-"});
  const int code = finder.Finish();
  EXPECT_TRUE(code == 0 || code == 1) << code;
  return code == 0;
}

std::vector<std::string> SessionFiles() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(platform::SessionFolder()))
    names.push_back(entry.path().filename().string());
  return names;
}

// Environment variables set for a while, restored afterwards.
class EnvironmentGuard {
 public:
  ~EnvironmentGuard() {
    for (auto it = Saved.rbegin(); it != Saved.rend(); ++it) {
      const auto& [name, value] = *it;
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }
  void Set(const std::string& name, const char* value) {
    const char* old = std::getenv(name.c_str());
    Saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) ::setenv(name.c_str(), value, 1);
    else ::unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};

TEST(WindowRegistrations, AWindowIsFoundWhileItsRegistrationLives) {
  TestMachine machine;
  EXPECT_EQ(FindWindowA(nullptr, nullptr), nullptr);
  {
    WindowRegistration window("TMainWindowForm", "Velmora");
    const HWND found = FindWindowA("TMainWindowForm", "Velmora");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(FindWindowA("TMainWindowForm", "Velmora"), found);
    EXPECT_TRUE(FoundElsewhere("TMainWindowForm", "Velmora"));
  }
  EXPECT_EQ(FindWindowA("TMainWindowForm", "Velmora"), nullptr);
  EXPECT_FALSE(FoundElsewhere("TMainWindowForm", "Velmora"));
  EXPECT_TRUE(SessionFiles().empty());
}

TEST(WindowRegistrations, ClassAndTitleAreComparedExactlyAndNullMatchesAny) {
  TestMachine machine;
  WindowRegistration main("TMainWindowForm", "Velmora");
  WindowRegistration tray("TVelmoraTray", "VelmoraTray");
  WindowRegistration help("TFormHelp", "Справка");
  WindowRegistration untitled("TAboutForm", "");
  const HWND mainWindow = FindWindowA("TMainWindowForm", "Velmora");
  const HWND trayWindow = FindWindowA("TVelmoraTray", "VelmoraTray");
  const HWND helpWindow = FindWindowA("TFormHelp", "Справка");
  const HWND untitledWindow = FindWindowA("TAboutForm", "");
  for (HWND window : {mainWindow, trayWindow, helpWindow, untitledWindow}) ASSERT_NE(window, nullptr);
  EXPECT_NE(mainWindow, trayWindow);

  const std::string shouting = "СПРАВКА";
  struct Case {
    const char* ClassName;
    const char* Title;
    HWND Expected;
  };
  const std::vector<Case> cases = {
      {nullptr, "VelmoraTray", trayWindow},
      {"TMainWindowForm", nullptr, mainWindow},
      {nullptr, "Справка", helpWindow},
      {"TAboutForm", nullptr, untitledWindow},
      {nullptr, "", untitledWindow},
      {"tmainwindowform", "Velmora", nullptr},
      {"TMainWindowForm", "velmora", nullptr},
      {"TMainWindowForm", "Velmora ", nullptr},
      {"TMainWindowForm", "Velmor", nullptr},
      {"TMainWindowForm", "", nullptr},
      {"TMainWindowForm", "VelmoraTray", nullptr},
      {"TFormHelp", shouting.c_str(), nullptr},
      {"TForm", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.ClassName ? c.ClassName : "(null)") + " / " + (c.Title ? c.Title : "(null)");
    EXPECT_EQ(FindWindowA(c.ClassName, c.Title), c.Expected) << label;
    EXPECT_EQ(FoundElsewhere(c.ClassName, c.Title), c.Expected != nullptr) << label;
  }
  const HWND any = FindWindowA(nullptr, nullptr);
  EXPECT_TRUE(any == mainWindow || any == trayWindow || any == helpWindow || any == untitledWindow);
}

TEST(WindowRegistrations, ATitleChangeIsSeenEverywhere) {
  TestMachine machine;
  WindowRegistration window("TMainWindowForm", "Velmora");
  const HWND before = FindWindowA("TMainWindowForm", "Velmora");
  window.SetTitle("Velmora - Справка");
  EXPECT_EQ(FindWindowA("TMainWindowForm", "Velmora"), nullptr);
  EXPECT_EQ(FindWindowA("TMainWindowForm", "Velmora - Справка"), before);
  EXPECT_FALSE(FoundElsewhere("TMainWindowForm", "Velmora"));
  EXPECT_TRUE(FoundElsewhere("TMainWindowForm", "Velmora - Справка"));
  window.SetTitle("Velmora");
  EXPECT_EQ(FindWindowA("TMainWindowForm", "Velmora"), before);
  EXPECT_EQ(SessionFiles().size(), 1u);
}

TEST(WindowRegistrations, AWindowOfAnotherProcessIsFoundUntilItGoes) {
  TestMachine machine;
  Child owner({"register", "TVelmoraTray", "VelmoraTray"});
  ASSERT_TRUE(owner.Ready());
  EXPECT_NE(FindWindowA("TVelmoraTray", "VelmoraTray"), nullptr);
  EXPECT_NE(FindWindowA(nullptr, "VelmoraTray"), nullptr);
  EXPECT_EQ(FindWindowA("TVelmoraTray", "Velmora"), nullptr);
  EXPECT_EQ(owner.Finish(), 0);
  EXPECT_EQ(FindWindowA("TVelmoraTray", "VelmoraTray"), nullptr);
  EXPECT_TRUE(SessionFiles().empty());
}

TEST(WindowRegistrations, AKilledProcessLeavesNothingThatIsFound) {
  TestMachine machine;
  Child owner({"register", "TMainWindowForm", "Velmora"});
  ASSERT_TRUE(owner.Ready());
  ASSERT_NE(FindWindowA("TMainWindowForm", "Velmora"), nullptr);
  owner.Kill();
  EXPECT_EQ(FindWindowA("TMainWindowForm", "Velmora"), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, nullptr), nullptr);
  EXPECT_TRUE(SessionFiles().empty());
}

TEST(WindowRegistrations, AProgramStartedByAKilledProcessDoesNotKeepItsWindow) {
  TestMachine machine;
  const fs::path pidFile = machine.Root / "sleeper.pid";
  const fs::path sleeper = machine.Root / "sleeper";
  WriteHostFile(sleeper, "#!/bin/sh\necho $$ > '" + pidFile.string() + ".part'\nmv '" + pidFile.string() + ".part' '" +
                             pidFile.string() + "'\nexec sleep 60\n");
  fs::permissions(sleeper, fs::perms::owner_all);
  Child owner({"start", "TVelmoraTray", "VelmoraTray", "\"" + platform::WindowsPath(sleeper).value() + "\""});
  ASSERT_TRUE(owner.Ready());
  for (int i = 0; i < 1000 && !fs::exists(pidFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const pid_t started = static_cast<pid_t>(std::atoi(ReadHostFile(pidFile).c_str()));
  ASSERT_GT(started, 0);
  owner.Kill();
  EXPECT_EQ(::kill(started, 0), 0);  // the started program still runs
  EXPECT_EQ(FindWindowA("TVelmoraTray", "VelmoraTray"), nullptr);
  ::kill(started, SIGKILL);
}

TEST(WindowRegistrations, AWindowChangingItsTitleIsNeverMissed) {
  TestMachine machine;
  Child owner({"retitle", "TMainWindowForm", "Velmora", "Velmora - Справка"});
  ASSERT_TRUE(owner.Ready());
  int missed = 0;
  bool sawFirst = false;
  bool sawSecond = false;
  for (int round = 0; round < 30000; ++round) {
    if (FindWindowA("TMainWindowForm", nullptr) == nullptr) ++missed;
    if (round % 100 == 0) {
      sawFirst |= FindWindowA(nullptr, "Velmora") != nullptr;
      sawSecond |= FindWindowA(nullptr, "Velmora - Справка") != nullptr;
    }
  }
  EXPECT_EQ(missed, 0);
  EXPECT_TRUE(sawFirst || sawSecond);
  EXPECT_EQ(owner.Finish(), 0);
  EXPECT_EQ(FindWindowA("TMainWindowForm", nullptr), nullptr);
}

TEST(WindowRegistrations, StaleFilesAreIgnoredAndRemoved) {
  TestMachine machine;
  const fs::path folder = platform::SessionFolder();
  // A process that has ended.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  ::waitpid(ended, nullptr, 0);
  const std::string content("TMainWindowForm\0Velmora\0", 24);
  WriteHostFile(folder / (std::to_string(ended) + "-0-abcdef.window"), content);
  WriteHostFile(folder / (".pending-" + std::to_string(ended) + "-abcdef"), content);
  const std::string ownPending = ".pending-" + std::to_string(::getpid()) + "-abcdef";
  WriteHostFile(folder / ownPending, content);
  EXPECT_EQ(FindWindowA("TMainWindowForm", "Velmora"), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, nullptr), nullptr);
  EXPECT_EQ(SessionFiles(), std::vector<std::string>{ownPending});
}

TEST(WindowRegistrations, TheSessionFolderIsReadAnewOnEveryCall) {
  TestMachine machine;
  EnvironmentGuard environment;
  const fs::path first = machine.Root / "first";
  const fs::path second = machine.Root / "second";
  environment.Set("VELMORA_SESSION", first.c_str());
  EXPECT_EQ(platform::SessionFolder(), first.string());
  EXPECT_TRUE(fs::is_directory(first));
  std::optional<WindowRegistration> window;
  window.emplace("TMainWindowForm", "Velmora");
  environment.Set("VELMORA_SESSION", second.c_str());
  EXPECT_EQ(FindWindowA("TMainWindowForm", "Velmora"), nullptr);
  EXPECT_FALSE(FoundElsewhere("TMainWindowForm", "Velmora"));
  environment.Set("VELMORA_SESSION", first.c_str());
  EXPECT_NE(FindWindowA("TMainWindowForm", "Velmora"), nullptr);
  environment.Set("VELMORA_SESSION", second.c_str());
  window.reset();  // removed from the folder it was made in
  EXPECT_TRUE(fs::is_empty(first));

  const fs::path runtime = machine.Root / "runtime";
  fs::create_directories(runtime);
  environment.Set("VELMORA_SESSION", nullptr);
  environment.Set("XDG_RUNTIME_DIR", runtime.c_str());
  EXPECT_EQ(platform::SessionFolder(), (runtime / "velmora-session").string());
  EXPECT_TRUE(fs::is_directory(runtime / "velmora-session"));
  environment.Set("XDG_RUNTIME_DIR", "");
  EXPECT_EQ(platform::SessionFolder(), "/tmp/velmora-session-" + std::to_string(::getuid()));
  EXPECT_TRUE(fs::is_directory(platform::SessionFolder()));
}

}  // namespace
