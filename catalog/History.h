// The one catalog object with its history, and the main window's list of
// the stored events.
#pragma once

#include "GOptimizations.h"
#include "HistoryEvent.h"

#include <vector>

// Null until InitHistory creates it; the program never frees it.
extern GOptimizations* Optimizations;
// The main window's list of events, set by InitHistory.
extern std::vector<HISTORY_EVENT>* HistoryEventList;

// Keeps the list, mounts the history in ProgramFolder + "history" once and
// fills the list. A Delete-all that a kill interrupted is finished or undone
// before the mount.
void InitHistory(std::vector<HISTORY_EVENT>* events);
// Refills the list with every stored event, oldest first.
void LoadHistoryEvents();
// Deletes every event and empties the list. When the store cannot be cleared
// the failure passes on and the list keeps the old events, which stay
// mounted; it is emptied only when no store is mounted any more.
void ClearHistory();
