#include "History.h"

#include "ErrorLog/ErrorLog.h"
#include "StoreSwap.h"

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

void LoadHistoryEvents() {
  HistoryEventList->clear();
  const GHistory::Listing listing(*Optimizations);
  HISTORY_EVENT event;
  Optimizations->GetFirstEvent(event);
  while (event.Found == 1) {
    if (event.Deleted == 0) HistoryEventList->push_back(event);
    Optimizations->GetNextEvent(event);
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
