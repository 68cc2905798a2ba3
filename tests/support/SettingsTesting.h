// The settings record field by field, for tests that set or compare every
// field: its fields as lists, a description that names each field, and the
// registry's settings now.
#pragma once

#include "Catalog.h"

#include <sstream>
#include <string>

// The record's flags, numbers and texts, each as X(field).
#define VELMORA_FLAGS(X)                                                                                  \
  X(ClassicShell) X(SeparateProcess) X(NtfsDisable8dot3NameCreation) X(NetworkPrinters)                  \
  X(NetworkScheduledTasks) X(MinAnimate) X(DisablePagingExecutive) X(NtfsDisableLastAccessUpdate)        \
  X(CdfsCache) X(AlwaysUnloadDLL) X(AutoEndTasks) X(AutoRestartShell) X(KernelResident)                  \
  X(IOPageLockLimit) X(LargeSystemCache) X(CdromAutoRun) X(ClearPageFileAtShutdown) X(NoInstrumentation) \
  X(DefaultSeparateVDM) X(EnablePMTUDiscovery) X(SackOpts) X(Tcp1323Opts) X(EnableDVDUI) X(LegalNotice)
#define VELMORA_NUMBERS(X)                                                                     \
  X(ContigFileAllocSize) X(MenuShowDelay) X(WaitToKillServiceTimeout) X(WaitToKillAppTimeout) \
  X(HungAppTimeout) X(MTU) X(TCPWindowSize) X(DefaultTTL) X(SpecialPollInterval)
#define VELMORA_TEXTS(X) X(RegisteredOwner) X(RegisteredOrganization) X(LegalNoticeCaption) X(LegalNoticeText)

namespace velmora::test {

// Every field as name=value, each followed by the separator, so that a
// mismatch names its field.
inline std::string Describe(const OPTIMIZATION_DATA& d, char separator = ' ') {
  std::ostringstream out;
#define VELMORA_NUMBER_FIELD(f) out << #f "=" << static_cast<unsigned long>(d.f) << separator;
#define VELMORA_TEXT_FIELD(f) out << #f "='" << std::string(d.f.Buffer, d.f.Length) << "'" << separator;
  VELMORA_FLAGS(VELMORA_NUMBER_FIELD)
  VELMORA_NUMBERS(VELMORA_NUMBER_FIELD)
  VELMORA_TEXTS(VELMORA_TEXT_FIELD)
#undef VELMORA_NUMBER_FIELD
#undef VELMORA_TEXT_FIELD
  return out.str();
}

inline OPTIMIZATION_DATA RegistrySettings() {
  OPTIMIZATION_DATA data;
  ReadCurrentSettings(&data);
  return data;
}

}  // namespace velmora::test
