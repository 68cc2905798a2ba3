/*
 * Copies the built program into a folder and runs it as a child process. The child is polled every
 * 100 ms until it exits or the time limit passes. On an X server, a given drive step first runs
 * once on the main window. Then a window with the box's caption is compared against a reference
 * box until the verdict is "same" or 20 seconds pass, and it is answered with Return. Time spent
 * comparing pushes the deadline back. If the child is still running at the end, the names of its
 * windows are collected.
 */
#include "ProgramRun.h"

#include <chrono>
#include <optional>
#include <thread>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace velmora::test {

ProgramRun RunProgram(const TestMachine& machine, const XServer* server, const ExpectedBox* box,
                      const fs::path& folder, int limitSeconds,
                      const std::function<void(const std::string& mainWindow)>& drive) {
  // An empty folder means the machine's program folder. The copy overwrites any earlier binary
  // there.
  const fs::path program = (folder.empty() ? machine.Program : folder) / "Velmora";
  fs::copy_file(VELMORA_EXE, program, fs::copy_options::overwrite_existing);
  const fs::path runtime = machine.Root / "runtime";
  fs::create_directories(runtime);
  // The XDG runtime folder is expected to be private to its user, mode 0700.
  chmod(runtime.c_str(), 0700);
  const bool onX = server != nullptr && !server->Display.empty();
  // Without an X server the program gets the offscreen platform and an empty DISPLAY.
  Variables variables = onX ? server->Environment() : Variables{{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ""}};
  variables["XDG_RUNTIME_DIR"] = runtime.string();
  // The reference box registers nothing in the program's session.
  Variables referenceVariables = variables;
  referenceVariables["VELMORA_SESSION"] = (machine.Root / "reference-session").string();

  ProgramRun run;
  ChildProcess child({program.string()}, variables);
  bool answered = false;
  // With no drive step, driven starts true so the box search is not held back.
  bool driven = !drive;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    // A zero wait polls without blocking. ExitCode stays -1 unless the child ended by itself.
    if (const std::optional<int> code = child.WaitForExit(0ms)) {
      run.ExitCode = *code;
      return run;
    }
    if (onX && !driven) {
      const std::vector<std::string> main = server->WindowsNamed(WholeName("Velmora"), child.Pid);
      if (!main.empty()) {
        drive(main.front());
        driven = true;
      }
    }
    if (onX && box != nullptr && !answered && driven) {
      const std::vector<std::string> found = server->WindowsNamed(WholeName(box->Caption), child.Pid);
      if (!found.empty()) {
        run.BoxSeen = true;
        // The last of the windows found is the one compared and answered.
        const std::string& window = found.back();
        // A box not yet painted, or not yet painted as the window with the
        // keyboard, differs: it is compared until it is the same; one that
        // still differs after a generous while is another box.
        const auto compareStart = std::chrono::steady_clock::now();
        do {
          server->Focus(window);
          const std::vector<std::string> verdict =
              Lines(Command({BOX_REFERENCE, window, box->Caption, box->Text, std::to_string(box->Type)},
                            referenceVariables));
          // A command that prints nothing is recorded as "no verdict" rather than an empty string.
          run.BoxCompared = verdict.empty() ? "no verdict" : verdict.front();
        } while (run.BoxCompared != "same" && std::chrono::steady_clock::now() < compareStart + 20s);
        // If comparing took 5 seconds, the deadline moves 5 seconds later, so the comparison never
        // eats into the program's own limit.
        deadline += std::chrono::steady_clock::now() - compareStart;
        server->Keys(window, "Return");
        // Answered stays true, so each run presses Return on at most one box.
        answered = true;
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  if (onX)
    for (const std::string& window : server->WindowsNamed(".", child.Pid))
      run.WindowsLeft.push_back(server->WindowName(window));
  return run;
}

}  // namespace velmora::test
