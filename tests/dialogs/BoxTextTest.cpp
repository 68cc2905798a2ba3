// The framework's message box as the program's boxes use it: its text wraps
// at blanks only, so a word such as "programs->Add/Remove" stays whole.
#include <framework/Dialogs.h>
#include <framework/Text.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTextLayout>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>

namespace {

struct BoxCase {
  const char* Name;
  std::string Text;
};

// The texts of the box shown after unhiding the Windows components.
const BoxCase kTexts[] = {
    {"Russian",
     "Все скрытые компоненты Windows были открыты. Теперь вы имеете к ним доступ через \"Установка и удаление "
     "программ->Установка компонентов Windows\""},
    {"English",
     "All hidden Windows components are now shown. You can reach them through \"Add or Remove Programs -> "
     "Add/Remove Windows Components\"."},
};

// The lines the label's text falls into at the given width, wrapped as a
// label draws its words.
QStringList LinesAt(const QLabel* label, int width) {
  QTextLayout layout(label->text(), label->font());
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    lines << label->text().mid(line.textStart(), line.textLength());
  }
  layout.endLayout();
  return lines;
}

// What the lines show once the characters that draw nothing are dropped.
QString Visible(QString text) { return text.remove(QChar(0x2060)); }

// The first place, at any width from a few words to the whole text on one
// line, where a line ends and the next begins inside a word; "" when none.
std::string BreakInsideAWord(const QLabel* label) {
  for (int width = 60; width <= label->fontMetrics().horizontalAdvance(label->text()) + 10; ++width) {
    const QStringList lines = LinesAt(label, width);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QString end = Visible(lines[i - 1]);
      if (!end.endsWith(u' ') && !lines[i].startsWith(u' '))
        return "at " + std::to_string(width) + " pixels a line ends \"" + end.right(12).toStdString() +
               "\" and the next begins \"" + Visible(lines[i]).left(12).toStdString() + "\"";
    }
  }
  return "";
}

TEST(BoxText, WrapsAtBlanksOnly) {
  for (const BoxCase& c : kTexts) {
    SCOPED_TRACE(c.Name);
    bool seen = false;
    bool wraps = false;
    QString shown;
    std::string broken;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        seen = true;
        wraps = label->wordWrap();
        shown = Visible(label->text());
        broken = BreakInsideAWord(label);
      }
      box->close();
    });
    MessageBoxA(nullptr, c.Text.c_str(), "Velmora", MB_ICONINFORMATION);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(wraps);
    EXPECT_EQ(broken, "");
    EXPECT_EQ(shown, framework::ToQt(c.Text));
  }
}

}  // namespace
