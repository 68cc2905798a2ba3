/*
 * Starts the companions of a private X server and reads the screen through X command-line clients.
 * The constructor starts xev on the root window, writing to a file, and waits until xev is
 * provably listening. It then starts trayer and waits until trayer's panel is mapped. The query
 * methods run xwininfo or xdotool on each call and parse their text, so they see the screen as it
 * is now. Maps, Unmaps and PopupMaps reread xev's whole file and count from its start. Window ids
 * are returned in decimal, as xdotool prints them, so hex ids from xwininfo and xev are converted
 * before they are compared.
 */
#include "TrayHost.h"

#include <QTest>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>

namespace fs = std::filesystem;

namespace velmora::test {

// The condition is tried before the deadline is checked. A condition that holds just as time runs
// out still counts, and a zero timeout still tries it once.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    // The test's own events go on meanwhile.
    QTest::qWait(50);
  }
}

namespace {

// Turns a hex window id, as xwininfo and xev print it, into decimal, as xdotool prints it: "0x1a"
// gives "26", since stoul with base 16 accepts the 0x prefix. Text that is not hex makes stoul
// throw.
std::string Decimal(const std::string& hex) { return std::to_string(std::stoul(hex, nullptr, 16)); }

}  // namespace

XDisplay::XDisplay(const fs::path& folder) : WindowEvents(folder / "window-events.txt") {
  // An empty Display means there is no server for xev and trayer to attach to.
  if (Display.empty()) throw std::runtime_error("no X server could be started");
  // xev writes to a file in blocks unless told to write each line at once.
  const std::vector<std::string> watch = {"stdbuf", "-oL", "xev", "-root", "-event", "substructure", "-event",
                                          "property"};
  // xev's output goes to WindowEvents, which the constructor and every count below read back.
  Watcher.emplace(watch, Variables{{"DISPLAY", Display}}, WindowEvents.string());
  // xev listens once it notes a change of the root window's name. A server
  // that resets when its last client leaves refuses connections meanwhile,
  // so the root window is asked for again and an xev that came then is
  // started again.
  std::string root;
  std::string notes;
  if (!WaitFor([&] {
        // An xev that has already exited, for instance because the server refused it, is replaced
        // by a new one with the same arguments.
        if (!Watcher->Running()) Watcher.emplace(watch, Variables{{"DISPLAY", Display}}, WindowEvents.string());
        std::smatch id;
        // Each try asks for the root id anew. When xwininfo cannot connect, no id is found and the
        // try fails.
        const std::string info = Run({"xwininfo", "-root"});
        if (!std::regex_search(info, id, std::regex(R"(Window id: (0x[0-9a-f]+))"))) return false;
        root = id[1];
        // Renaming the root window makes a PropertyNotify, which xev can only write once it
        // listens. Its appearance in the file therefore proves the watcher is ready.
        Run({"xdotool", "set_window", "--name", "velmora-test", root});
        std::ifstream in(WindowEvents);
        notes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return notes.find("PropertyNotify") != std::string::npos;
      }))
    throw std::runtime_error(root.empty() ? "no root window" : "xev did not start: " + notes);
  // trayer's panel is 160 by 24 pixels, docked at the top left; DISPLAY points it at this server.
  Tray.emplace(std::vector<std::string>{"trayer", "--SetDockType", "true", "--edge", "top", "--align", "left",
                                        "--widthtype", "pixel", "--width", "160", "--heighttype", "pixel",
                                        "--height", "24", "--transparent", "false"},
               Variables{{"DISPLAY", Display}});
  // trayer takes the notification area before it shows its panel.
  const bool shown = WaitFor([&] {
    // The tree lists each window with its name and class hint, so trayer's panel is the window
    // named "panel" of class ("panel" "trayer").
    const std::string tree = Run({"xwininfo", "-root", "-tree"});
    std::smatch panel;
    // Finding the panel is not enough: it must also be viewable, which Mapped checks by its
    // decimal id.
    return std::regex_search(tree, panel, std::regex(R"((0x[0-9a-f]+) "panel": \("panel" "trayer"\))")) &&
           Mapped(Decimal(panel[1]));
  });
  if (!shown) throw std::runtime_error("trayer did not start");
}

// Reads the tree once. A line counts when its class hint, as xwininfo prints it, has instance and
// class both equal to windowClass. Top-level windows have the smallest indentation in the whole
// tree, which is known only after the last line, hence the second pass. With top-level windows at
// 5 spaces, a matching window at 5 is the program's own window and is left out, while one at 11,
// inside trayer's panel, is kept.
std::vector<std::string> XDisplay::TrayIcons(const std::string& windowClass) const {
  // In the window tree the screen's own windows have the least indentation;
  // an icon is a window of the class nested inside trayer's panel.
  const std::regex window(R"(^( +)(0x[0-9a-f]+) )");
  const std::string classes = "(\"" + windowClass + "\" \"" + windowClass + "\")";
  size_t topLevel = std::string::npos;
  std::vector<std::pair<size_t, std::string>> found;
  for (const std::string& line : Lines(Run({"xwininfo", "-root", "-tree"}))) {
    std::smatch match;
    if (!std::regex_search(line, match, window)) continue;
    const size_t indentation = match[1].length();
    // topLevel starts at npos, the largest size_t, so the first window line sets it. With no
    // window lines it stays npos and found stays empty.
    topLevel = std::min(topLevel, indentation);
    if (line.find(classes) != std::string::npos) found.emplace_back(indentation, Decimal(match[2]));
  }
  std::vector<std::string> icons;
  for (const auto& [indentation, id] : found)
    if (indentation > topLevel) icons.push_back(id);
  return icons;
}

// Takes the class's windows that xdotool finds visible and drops, by decimal id, those that
// TrayIcons reports as embedded icons.
std::vector<std::string> XDisplay::VisibleWindows(const std::string& windowClass) const {
  const std::vector<std::string> icons = TrayIcons(windowClass);
  std::vector<std::string> windows;
  for (const std::string& id : Lines(Run({"xdotool", "search", "--onlyvisible", "--class", WholeName(windowClass)})))
    if (std::find(icons.begin(), icons.end(), id) == icons.end()) windows.push_back(id);
  return windows;
}

std::string XDisplay::VisibleWindowNamed(const std::string& title) const {
  const std::vector<std::string> found = WindowsNamed(WholeName(title));
  // When several windows have the title, the first one WindowsNamed gives is returned.
  return found.empty() ? std::string() : found.front();
}

std::string XDisplay::Geometry(const std::string& window) const {
  // Each field is taken from one of xwininfo's labelled lines, and a label that is not found, as
  // when the window has gone, gives "?". A 24 by 24 window at the origin gives "24x24+0+0", a
  // missing one "?x?+?+?". The coordinates are absolute and may be negative.
  const std::string info = Run({"xwininfo", "-id", window});
  auto value = [&](const char* label) {
    std::smatch match;
    return std::regex_search(info, match, std::regex(std::string(label) + R"(: +(-?\d+))")) ? match[1].str()
                                                                                          : std::string("?");
  };
  return value("Width") + "x" + value("Height") + "+" + value("Absolute upper-left X") + "+" +
         value("Absolute upper-left Y");
}

bool XDisplay::Mapped(const std::string& window) const {
  // IsViewable needs the window and all its ancestors mapped. An unmapped window shows IsUnmapped
  // and a mapped one under an unmapped parent shows IsUnviewable; both give false here.
  return Run({"xwininfo", "-id", window}).find("Map State: IsViewable") != std::string::npos;
}

namespace {

// Real (not synthetic) notifications of one kind for a child of the root
// window, as xev writes them.
int Notifications(const fs::path& events, const std::string& kind, const std::string& window) {
  std::ifstream in(events);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file is read whole on every call, so the count runs from xev's start. Synthetic events,
  // which are sent by clients, do not match. Of the two window fields, the second names the window
  // mapped or unmapped, and it is compared in decimal with window. kind goes into the pattern as
  // it is.
  const std::regex notification(kind + R"( event, serial \d+, synthetic NO, window 0x[0-9a-f]+,\s+event 0x[0-9a-f]+, window (0x[0-9a-f]+),)");
  int count = 0;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), notification); match != std::sregex_iterator();
       ++match)
    if (Decimal((*match)[1]) == window) ++count;
  return count;
}

}  // namespace

int XDisplay::Maps(const std::string& window) const { return Notifications(WindowEvents, "MapNotify", window); }

int XDisplay::PopupMaps() const {
  std::ifstream in(WindowEvents);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Unlike Maps, this counts maps of any window, but only with override YES. The backreference
  // requires the reporting window to equal the event window.
  const std::regex popup(R"(MapNotify event, serial \d+, synthetic NO, window (0x[0-9a-f]+),)"
                         R"(\s+event \1, window 0x[0-9a-f]+, override YES)");
  return static_cast<int>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), popup), std::sregex_iterator()));
}

int XDisplay::Unmaps(const std::string& window) const { return Notifications(WindowEvents, "UnmapNotify", window); }

void XDisplay::DoubleClick(const std::string& window) const { Click(window, 8, 8, 1, 2); }

void XDisplay::RightClick(const std::string& window) const { Click(window, 8, 8, 3); }

void XDisplay::RightClickTwice(const std::string& window, std::chrono::milliseconds gap) const {
  // One xdotool command moves the pointer to 8,8 inside the window and presses button 3 twice,
  // waiting gap milliseconds between the clicks, so both clicks land at the same point.
  Run({"xdotool", "mousemove", "--window", window, "8", "8", "click", "--repeat", "2", "--delay",
       std::to_string(gap.count()), "3"});
}

}  // namespace velmora::test
