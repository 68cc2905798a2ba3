// The catalog's entry points: read every setting, record a snapshot, apply
// every setting after recording one, and restore a stored snapshot.
#pragma once

#include "OptimizationData.h"

#include <cstdint>

// The settings that ApplySettings writes, one writer each; its table of
// writers is checked against this count when it is compiled.
constexpr int kSettingCount = 34;

// Thrown by ApplySettings and RestoreHistoryEvent when the machine's registry
// cannot be used (its database has failed), as opposed to one key refused to
// this account: before anything is stored or written, or, when the database
// fails while the settings are written, after the snapshot was stored.
struct RegistryUnusable {
  long Code;  // what the registry returned
  // Whether the snapshot of this Apply or Restore was stored; it stays, so
  // that the state before can be restored.
  bool SnapshotKept = false;
  // The settings whose writers had run before the failure, in the order in
  // which they are written.
  int Written = 0;
};

// Reads the 34 settings from the registry into a newly constructed record.
void ReadCurrentSettings(OPTIMIZATION_DATA* data);
// Stores the current settings as a new event of this kind and reloads the
// history list.
void RecordHistoryEvent(uint8_t kind);
// Records the current settings first, then writes every setting of data;
// when the snapshot cannot be stored nothing is written. Throws
// RegistryUnusable, storing and writing nothing, when the registry cannot be
// used, and, keeping the snapshot and what was written, when its database
// fails while the settings are written.
void ApplySettings(const OPTIMIZATION_DATA& data, uint8_t kind);
// Applies the settings of the stored event with this record id, after a
// snapshot of kind HISTORY_KIND_RESTORE; throws "History event doesn't
// exist", changing nothing, when there is no such event, and
// RegistryUnusable as ApplySettings does.
void RestoreHistoryEvent(int id);
// Restores the event that a list shows with this record id, time and kind:
// the record is read once, and applied only when it is still that event.
// Another program's Delete-all may have put a different snapshot under the
// id; that one is taken as an event that does not exist. Throws as
// RestoreHistoryEvent(id) does.
void RestoreHistoryEvent(int id, int32_t time, uint8_t kind);
