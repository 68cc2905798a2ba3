// The catalog's entry points: read every setting, record a snapshot, apply
// every setting after recording one, and restore a stored snapshot.
#pragma once

#include "OptimizationData.h"

#include <cstdint>

// Thrown by ApplySettings and RestoreHistoryEvent, before anything is stored
// or written, when the machine's registry cannot be used at all (its database
// has failed), as opposed to one key refused to this account.
struct RegistryUnusable {
  long Code;  // what the registry returned
};

// Reads the 34 settings from the registry into a newly constructed record.
void ReadCurrentSettings(OPTIMIZATION_DATA* data);
// Stores the current settings as a new event of this kind and reloads the
// history list.
void RecordHistoryEvent(uint8_t kind);
// Records the current settings first, then writes every setting of data;
// when the snapshot cannot be stored nothing is written. Throws
// RegistryUnusable, storing and writing nothing, when the registry fails.
void ApplySettings(const OPTIMIZATION_DATA& data, uint8_t kind);
// Applies the settings of the stored event with this record id, after a
// snapshot of kind HISTORY_KIND_RESTORE; throws "History event doesn't
// exist", changing nothing, when there is no such event, and
// RegistryUnusable, changing nothing, when the registry fails.
void RestoreHistoryEvent(int id);
