// One stored snapshot: the record of all settings with the kind of action
// that caused it.
#pragma once

#include "GHistory.h"
#include "OptimizationData.h"

#include <cstdint>

constexpr uint8_t HISTORY_KIND_OPTIMIZATION = 1;  // taken before an Apply
constexpr uint8_t HISTORY_KIND_RESTORE = 0;       // taken before a Restore

// Every field has a value from construction on: the header and Kind zero,
// the settings as OPTIMIZATION_DATA starts them.
struct HISTORY_EVENT : public GHistory::HistoryObject, public OPTIMIZATION_DATA {
  // The payload after the record's deleted word and time: Kind, the 24
  // flags, the 9 numbers (little-endian) and the 4 texts, each a byte count
  // and its bytes.
  void Write(XFSWrapper& store) override;
  // Reads the payload in as few pieces as its texts allow (one when they
  // are empty) and takes it apart in memory.
  // A record that ends before its payload does, or whose text count runs
  // past its end, throws GHistory::DamagedRecord.
  void Read(XFSWrapper& store) override;

  uint8_t Kind = 0;
};
