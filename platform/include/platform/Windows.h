// The session's window registrations behind FindWindowA. A registration is a
// lock file in the session folder (VELMORA_SESSION, else
// $XDG_RUNTIME_DIR/velmora-session, else /tmp/velmora-session-<uid>), held
// locked by the process while the window exists, so that a process that dies
// leaves no registration that FindWindowA would find. A session folder that
// is not a real folder of this user's is never used: its fault is named on
// the standard error, and windows are then neither registered nor found.
#pragma once

#include <string>

namespace platform {

class WindowRegistration {
 public:
  // Registers a top-level window of this class and title (code page 1251).
  WindowRegistration(const std::string& className, const std::string& title);
  ~WindowRegistration();
  WindowRegistration(const WindowRegistration&) = delete;
  WindowRegistration& operator=(const WindowRegistration&) = delete;

  // The window's title changed.
  void SetTitle(const std::string& title);

 private:
  int Folder = -1;  // the session folder it was made in
  int File = -1;
  std::string Name;
  std::string ClassName;
};

// The session folder in use (created, with mode 0700, on first use).
std::string SessionFolder();

}  // namespace platform
