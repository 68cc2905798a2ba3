// The tests' X servers: each keeps what it holds when its last client leaves,
// and each is met on its own display only, also beside a server that listens
// only on the socket that every process of the machine shares (as one of
// another /tmp, a container's or a chroot's, does).
#include "support/x11/XServer.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

void SetMark(const std::string& display, const std::string& mark) {
  Command({"xprop", "-root", "-f", "VELMORA_TEST_MARK", "8s", "-set", "VELMORA_TEST_MARK", mark}, {{"DISPLAY", display}});
}

std::string Mark(const std::string& display) {
  return Command({"xprop", "-root", "VELMORA_TEST_MARK"}, {{"DISPLAY", display}});
}

std::string Marked(const std::string& mark) { return "VELMORA_TEST_MARK(STRING) = \"" + mark + "\"\n"; }

// Whether some process of the machine listens on the display's abstract
// socket.
bool AbstractSocketTaken(int number) {
  std::ifstream sockets("/proc/net/unix");
  const std::string name = "@/tmp/.X11-unix/X" + std::to_string(number);
  for (std::string line; std::getline(sockets, line);)
    if (line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0) return true;
  return false;
}

TEST(XServerTest, KeepsWhatItHoldsWhenItsLastClientLeaves) {
  XServer server;
  ASSERT_FALSE(server.Display.empty()) << "no X server";
  // Each xprop is the server's only client while it runs.
  for (const std::string mark : {"first", "second"}) {
    SetMark(server.Display, mark);
    EXPECT_EQ(Mark(server.Display), Marked(mark));
  }
}

TEST(XServerTest, ServersAtOnceAnswerEachOnItsOwnDisplay) {
  XServer first;
  XServer second;
  ASSERT_FALSE(first.Display.empty()) << "no first X server";
  ASSERT_FALSE(second.Display.empty()) << "no second X server";
  EXPECT_NE(first.Display, second.Display);
  SetMark(first.Display, "first");
  SetMark(second.Display, "second");
  EXPECT_EQ(Mark(first.Display), Marked("first"));
  EXPECT_EQ(Mark(second.Display), Marked("second"));
  EXPECT_NE(first.Run({"xwininfo", "-root"}).find("Window id"), std::string::npos);
}

// A server whose display has neither a lock file nor a socket file here: the
// test's server must not take its display, since its clients would meet the
// other one there.
TEST(XServerTest, MeetsNoServerSeenOnlyThroughTheSharedSocket) {
  int number = 100;
  while (AbstractSocketTaken(number) || fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) ++number;
  const std::string display = ":" + std::to_string(number);
  ChildProcess other({"Xvfb", display, "-noreset", "-nolisten", "tcp", "-nolisten", "unix", "-screen", "0", "640x480x24"});
  ASSERT_TRUE(WaitFor([&] { return !other.Running() || Command({"xwininfo", "-root"}, {{"DISPLAY", display}}) != ""; }, 20s));
  ASSERT_TRUE(other.Running()) << "the other server did not start on " << display;
  std::error_code ec;
  fs::remove("/tmp/.X" + std::to_string(number) + "-lock", ec);
  SetMark(display, "other");

  XServer server;
  ASSERT_FALSE(server.Display.empty()) << "no X server";
  EXPECT_NE(server.Display, display);
  EXPECT_NE(Mark(server.Display), Marked("other"));
  EXPECT_EQ(Mark(display), Marked("other"));
}

// Qt finds the run's runtime folder, private to this user, without a word.
TEST(RuntimeFolderTest, IsOneOfTheRunsOwn) {
  static std::vector<std::string> messages;
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        messages.push_back(text.toStdString());
      });
  const std::string location = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString();
  qInstallMessageHandler(previous);
  EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);

  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_NE(runtime, nullptr);
  EXPECT_EQ(location, runtime);
  EXPECT_EQ(fs::path(runtime).parent_path(), fs::temp_directory_path());
  struct stat status = {};
  ASSERT_EQ(::stat(runtime, &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  EXPECT_EQ(status.st_uid, ::getuid());
}

}  // namespace
}  // namespace velmora::test
