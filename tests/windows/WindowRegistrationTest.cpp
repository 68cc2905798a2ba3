// Window registrations: found from this and other processes while they live,
// never after, however their process ended.
#include "support/TestMachine.h"

#include <platform/Paths.h>
#include <platform/Windows.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using platform::WindowRegistration;
using velmora::test::ReadHostFile;
using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

// A windows_child with a pipe to its input and one from its output, and at
// most the address space given.
class Child {
 public:
  // WINDOWS_CHILD is put before args as the program path. addressSpace bounds the child's virtual
  // memory through RLIMIT_AS, so a child that tries to take more memory gets a failure instead.
  explicit Child(std::vector<std::string> args, rlim_t addressSpace = RLIM_INFINITY) {
    args.insert(args.begin(), WINDOWS_CHILD);
    int input[2];
    int output[2];
    // Close-on-exec, so that no other child keeps this one's input open.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
    // When either pipe cannot be made, the constructor returns with Pid, Input and Output all -1.
    // Ready then reads nothing and gives false, and the destructor kills nothing.
    Pid = ::fork();
    if (Pid == 0) {
      // Soft and hard limits are both set, so the child cannot raise them again. They are set
      // before execv, so they apply to the new program.
      const rlimit limit{addressSpace, addressSpace};
      ::setrlimit(RLIMIT_AS, &limit);
      ::dup2(input[0], STDIN_FILENO);
      ::dup2(output[1], STDOUT_FILENO);
      // dup2's copies on standard input and output survive execv, while the originals are closed
      // here so that only those two remain.
      for (int end : {input[0], input[1], output[0], output[1]}) ::close(end);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    // The parent keeps the write end of the child's input and the read end of its output. Having
    // closed the other ends, it reads end of file once the child's output is closed.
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
    // Reads exactly the six bytes of "ready\n", looping because a pipe may return them in pieces.
    // A child that ends early or writes something else gives false.
    char line[6] = {};
    size_t got = 0;
    for (ssize_t n; got < sizeof line && (n = ::read(Output, line + got, sizeof line - got)) > 0;)
      got += static_cast<size_t>(n);
    return got == sizeof line && std::string(line, sizeof line) == "ready\n";
  }
  // Ends its input and gives its exit code.
  int Finish() {
    ::close(Input);
    // With its input closed the child reads end of file. Reap then waits for it with no time
    // limit.
    return Reap();
  }
  // Ends its input and gives its exit code once its output ends, or nothing
  // when that takes longer than the time given (it is then killed).
  std::optional<int> FinishWithin(std::chrono::seconds limit) {
    ::close(Input);
    // Set to -1 so that Reap does not close the input again.
    Input = -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      // The time left is recomputed each round, so early wake-ups from poll do not stretch the
      // deadline.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        Kill();
        return std::nullopt;
      }
      pollfd output{Output, POLLIN, 0};
      // A timeout or an interrupted poll goes round again. After a timeout the recomputed time is
      // gone and the child is killed.
      if (::poll(&output, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[256];
      // Output is read and dropped until end of file or a read error, and then the exit code is
      // collected. Draining also keeps a child that writes much from blocking on a full pipe.
      if (::read(Output, buffer, sizeof buffer) <= 0) return Reap();
    }
  }
  // SIGKILL cannot be caught, so Reap's wait ends, and the code is -1 because the child did not
  // exit normally.
  void Kill() {
    ::kill(Pid, SIGKILL);
    Reap();
  }

 private:
  // Waits for the child, closes the pipe ends still held, and sets Pid to -1 so that the
  // destructor does nothing more. Gives the exit status, or -1 for a child ended by a signal.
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
  // A null class or title is passed as "-", which stands for null on the child's command line.
  Child finder({"find", className ? className : "-", title ? title : "-"});
  const int code = finder.Finish();
  // The child exits 0 when it finds the window and 1 when it does not. Any other code, such as 127
  // when it could not be run, fails the test and counts as not found.
  EXPECT_TRUE(code == 0 || code == 1) << code;
  return code == 0;
}

// A process that has ended.
pid_t EndedProcess() {
  // The child exits at once and is reaped, so its pid names no running process until the system
  // reuses the number. A failed fork gives -1, which the callers reject.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  if (ended > 0) ::waitpid(ended, nullptr, 0);
  return ended;
}

// A file kept locked, as a live window's registration is, by an open file of
// its own; a shared lock will do, and anyone may take one on a file they can
// read.
class LockedFile {
 public:
  // Read access suffices for a shared lock. An open file description lock belongs to this
  // descriptor, not the process, so it lasts while File is open and goes when the destructor
  // closes it.
  explicit LockedFile(const fs::path& path) : File(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    // Zeroed, so l_start and l_len are 0, which covers the whole file however long it is, and
    // l_pid is 0, as OFD locks require.
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    // F_OFD_SETLK does not wait: Locked is false when the file cannot be opened or another holder
    // has a write lock.
    Locked = File >= 0 && ::fcntl(File, F_OFD_SETLK, &lock) == 0;
  }
  ~LockedFile() {
    if (File >= 0) ::close(File);
  }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  const int File;
  bool Locked = false;
};

// The uid and gid given to files and folders of another user in the cases that only root can run.
const uid_t kNobody = 65534;
// The class and the title, each ending in a null byte, 24 bytes in all. The explicit length keeps
// the embedded nulls, where constructing from the literal alone would stop at the first one.
const std::string kMainWindow("TMainWindowForm\0Velmora\0", 24);

// Names in the current session folder, hidden ones included, in the iterator's unspecified order.
std::vector<std::string> SessionFiles() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(platform::SessionFolder()))
    names.push_back(entry.path().filename().string());
  return names;
}

// Environment variables set for a while, restored afterwards.
class EnvironmentGuard {
 public:
  // Restores in reverse order, so a variable set several times ends with the value it had before
  // its first Set. Set to first, second, first, second, it is walked back through each of those to
  // its value before the test. A variable that was unset is unset again.
  ~EnvironmentGuard() {
    for (auto it = Saved.rbegin(); it != Saved.rend(); ++it) {
      const auto& [name, value] = *it;
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }
  void Set(const std::string& name, const char* value) {
    // The current value is copied before setenv can change it, and a null from getenv is saved as
    // no value.
    const char* old = std::getenv(name.c_str());
    Saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) ::setenv(name.c_str(), value, 1);
    else ::unsetenv(name.c_str());
  }

 private:
  // Each Set appends, repeats included, so a variable's earliest entry holds its original value.
  std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};

TEST(WindowRegistrations, AWindowIsFoundWhileItsRegistrationLives) {
  TestMachine machine;
  // Before any registration nothing is found, even with class and title both null, which would
  // match any window.
  EXPECT_EQ(FindWindowA(nullptr, nullptr), nullptr);
  {
    WindowRegistration window("TMainWindowForm", "Velmora");
    const HWND found = FindWindowA("TMainWindowForm", "Velmora");
    ASSERT_NE(found, nullptr);
    // The same registration gives the same handle each time.
    EXPECT_EQ(FindWindowA("TMainWindowForm", "Velmora"), found);
    EXPECT_TRUE(FoundElsewhere("TMainWindowForm", "Velmora"));
  }
  EXPECT_EQ(FindWindowA("TMainWindowForm", "Velmora"), nullptr);
  EXPECT_FALSE(FoundElsewhere("TMainWindowForm", "Velmora"));
  // Ending the registration removes its file, leaving the session folder empty.
  EXPECT_TRUE(SessionFiles().empty());
}

TEST(WindowRegistrations, ClassAndTitleAreComparedExactlyAndNullMatchesAny) {
  TestMachine machine;
  WindowRegistration main("TMainWindowForm", "Velmora");
  WindowRegistration tray("TVelmoraTray", "VelmoraTray");
  WindowRegistration help("TFormHelp", "Справка");
  // An empty title is matched by "" or a null title, but not by any other title.
  WindowRegistration untitled("TAboutForm", "");
  const HWND mainWindow = FindWindowA("TMainWindowForm", "Velmora");
  const HWND trayWindow = FindWindowA("TVelmoraTray", "VelmoraTray");
  const HWND helpWindow = FindWindowA("TFormHelp", "Справка");
  const HWND untitledWindow = FindWindowA("TAboutForm", "");
  for (HWND window : {mainWindow, trayWindow, helpWindow, untitledWindow}) ASSERT_NE(window, nullptr);
  EXPECT_NE(mainWindow, trayWindow);

  // The help title in upper case: matching is by exact bytes and is not case-folded, for Cyrillic
  // as for Latin.
  const std::string shouting = "СПРАВКА";
  struct Case {
    const char* ClassName;
    const char* Title;
    HWND Expected;
  };
  // Null matches any value. Every other comparison is whole and case-sensitive, so a prefix
  // ("Velmor", "TForm"), a trailing space or a change of case finds nothing. Each case must give
  // the same answer in another process.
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
  // With both null, any of the four may come back; which one is not fixed.
  const HWND any = FindWindowA(nullptr, nullptr);
  EXPECT_TRUE(any == mainWindow || any == trayWindow || any == helpWindow || any == untitledWindow);
}

TEST(WindowRegistrations, ATitleChangeIsSeenEverywhere) {
  TestMachine machine;
  WindowRegistration window("TMainWindowForm", "Velmora");
  const HWND before = FindWindowA("TMainWindowForm", "Velmora");
  // The handle stays the same across the change, and only the old title stops matching.
  window.SetTitle("Velmora - Справка");
  EXPECT_EQ(FindWindowA("TMainWindowForm", "Velmora"), nullptr);
  EXPECT_EQ(FindWindowA("TMainWindowForm", "Velmora - Справка"), before);
  EXPECT_FALSE(FoundElsewhere("TMainWindowForm", "Velmora"));
  EXPECT_TRUE(FoundElsewhere("TMainWindowForm", "Velmora - Справка"));
  window.SetTitle("Velmora");
  EXPECT_EQ(FindWindowA("TMainWindowForm", "Velmora"), before);
  // After two title changes there is still a single file for the one window.
  EXPECT_EQ(SessionFiles().size(), 1u);
}

TEST(WindowRegistrations, AWindowOfAnotherProcessIsFoundUntilItGoes) {
  TestMachine machine;
  Child owner({"register", "TVelmoraTray", "VelmoraTray"});
  // Ready blocks until the child says it has registered, so the lookups below cannot run before
  // that.
  ASSERT_TRUE(owner.Ready());
  EXPECT_NE(FindWindowA("TVelmoraTray", "VelmoraTray"), nullptr);
  EXPECT_NE(FindWindowA(nullptr, "VelmoraTray"), nullptr);
  EXPECT_EQ(FindWindowA("TVelmoraTray", "Velmora"), nullptr);
  // Ending the child's input lets it exit with 0, and afterwards neither a lookup nor the folder
  // shows its window.
  EXPECT_EQ(owner.Finish(), 0);
  EXPECT_EQ(FindWindowA("TVelmoraTray", "VelmoraTray"), nullptr);
  EXPECT_TRUE(SessionFiles().empty());
}

TEST(WindowRegistrations, AKilledProcessLeavesNothingThatIsFound) {
  TestMachine machine;
  Child owner({"register", "TMainWindowForm", "Velmora"});
  ASSERT_TRUE(owner.Ready());
  ASSERT_NE(FindWindowA("TMainWindowForm", "Velmora"), nullptr);
  // SIGKILL leaves the child no chance to remove its own file. What it left must not be found, and
  // after the lookups the folder is empty.
  owner.Kill();
  EXPECT_EQ(FindWindowA("TMainWindowForm", "Velmora"), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, nullptr), nullptr);
  EXPECT_TRUE(SessionFiles().empty());
}

TEST(WindowRegistrations, AProgramStartedByAKilledProcessDoesNotKeepItsWindow) {
  TestMachine machine;
  const fs::path pidFile = machine.Root / "sleeper.pid";
  const fs::path sleeper = machine.Root / "sleeper";
  // The script writes its pid to a .part file and renames it, so the pid file appears only when
  // complete. exec keeps that pid for sleep.
  WriteHostFile(sleeper, "#!/bin/sh\necho $$ > '" + pidFile.string() + ".part'\nmv '" + pidFile.string() + ".part' '" +
                             pidFile.string() + "'\nexec sleep 60\n");
  fs::permissions(sleeper, fs::perms::owner_all);
  // The child registers and then starts the script, named by its quoted Windows path.
  Child owner({"start", "TVelmoraTray", "VelmoraTray", "\"" + platform::WindowsPath(sleeper).value() + "\""});
  ASSERT_TRUE(owner.Ready());
  // Waits up to 1000 rounds of 10 ms, 10 seconds, for the pid file.
  for (int i = 0; i < 1000 && !fs::exists(pidFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const pid_t started = static_cast<pid_t>(std::atoi(ReadHostFile(pidFile).c_str()));
  ASSERT_GT(started, 0);
  owner.Kill();
  // Signal 0 only checks that the process exists. The started program must outlive its starter
  // while the registration is still not found.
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
  // Looks up by class alone 30000 times while the child keeps changing the title. A registration
  // briefly absent during a change would show up as a miss.
  for (int round = 0; round < 30000; ++round) {
    if (FindWindowA("TMainWindowForm", nullptr) == nullptr) ++missed;
    // Every 100th round also checks each title, 300 checks each, to show that the child ran at
    // all.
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
  const pid_t ended = EndedProcess();
  ASSERT_GT(ended, 0);
  const std::string& content = kMainWindow;
  // A registration file named with the pid of an ended process.
  WriteHostFile(folder / (std::to_string(ended) + "-0-abcdef.window"), content);
  // A half-made file of the same ended process.
  WriteHostFile(folder / (".pending-" + std::to_string(ended) + "-abcdef"), content);
  // A half-made file of this live process, which must be left alone.
  const std::string ownPending = ".pending-" + std::to_string(::getpid()) + "-abcdef";
  WriteHostFile(folder / ownPending, content);
  EXPECT_EQ(FindWindowA("TMainWindowForm", "Velmora"), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, nullptr), nullptr);
  // The lookups ignore and remove both files of the ended process, leaving only this process's
  // pending file.
  EXPECT_EQ(SessionFiles(), std::vector<std::string>{ownPending});
}

TEST(WindowRegistrations, TheSessionFolderIsReadAnewOnEveryCall) {
  TestMachine machine;
  EnvironmentGuard environment;
  const fs::path first = machine.Root / "first";
  const fs::path second = machine.Root / "second";
  // VELMORA_SESSION names the folder, which SessionFolder makes when it is missing.
  environment.Set("VELMORA_SESSION", first.c_str());
  EXPECT_EQ(platform::SessionFolder(), first.string());
  EXPECT_TRUE(fs::is_directory(first));
  std::optional<WindowRegistration> window;
  window.emplace("TMainWindowForm", "Velmora");
  // The variable is read on each call. With it pointing elsewhere, the window in first is not
  // found here, nor in a child, which inherits the environment.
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
  // Without VELMORA_SESSION, the folder is velmora-session inside XDG_RUNTIME_DIR.
  environment.Set("VELMORA_SESSION", nullptr);
  environment.Set("XDG_RUNTIME_DIR", runtime.c_str());
  EXPECT_EQ(platform::SessionFolder(), (runtime / "velmora-session").string());
  EXPECT_TRUE(fs::is_directory(runtime / "velmora-session"));
  // An empty XDG_RUNTIME_DIR counts as none, giving a folder in /tmp named with the user's uid.
  environment.Set("XDG_RUNTIME_DIR", "");
  EXPECT_EQ(platform::SessionFolder(), "/tmp/velmora-session-" + std::to_string(::getuid()));
  EXPECT_TRUE(fs::is_directory(platform::SessionFolder()));
}

// A session folder that is not a real folder of this user's may hold what
// another user planted, or be a folder of the user's own: nothing in it is
// read, removed or added, and the fault is said once, naming the folder.
struct ForeignFolder {
  std::string Name;
  // The case needs chown and is skipped for any user but root.
  bool AsRootOnly;
  // Makes the session folder, under the root, of the folder of planted
  // files; gives the name to set, the name the fault gives and the fault.
  std::function<std::tuple<std::string, std::string, std::string>(const fs::path& planted, const fs::path& root)> Make;
};

void PrintTo(const ForeignFolder& c, std::ostream* out) { *out << c.Name; }

class ForeignSessionFolder : public ::testing::TestWithParam<ForeignFolder> {};

TEST_P(ForeignSessionFolder, IsNeitherReadNorChanged) {
  const ForeignFolder& c = GetParam();
  if (c.AsRootOnly && ::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  TestMachine machine;
  EnvironmentGuard environment;
  const fs::path planted = machine.Root / "planted";
  fs::create_directories(planted);
  const pid_t ended = EndedProcess();
  ASSERT_GT(ended, 0);
  // An unlocked and a half-made registration, as a reader removes them from
  // a folder of its own, and one kept locked, as it finds it.
  WriteHostFile(planted / "thesis.window", "chapter one");
  // Named with the ended pid, as a stale half-made file would be.
  WriteHostFile(planted / (".pending-" + std::to_string(ended) + "-x"), "notes");
  WriteHostFile(planted / "velmora.window", kMainWindow);
  // Held for the whole test, so the file looks like a live registration.
  const LockedFile live(planted / "velmora.window");
  ASSERT_TRUE(live.Locked);
  // Make gives the value for VELMORA_SESSION, the path the message must name, and the reason the
  // message must give.
  const auto [session, named, fault] = c.Make(planted, machine.Root);
  environment.Set("VELMORA_SESSION", session.c_str());
  struct stat before {};
  ASSERT_EQ(::lstat(planted.c_str(), &before), 0);
  // Mode, owner and contents are recorded after Make, so any change made by the calls below shows.
  const auto contentBefore = velmora::test::FolderContent(planted);

  ::testing::internal::CaptureStderr();
  // Two lookups, a registration and a title change run with stderr captured, yet the message must
  // appear exactly once.
  EXPECT_EQ(FindWindowA("TMainWindowForm", "Velmora"), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, nullptr), nullptr);
  {
    // Registering makes nothing that can be found, not even by this process.
    WindowRegistration window("TVelmoraTray", "VelmoraTray");
    EXPECT_EQ(FindWindowA("TVelmoraTray", "VelmoraTray"), nullptr);
    window.SetTitle("Velmora");
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  // The message names the folder without a trailing slash, whatever the variable held.
  EXPECT_EQ(said, "session folder " + named + " " + fault + "; windows cannot be registered or found\n");
  EXPECT_FALSE(FoundElsewhere("TMainWindowForm", "Velmora"));

  EXPECT_EQ(velmora::test::FolderContent(planted), contentBefore);
  struct stat after {};
  ASSERT_EQ(::lstat(planted.c_str(), &after), 0);
  // lstat looks at planted itself. Mode and owner are as Make left them, so the folder was not set
  // to 0700 the way a folder of the user's is.
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
}

std::vector<ForeignFolder> ForeignFolders() {
  return {
      {"LinkToAFolderOfTheUser", false,
       [](const fs::path& planted, const fs::path& root) {
         const fs::path link = root / "linked-session";
         fs::create_directory_symlink(planted, link);
         // The link leads to a real folder of this user, so only its being a link rejects it.
         return std::tuple(link.string(), link.string(), std::string("is a symbolic link"));
       }},
      {"LinkNamedWithATrailingSlash", false,
       [](const fs::path& planted, const fs::path& root) {
         const fs::path link = root / "linked-session";
         fs::create_directory_symlink(planted, link);
         // A trailing slash makes path lookup follow the link. It must still be reported as a
         // link, and named without the slash.
         return std::tuple(link.string() + "/", link.string(), std::string("is a symbolic link"));
       }},
      // As /tmp/velmora-session-<uid> made beforehand by someone else.
      {"FolderOfAnotherUserOpenToAll", true,
       [](const fs::path& planted, const fs::path&) {
         // Everything in planted goes to the other uid, then planted itself, which is also opened
         // to all with 0777.
         for (const auto& entry : fs::directory_iterator(planted))
           EXPECT_EQ(::chown(entry.path().c_str(), kNobody, kNobody), 0);
         EXPECT_EQ(::chown(planted.c_str(), kNobody, kNobody), 0);
         EXPECT_EQ(::chmod(planted.c_str(), 0777), 0);
         return std::tuple(planted.string(), planted.string(),
                           "belongs to another user (uid " + std::to_string(kNobody) + ")");
       }},
      {"File", false,
       [](const fs::path&, const fs::path& root) {
         // A regular file with registration content, where the folder should be.
         const fs::path file = root / "session-file";
         WriteHostFile(file, kMainWindow);
         return std::tuple(file.string(), file.string(), std::string("is not a folder"));
       }},
  };
}

INSTANTIATE_TEST_SUITE_P(Windows, ForeignSessionFolder, ::testing::ValuesIn(ForeignFolders()),
                         [](const ::testing::TestParamInfo<ForeignFolder>& info) { return info.param.Name; });

// A folder of this user's of another mode, one that others could write to
// say, is given mode 0700 before it is used, and works as any other.
TEST(WindowRegistrations, AFolderOfTheUserIsKeptAtMode0700) {
  // Each mode gets a fresh TestMachine and folder: open to all, readable by all, sticky and open
  // to all, and read-only for the owner.
  for (const mode_t mode : {0777, 0755, 01777, 0500}) {
    TestMachine machine;
    const fs::path folder = platform::SessionFolder();
    // The folder already exists, made by SessionFolder above; only its mode is changed here.
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
    // A lookup is enough to set the mode back to 0700 before the folder is used.
    EXPECT_EQ(FindWindowA("TMainWindowForm", "Velmora"), nullptr);
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    // 07777 keeps the sticky, setuid and setgid bits, so 01777 cannot pass as 0777, and only 0700
    // exactly passes.
    EXPECT_EQ(status.st_mode & 07777, 0700u) << std::oct << mode;
    WindowRegistration window("TMainWindowForm", "Velmora");
    // Even after 0500, which took away write permission, registering works and another process
    // finds the window.
    EXPECT_TRUE(FoundElsewhere("TMainWindowForm", "Velmora")) << std::oct << mode;
  }
}

// Files of the session folder that are no registration of this user's: each
// is passed over, without waiting or reading it into memory, and stays. Every
// search runs in a child with a bounded address space and a deadline.
struct PlantedFile {
  std::string Name;
  bool AsRootOnly;
  // Plants it in the folder, with anything it needs in the scratch folder;
  // gives the files to keep locked while the case runs.
  std::function<std::vector<fs::path>(const fs::path& folder, const fs::path& scratch)> Plant;
};

void PrintTo(const PlantedFile& c, std::ostream* out) { *out << c.Name; }

class PlantedSessionFile : public ::testing::TestWithParam<PlantedFile> {};

// The names in the folder, with what each is, in name order.
std::vector<std::pair<std::string, fs::file_type>> Entries(const fs::path& folder) {
  // symlink_status reports a link as a link, not as what it leads to. Sorting makes two listings
  // comparable.
  std::vector<std::pair<std::string, fs::file_type>> entries;
  for (const auto& entry : fs::directory_iterator(folder))
    entries.emplace_back(entry.path().filename().string(), entry.symlink_status().type());
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Found, not found, or anything else the child said (its failure, or -2 when
// it did not end in time).
int FoundInChild(const char* className, const char* title) {
  // The address space is bound to 512 MiB (512 << 20 bytes), so a child that read a 2 GiB file or
  // /dev/zero into memory would fail.
  Child finder({"find", className, title}, rlim_t{512} << 20);
  // The 60-second deadline bounds a child that would block, on a fifo say; when it passes, the
  // child is killed and -2 is returned.
  return finder.FinishWithin(std::chrono::seconds(60)).value_or(-2);
}

TEST_P(PlantedSessionFile, IsPassedOver) {
  const PlantedFile& c = GetParam();
  if (c.AsRootOnly && ::geteuid() != 0) GTEST_SKIP() << "only root can plant a file of another user";
  TestMachine machine;
  const fs::path folder = platform::SessionFolder();
  const fs::path scratch = machine.Root / "scratch";
  fs::create_directories(scratch);
  // Held through unique_ptr because LockedFile can be neither copied nor moved, and every lock
  // must last the whole case.
  std::vector<std::unique_ptr<LockedFile>> locks;
  for (const fs::path& path : c.Plant(folder, scratch)) {
    locks.push_back(std::make_unique<LockedFile>(path));
    ASSERT_TRUE(locks.back()->Locked) << path;
  }
  const auto planted = Entries(folder);
  ASSERT_FALSE(planted.empty());

  // 0 is found and 1 is not found: nothing planted counts as a registration.
  EXPECT_EQ(FoundInChild("TMainWindowForm", "Velmora"), 1);
  {
    WindowRegistration window("TVelmoraTray", "VelmoraTray");
    // A real registration is still found beside whatever was planted.
    EXPECT_EQ(FoundInChild("TVelmoraTray", "VelmoraTray"), 0);
  }
  EXPECT_EQ(FoundInChild("TVelmoraTray", "VelmoraTray"), 1);
  // Nothing planted was removed or replaced, links included.
  EXPECT_EQ(Entries(folder), planted);
}

// A file of 2 GiB that takes no room on the disk.
fs::path SparseFile(const fs::path& scratch) {
  const fs::path path = scratch / "sparse";
  WriteHostFile(path, std::string(kMainWindow));
  // Truncation extends the file to 2 << 30 bytes, 2 GiB, with a hole after the content that takes
  // no disk blocks.
  EXPECT_EQ(::truncate(path.c_str(), off_t{2} << 30), 0);
  return path;
}

std::vector<PlantedFile> PlantedFiles() {
  return {
      {"Fifo", false,
       [](const fs::path& folder, const fs::path&) {
         // A reader that opened it for reading would wait for a writer.
         EXPECT_EQ(::mkfifo((folder / "x.window").c_str(), 0600), 0);
         return std::vector<fs::path>{};
       }},
      {"LinkToDevZero", false,
       [](const fs::path& folder, const fs::path&) {
         fs::create_symlink("/dev/zero", folder / "y.window");
         // /dev/zero is locked too, so the entry looks live to a reader that checks the lock.
         return std::vector<fs::path>{"/dev/zero"};
       }},
      {"LinkToALargeSparseFile", false,
       [](const fs::path& folder, const fs::path& scratch) {
         const fs::path sparse = SparseFile(scratch);
         fs::create_symlink(sparse, folder / "y.window");
         return std::vector<fs::path>{sparse};
       }},
      {"HardLinkToALargeSparseFile", false,
       [](const fs::path& folder, const fs::path& scratch) {
         const fs::path sparse = SparseFile(scratch);
         // Unlike a symbolic link, it shows up as a regular file in the folder, sharing the 2 GiB
         // sparse file's content.
         fs::create_hard_link(sparse, folder / "y.window");
         return std::vector<fs::path>{sparse};
       }},
      // A live registration of a folder elsewhere.
      {"LinkToALockedRegistration", false,
       [](const fs::path& folder, const fs::path& scratch) {
         // Kept in scratch, a folder other than the session's, and named like a real registration;
         // the lock makes it look live.
         WriteHostFile(scratch / "1-0-abcdef.window", kMainWindow);
         fs::create_symlink(scratch / "1-0-abcdef.window", folder / "z.window");
         return std::vector<fs::path>{scratch / "1-0-abcdef.window"};
       }},
      {"LockedRegistrationOfAnotherUser", true,
       [](const fs::path& folder, const fs::path&) {
         // In the folder itself and locked, but owned by another uid.
         WriteHostFile(folder / "n.window", kMainWindow);
         EXPECT_EQ(::chown((folder / "n.window").c_str(), kNobody, kNobody), 0);
         return std::vector<fs::path>{folder / "n.window"};
       }},
  };
}

INSTANTIATE_TEST_SUITE_P(Windows, PlantedSessionFile, ::testing::ValuesIn(PlantedFiles()),
                         [](const ::testing::TestParamInfo<PlantedFile>& info) { return info.param.Name; });

}  // namespace
