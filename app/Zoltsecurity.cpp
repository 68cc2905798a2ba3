/*
 * A product dialog centred on the primary screen, with its picture scaled to fit its place. OK
 * closes it with an accepted result, and a click on the picture opens the products page.
 */
#include "Zoltsecurity.h"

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

TZoltSecurityForm::TZoltSecurityForm(QWidget* owner) : QDialog(owner) {
  setupUi(this);
  framework::MarkForm(this);
  // The picture fills its place as far as its proportions allow.
  const QImage picture = framework::JpegResource(QStringLiteral(":/zoltsecurity.jpg"));
  // Image1 already has its laid-out size from setupUi. For example, a 400×300 picture in a 200×200
  // label becomes 200×150.
  Image1->setPixmap(QPixmap::fromImage(picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  // The laid-out size is centred on the primary screen's whole area.
  setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), QGuiApplication::primaryScreen()->geometry()));
  connect(OKButton, &QPushButton::clicked, this, framework::Handler([this](bool) { OKButtonClick(OKButton); }));
  framework::OnClick(Image1, [this](QObject* sender) { Image1Click(sender); });
}

void TZoltSecurityForm::OKButtonClick(QObject*) { accept(); }

void TZoltSecurityForm::Image1Click(QObject*) {
  ShellExecuteA(framework::HandleOf(this), "open", maker::ProductsPage, nullptr, nullptr, SW_SHOW);
}
