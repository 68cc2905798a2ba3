// The real program on an X server of the test's own: its main window, the
// help viewer and its boxes all offer the window manager the program's icon.
#include "SIniFile/SIniFile.h"
#include "support/TestMachine.h"
#include "support/qt/ProgramFiles.h"
#include "support/x11/XServer.h"

#include <QImage>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace velmora::test {
namespace {

// The pictures of a window's icon as the window manager reads them, by
// width: xprop gives width, height and the pixels of each picture in turn.
std::map<int, QImage> IconOf(const XServer& server, const std::string& window) {
  // Plain numbers, not the picture that xprop draws of an icon.
  const std::string text =
      server.Run({"xprop", "-id", window, "-f", "_NET_WM_ICON", "32c", "=$0+\\n", "_NET_WM_ICON"});
  std::map<int, QImage> pictures;
  const size_t equals = text.find('=');
  if (equals == std::string::npos) return pictures;
  std::istringstream numbers(text.substr(equals + 1));
  std::vector<unsigned long> values;
  std::string item;
  while (std::getline(numbers, item, ',')) values.push_back(std::stoul(item));
  for (size_t at = 0; at + 2 <= values.size();) {
    const int width = static_cast<int>(values[at]);
    const int height = static_cast<int>(values[at + 1]);
    at += 2;
    if (width <= 0 || height <= 0 || at + static_cast<size_t>(width) * height > values.size()) break;
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) picture.setPixel(x, y, static_cast<QRgb>(values[at++]));
    pictures[width] = picture;
  }
  return pictures;
}

// The largest difference of two pictures' channels, compared as they are
// drawn (premultiplied): the window system keeps a faint pixel's colour only
// roughly.
int Difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 256;
  int largest = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = qPremultiply(a.pixel(x, y));
      const QRgb q = qPremultiply(b.pixel(x, y));
      for (const int shift : {0, 8, 16, 24}) {
        const int channel = static_cast<int>(p >> shift & 0xFF) - static_cast<int>(q >> shift & 0xFF);
        largest = std::max(largest, std::abs(channel));
      }
    }
  return largest;
}

// The icon is the program's own pictures, at each of their sizes.
void ExpectProgramIcon(const XServer& server, const std::string& window) {
  const std::map<int, QImage> icon = IconOf(server, window);
  for (const int size : {16, 32, 48}) {
    SCOPED_TRACE(size);
    const QImage own = QImage(QString::asprintf(":/program/%d.png", size)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(own.isNull());
    ASSERT_TRUE(icon.contains(size)) << "the window offers " << icon.size() << " pictures";
    EXPECT_LE(Difference(icon.at(size), own), 2);
  }
}

class WindowIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallProgramFiles(Machine);
    fs::copy_file(VELMORA_EXE, Machine.Program / "Velmora");
    const fs::path runtime = Machine.Root / "runtime";
    fs::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    Environment = Server.Environment();
    Environment["XDG_RUNTIME_DIR"] = runtime.string();
  }

  TestMachine Machine;
  XServer Server;
  Variables Environment;
};

TEST_F(WindowIconTest, TheMainWindowAndTheHelpViewer) {
  ASSERT_FALSE(Server.Display.empty());
  ChildProcess program({(Machine.Program / "Velmora").string()}, Environment);
  const std::string main = Server.WaitForWindow("Velmora", 30s, program.Pid);
  ASSERT_NE(main, "");
  ExpectProgramIcon(Server, main);
  Server.Keys(main, "F1");
  const std::string viewer = Server.WaitForWindow("ZoltHelp", 20s, program.Pid);
  ASSERT_NE(viewer, "");
  ExpectProgramIcon(Server, viewer);
}

TEST_F(WindowIconTest, ABox) {
  ASSERT_FALSE(Server.Display.empty());
  {
    // A language without its file ends the program with a box.
    SIniFileClass ini(Machine.ProgramWinPath() + "Velmora.ini");
    ini.SetValue("CURRENT LOCALIZATION", "Klingon");
    ini.Save();
  }
  ChildProcess program({(Machine.Program / "Velmora").string()}, Environment);
  const std::string box = Server.WaitForWindow("Velmora Error", 30s, program.Pid);
  ASSERT_NE(box, "");
  ExpectProgramIcon(Server, box);
  Server.Keys(box, "Return");
  EXPECT_EQ(program.WaitForExit(20s), 0);
}

}  // namespace
}  // namespace velmora::test
