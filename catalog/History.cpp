#include "History.h"

#include "ErrorLog/ErrorLog.h"

GOptimizations* Optimizations = nullptr;
std::vector<HISTORY_EVENT>* HistoryEventList = nullptr;

void InitHistory(std::vector<HISTORY_EVENT>* events) {
  HistoryEventList = events;
  if (Optimizations == nullptr) Optimizations = new GOptimizations(ProgramFolder + "history");
  LoadHistoryEvents();
}

void LoadHistoryEvents() {
  HistoryEventList->clear();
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
    HistoryEventList->clear();
    throw;
  }
  LoadHistoryEvents();
}
