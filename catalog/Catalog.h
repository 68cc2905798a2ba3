// The catalog's entry points: read every setting, record a snapshot, apply
// every setting after recording one, and restore a stored snapshot.
#pragma once

#include "OptimizationData.h"

#include <cstdint>

// Reads the 34 settings from the registry into a newly constructed record.
void ReadCurrentSettings(OPTIMIZATION_DATA* data);
// Stores the current settings as a new event of this kind and reloads the
// history list.
void RecordHistoryEvent(uint8_t kind);
// Records the current settings first, then writes every setting of data;
// when the snapshot cannot be stored nothing is written.
void ApplySettings(const OPTIMIZATION_DATA& data, uint8_t kind);
// Applies the settings of the stored event with this record id, after a
// snapshot of kind HISTORY_KIND_RESTORE; throws "History event doesn't
// exist", changing nothing, when there is no such event.
void RestoreHistoryEvent(int id);
