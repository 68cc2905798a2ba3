#include "History.h"

#include "ErrorLog/ErrorLog.h"
#include "StoreSwap.h"
#include "XFileSystem/ScopeExit.h"

#include <cstddef>

GOptimizations* Optimizations = nullptr;
std::vector<HISTORY_EVENT>* HistoryEventList = nullptr;

void InitHistory(std::vector<HISTORY_EVENT>* events) {
  HistoryEventList = events;
  if (Optimizations == nullptr) {
    const std::string path = ProgramFolder + "history";
    // A Delete-all that a kill interrupted is finished or undone first.
    RecoverStoreSwap(path);
    Optimizations = new GOptimizations(path);
  }
  LoadHistoryEvents();
}

// Each event is read straight into its place in the list, over the event
// listed there before, whose text buffers serve again: a list of thousands
// is read without copying or freeing an event. What is not read over goes,
// also when a reading fails, so that the list holds exactly the events read.
void LoadHistoryEvents() {
  std::vector<HISTORY_EVENT>& events = *HistoryEventList;
  size_t listed = 0;
  const ScopeExit dropRest([&] { events.erase(events.begin() + static_cast<std::ptrdiff_t>(listed), events.end()); });
  const GHistory::Listing listing(*Optimizations);
  for (bool first = true;; first = false) {
    if (listed == events.size()) events.emplace_back();
    HISTORY_EVENT& event = events[listed];
    if (first)
      Optimizations->GetFirstEvent(event);
    else
      Optimizations->GetNextEvent(event);
    if (event.Found != 1) return;
    if (event.Deleted == 0) ++listed;
  }
}

void ClearHistory() {
  try {
    Optimizations->Clear();
  } catch (...) {
    // The list still shows the old store when that stays mounted.
    if (Optimizations->Store == nullptr) HistoryEventList->clear();
    throw;
  }
  LoadHistoryEvents();
}
