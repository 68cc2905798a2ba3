// Pictures decoded ahead on a thread before the application object exists,
// as the program's start does it: the thread lives on while the application
// is made, which must still find itself on the main thread. A program of its
// own, since no application may exist before.
#include <framework/PicturesAhead.h>
#include <framework/Png.h>

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

// Counts the events that pass the application's own filter, which Qt runs
// for the objects of its main thread only.
class FilterCount : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::User) ++Seen;
    return false;
  }
  int Seen = 0;
};

TEST(PicturesAheadStartTest, TheApplicationMadeAfterThePicturesKeepsItsMainThread) {
  framework::PicturesAhead ahead({{QStringLiteral(":/framework/tiny.png"), framework::DecodePng}});
  std::promise<void> decoded;
  std::promise<void> made;
  std::future<void> madeSeen = made.get_future();
  const std::jthread thread([&] {
    ahead.Decode();
    decoded.set_value();
    madeSeen.wait();
  });
  decoded.get_future().wait();

  int count = 1;
  char name[] = "test";
  char* arguments[] = {name, nullptr};
  QCoreApplication application(count, arguments);
  FilterCount filter;
  application.installEventFilter(&filter);
  QObject target;
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(&target, &event);
  made.set_value();
  EXPECT_EQ(filter.Seen, 1);
  EXPECT_EQ(framework::PngResource(QStringLiteral(":/framework/tiny.png")).size(), QSize(12, 7));
}

}  // namespace
