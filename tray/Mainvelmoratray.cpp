#include "Mainvelmoratray.h"

#include <framework/Application.h>
#include <framework/Dialogs.h>
#include <framework/Png.h>

#include <windows.h>

#include <QMenu>

#include <optional>
#include <string>

unsigned char FirstPaintDone = 0;

namespace {

// The folder of the launcher's executable file, with its trailing backslash;
// nothing when the file has no Windows path or one longer than the buffer.
std::optional<std::string> OwnFolder() {
  std::string path(4096, '\0');
  const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return std::nullopt;
  path.resize(length);
  return path.substr(0, path.rfind('\\') + 1);
}

}  // namespace

TVelmoraTray::TVelmoraTray(QWidget* owner) : QWidget(owner) {
  // The icon's picture is compiled into the launcher's static library.
  Q_INIT_RESOURCE(tray);
  setupUi(this);
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  move(385, 316);
  TrayPopupMenu->setDefaultAction(Show);
  ImageList1 = {QPixmap::fromImage(framework::PngResource(QStringLiteral(":/tray.png")))};

  TrayIcon1 = new TTrayIcon(this);
  TrayIcon1->SetHint("Velmora v2.1");
  TrayIcon1->SetPopupMenu(TrayPopupMenu);
  TrayIcon1->RestoreOn = imLeftDoubleClick;
  TrayIcon1->PopupMenuOn = imRightClickUp;
  TrayIcon1->SetIcons(ImageList1);
  TrayIcon1->SetVisible(true);

  if (FindWindowA("TVelmoraTray", "VelmoraTray") != nullptr) ExitProcess(0);
  setWindowTitle(QStringLiteral("VelmoraTray"));
  resize(1, 1);

  connect(Show, &QAction::triggered, this, framework::Handler([this](bool) { FormPaint(Show); }));
  connect(Exit, &QAction::triggered, this, framework::Handler([this](bool) { ExitClick(Exit); }));
}

void TVelmoraTray::paintEvent(QPaintEvent*) { FormPaint(this); }

void TVelmoraTray::FormPaint(QObject*) {
  if (FirstPaintDone == 1) {
    // Without a folder of its own the launcher cannot name the main program,
    // and starts none found elsewhere.
    const std::optional<std::string> folder = OwnFolder();
    if (!folder || WinExec(("\"" + *folder + "Velmora.exe\"").c_str(), SW_SHOWNORMAL) <= 32)
      MessageBoxA(framework::HandleOf(this), "Velmora.exe not found", "Velmora Error", MB_ICONERROR | MB_OK);
  }
  FirstPaintDone = 1;
  TrayIcon1->Minimize();
}

void TVelmoraTray::ExitClick(QObject*) { close(); }
