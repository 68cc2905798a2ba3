/*
 * A product dialog that floats above other windows, centred on the primary screen. It closes with
 * an accepted result on OK, and opens the products page when its picture is clicked.
 */
#include "Zoltforum.h"

#include "MakerAddresses.h"

#include <framework/Application.h>
#include <framework/Dialogs.h>
#include <framework/Events.h>
#include <framework/Jpeg.h>

#include <windows.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

TZoltForumForm::TZoltForumForm(QWidget* owner) : QDialog(owner) {
  setupUi(this);
  framework::MarkForm(this);
  // With CustomizeWindowHint, only the hinted parts show: the title, the system menu and the close
  // box. Minimise and maximise are left out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  Image1->setPixmap(QPixmap::fromImage(framework::JpegResource(QStringLiteral(":/zoltforum.jpg"))));
  // Runs after setupUi, so size() is the laid-out size, which is centred on the primary screen's
  // whole area.
  setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), QGuiApplication::primaryScreen()->geometry()));
  connect(Button1OK, &QPushButton::clicked, this, framework::Handler([this](bool) { Button1OKClick(Button1OK); }));
  framework::OnClick(Image1, [this](QObject* sender) { Image1Click(sender); });
}

void TZoltForumForm::Button1OKClick(QObject*) { accept(); }

void TZoltForumForm::Image1Click(QObject*) {
  ShellExecuteA(framework::HandleOf(this), "open", maker::ProductsPage, nullptr, nullptr, SW_SHOW);
}
