/*
 * A product dialog that shows its bundled picture, closes with an accepted result on OK, and opens
 * the products page through the shell when the picture is clicked.
 */
#include "Zolteye.h"

#include "MakerAddresses.h"

#include <framework/Application.h>
#include <framework/Dialogs.h>
#include <framework/Events.h>
#include <framework/Jpeg.h>

#include <windows.h>

#include <QPixmap>

TFormZoltEye::TFormZoltEye(QWidget* owner) : QDialog(owner) {
  setupUi(this);
  framework::MarkForm(this);
  Image1->setPixmap(QPixmap::fromImage(framework::JpegResource(QStringLiteral(":/zolteye.jpg"))));
  // The clicked flag is dropped, and the OK button itself is passed on as the sender.
  connect(OKButton, &QPushButton::clicked, this, framework::Handler([this](bool) { OKButtonClick(OKButton); }));
  framework::OnClick(Image1, [this](QObject* sender) { Image1Click(sender); });
}

void TFormZoltEye::OKButtonClick(QObject*) { accept(); }

void TFormZoltEye::Image1Click(QObject*) {
  ShellExecuteA(framework::HandleOf(this), "open", maker::ProductsPage, nullptr, nullptr, SW_SHOW);
}
