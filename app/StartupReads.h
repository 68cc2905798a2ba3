// The two reads of the main window's start that need no window: the help
// book of the language and then the registry's settings, made on a thread of
// their own while the main thread builds the language menu, the texts and the
// help windows.
//
// The rule that keeps this safe, for whoever changes either side: the modules
// these reads call were written for the main thread, and are safe here only
// because nothing uses them on both threads at once.
// - The thread runs these two reads and nothing else.
// - Until Settings() has returned, the main thread neither reads nor writes
//   the registry or the help folder, and calls nothing of the catalog: the
//   settings' readers create the keys they miss.
// - The one module of the program's own that both threads may call
//   meanwhile is the error log, which takes entries from several threads at
//   once, each entry whole; the machine's calls beneath are safe on any
//   thread.
// - What the thread reads or throws reaches the main thread only through
//   Book() and Settings().
#pragma once

#include "OptimizationData.h"

#include <future>
#include <memory>
#include <string>
#include <thread>

class BaseHtmlHelp;

class StartupReads {
 public:
  using BookReader = std::shared_ptr<BaseHtmlHelp> (*)(const std::string& language);

  // Starts the thread. A language that the texts' load refuses reads no
  // book: that load fails first.
  StartupReads(BookReader readBook, const std::string& language);
  StartupReads(const StartupReads&) = delete;
  StartupReads& operator=(const StartupReads&) = delete;
  // Waits for the thread when Settings() did not.
  ~StartupReads() = default;

  // The book, read or being read; once.
  std::future<std::shared_ptr<BaseHtmlHelp>> Book();
  // The settings, or what their reading threw, once the thread has ended.
  OPTIMIZATION_DATA Settings();

 private:
  std::promise<std::shared_ptr<BaseHtmlHelp>> BookRead;
  std::promise<OPTIMIZATION_DATA> SettingsRead;
  std::future<std::shared_ptr<BaseHtmlHelp>> BookDone;
  std::future<OPTIMIZATION_DATA> SettingsDone;
  // Last, so that it starts once the rest is made and ends before it goes.
  std::jthread Reader;
};
