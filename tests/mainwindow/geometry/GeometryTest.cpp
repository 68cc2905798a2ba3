// The window's size and place come from the settings file when it is shown
// and go back to it when it closes in the normal state. Both are the outer
// frame's; the offscreen platform reports a frame of 2 pixels around the
// window, so frame and client area differ here as under a window manager.
#include "SettingsFile.h"
#include "support/qt/MainWindowTesting.h"
#include "support/window/WindowDriving.h"

#include <QGuiApplication>
#include <QScreen>

#include <climits>
#include <sstream>

namespace velmora::test {
namespace {

// One case: the four values written to the settings file, and the outer frame expected once the
// window is shown.
struct Geometry {
  std::string Name;
  int Width, Height, Top, Left;  // as stored
  int ShownWidth, ShownHeight;
  // When true, the frame must sit at the screen's centre and ShownTop and ShownLeft are not
  // checked.
  bool Centred;
  int ShownTop, ShownLeft;  // when not centred
};

void PrintTo(const Geometry& g, std::ostream* out) { *out << g.Name; }

// The cases assume the screen of the test X servers, which ctest gives the
// offscreen platform here.
const QSize TestScreen(1280, 1024);

// Each key goes through SetIni, so the file is opened and saved four times.
void StoreGeometry(const TestMachine& machine, int width, int height, int top, int left) {
  SetIni(machine, "Width", std::to_string(width));
  SetIni(machine, "Height", std::to_string(height));
  SetIni(machine, "Top", std::to_string(top));
  SetIni(machine, "Left", std::to_string(left));
}

class GeometryTest : public MainWindowTest, public ::testing::WithParamInterface<Geometry> {
 protected:
  // Writes the case's values into the settings file for the program to read when the window is
  // built.
  void PrepareProgram() override {
    const Geometry& g = GetParam();
    StoreGeometry(Machine, g.Width, g.Height, g.Top, g.Left);
  }
};

TEST_P(GeometryTest, TheWindowOpensAsStored) {
  const Geometry& g = GetParam();
  // The expected sizes and places below are clamped to this 1280 x 1024 area, so a different
  // screen would make them meaningless.
  ASSERT_EQ(Window->screen()->availableGeometry(), QRect(QPoint(0, 0), TestScreen));
  const QRect frame = Window->frameGeometry();
  ASSERT_NE(frame.size(), Window->size()) << "no frame to tell apart from the client area";
  EXPECT_EQ(frame.width(), g.ShownWidth);
  EXPECT_EQ(frame.height(), g.ShownHeight);
  if (g.Centred) {
    const QPoint centre = Window->screen()->availableGeometry().center();
    // One pixel of slack absorbs integer rounding of both centres.
    EXPECT_LE(std::abs(frame.center().x() - centre.x()), 1) << frame.center().x() << " vs " << centre.x();
    EXPECT_LE(std::abs(frame.center().y() - centre.y()), 1) << frame.center().y() << " vs " << centre.y();
  } else {
    EXPECT_EQ(frame.top(), g.ShownTop);
    EXPECT_EQ(frame.left(), g.ShownLeft);
  }
}

// Worked cases: a missing width or height drops both to 741 x 528. Widths under 550 and heights
// under 300 become 550 and 300, so ZeroHeight gives 700 x 300. Sizes over the screen clamp to 1280
// x 1024 at 0, 0. A place past the corner is pulled back, so PastTheBottomRight's top 900 becomes
// 1024 - 400 = 624 and its left 1000 becomes 1280 - 700 = 580. JustAboveTheScreen's top of -2
// becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Stored, GeometryTest,
    ::testing::Values(Geometry{"NoWidth", -1, 600, 40, 60, 741, 528, false, 40, 60},
                      Geometry{"NoHeight", 900, -1, 40, 60, 741, 528, false, 40, 60},
                      Geometry{"Both", 900, 600, 40, 60, 900, 600, false, 40, 60},
                      Geometry{"NarrowerThanTheMinimum", 100, 600, 40, 60, 550, 600, false, 40, 60},
                      Geometry{"ZeroHeight", 700, 0, 40, 60, 700, 300, false, 40, 60},
                      Geometry{"NoTop", 700, 400, -1, 60, 700, 400, true, 0, 0},
                      Geometry{"NoLeft", 700, 400, 40, -1, 700, 400, true, 0, 0},
                      Geometry{"AllDefaults", -1, -1, -1, -1, 741, 528, true, 0, 0},
                      Geometry{"TouchingTheBottomRightCorner", 700, 400, 624, 580, 700, 400, false, 624, 580},
                      Geometry{"TheScreensSize", 1280, 1024, 0, 0, 1280, 1024, false, 0, 0},
                      Geometry{"ABillion", 1000000000, 1000000000, 1000000000, 1000000000, 1280, 1024, false, 0, 0},
                      Geometry{"IntMax", INT_MAX, INT_MAX, INT_MAX, INT_MAX, 1280, 1024, false, 0, 0},
                      Geometry{"IntMin", INT_MIN, INT_MIN, INT_MIN, INT_MIN, 550, 300, false, 0, 0},
                      Geometry{"LargerThanTheScreen", 2000, 1500, 40, 60, 1280, 1024, false, 0, 0},
                      Geometry{"LargerThanTheScreenCentred", 2000, 1500, -1, -1, 1280, 1024, true, 0, 0},
                      Geometry{"AboveAndLeftOfTheScreen", 700, 400, -500, -300, 700, 400, false, 0, 0},
                      Geometry{"JustAboveTheScreen", 700, 400, -2, 60, 700, 400, false, 0, 60},
                      Geometry{"PastTheBottomRight", 700, 400, 900, 1000, 700, 400, false, 624, 580},
                      Geometry{"FarPastTheBottomRight", 700, 400, 32767, 32767, 700, 400, false, 624, 580},
                      Geometry{"NegativeSize", -5, -7, 40, 60, 550, 300, false, 40, 60}),
    [](const ::testing::TestParamInfo<Geometry>& info) { return info.param.Name; });

class ClosingTest : public MainWindowTest {
 protected:
  // The comment lines of the settings file, in order.
  std::vector<std::string> Comments() {
    std::vector<std::string> comments;
    std::istringstream in(ReadHostFile(Machine.Program / "Velmora.ini"));
    for (std::string line; std::getline(in, line);) {
      // A trailing carriage return is stripped, so a file with Windows line ends still compares
      // line by line.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == ';') comments.push_back(line);
    }
    return comments;
  }

  // An outer frame of 812 x 577 at 21, 34.
  void MoveAndResize() {
    // resize takes the client size, so the frame's extra is taken off first. With the 2-pixel
    // frame, 812 x 577 becomes a client area of 808 x 573.
    Window->resize(QSize(812, 577) - (Window->frameGeometry().size() - Window->size()));
    Window->move(21, 34);
    // Lets the resize and move take effect before the frame is read back.
    QCoreApplication::processEvents();
    ASSERT_EQ(Window->frameGeometry(), QRect(21, 34, 812, 577));
  }

  // Each key is compared as decimal text.
  void ExpectStored(int width, int height, int top, int left) {
    EXPECT_EQ(IniValue(Machine, "Width"), std::to_string(width));
    EXPECT_EQ(IniValue(Machine, "Height"), std::to_string(height));
    EXPECT_EQ(IniValue(Machine, "Top"), std::to_string(top));
    EXPECT_EQ(IniValue(Machine, "Left"), std::to_string(left));
  }
};

TEST_F(ClosingTest, ClosingInTheNormalStateStoresTheGeometry) {
  const std::vector<std::string> comments = Comments();
  ASSERT_FALSE(comments.empty());
  MoveAndResize();
  const QRect frame = Window->frameGeometry();
  EXPECT_TRUE(Window->close());
  EXPECT_FALSE(Window->isVisible());
  // The stored values must be the outer frame's; the check for "812" rules out the 808-pixel
  // client width.
  ExpectStored(frame.width(), frame.height(), frame.top(), frame.left());
  EXPECT_EQ(IniValue(Machine, "Width"), "812");
  // Saving must keep the file's comment lines and unrelated keys such as ContigFileAllocSize as
  // they were.
  EXPECT_EQ(Comments(), comments);
  EXPECT_EQ(IniValue(Machine, "ContigFileAllocSize"), "512 1024 2048 4096 8192 16384 32768 65536");
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(ClosingTest, ControlQClosesLikeTheCloseBox) {
  MoveAndResize();
  QAction* exit = Control<QAction>(Window, "MExit");
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(exit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  // The shortcut is only sent once the window is active, so the key press reaches it.
  Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
  QTest::keyClick(Window, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(Window->isVisible());
  // The order is width, height, top, left, so move(21, 34) is stored as top 34 and left 21.
  ExpectStored(812, 577, 34, 21);
}

TEST_F(ClosingTest, ExitFromTheMenuStoresTheGeometry) {
  MoveAndResize();
  Control<QAction>(Window, "MExit")->trigger();
  EXPECT_FALSE(Window->isVisible());
  ExpectStored(812, 577, 34, 21);
}

// Each state starts from a fresh copy of the file, and the file must be byte for byte unchanged
// after closing.
TEST_F(ClosingTest, ClosingMaximisedOrMinimisedLeavesTheFile) {
  for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowMinimized}) {
    SCOPED_TRACE(state);
    const std::string before = ReadHostFile(Machine.Program / "Velmora.ini");
    Window->show();
    Window->setWindowState(state);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Window->windowState() & state);
    Window->close();
    EXPECT_EQ(ReadHostFile(Machine.Program / "Velmora.ini"), before);
    // Back to the normal state, so the next state is set from normal.
    Window->setWindowState(Qt::WindowNoState);
  }
}

// A place off the screen is not saved back: the window closes where it was
// shown.
class OffTheScreenTest : public MainWindowTest {
 protected:
  // Stores a billion for the size and place, with a left of minus a billion, so the window opens
  // clamped to the screen.
  void PrepareProgram() override { StoreGeometry(Machine, 1000000000, 1000000000, 1000000000, -1000000000); }
};

// Closing stores the clamped frame the window was shown with, 1280 x 1024 at 0, 0, not the stored
// billions.
TEST_F(OffTheScreenTest, ClosingStoresThePlaceOnTheScreen) {
  EXPECT_TRUE(Window->close());
  EXPECT_EQ(IniValue(Machine, "Width"), std::to_string(TestScreen.width()));
  EXPECT_EQ(IniValue(Machine, "Height"), std::to_string(TestScreen.height()));
  EXPECT_EQ(IniValue(Machine, "Top"), "0");
  EXPECT_EQ(IniValue(Machine, "Left"), "0");
}

}  // namespace
}  // namespace velmora::test
