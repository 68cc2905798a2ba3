/*
 * Reads the help book and then the settings on one thread, and each result or exception reaches
 * the main thread through a promise.
 */
#include "StartupReads.h"

#include "Catalog.h"
#include "Localization/Localization.h"

#include <exception>

namespace {

// Keeps what work gives in the promise, or what it throws.
template <class T, class Work>
void Fulfil(std::promise<T>& promise, Work work) {
  try {
    promise.set_value(work());
  } catch (...) {
    promise.set_exception(std::current_exception());
  }
}

}  // namespace

StartupReads::StartupReads(BookReader readBook, const std::string& language)
    : BookDone(BookRead.get_future()),
      SettingsDone(SettingsRead.get_future()),
      Reader([this, readBook, language] {
        Fulfil(BookRead, [&] { return Localization::IsLanguageName(language) ? readBook(language) : nullptr; });
        Fulfil(SettingsRead, [] {
          OPTIMIZATION_DATA data;
          ReadCurrentSettings(&data);
          return data;
        });
      }) {}

// Moves the future out, so a second call returns a future that is not valid.
std::future<std::shared_ptr<BaseHtmlHelp>> StartupReads::Book() { return std::move(BookDone); }

OPTIMIZATION_DATA StartupReads::Settings() {
  // The settings are the thread's last step, so they are ready once join returns; a second call
  // throws, as the thread is then no longer joinable.
  Reader.join();
  return SettingsDone.get();
}
