#include "Catalog.h"

#include "History.h"

#include <win/registry.h>

#include <iterator>

// Reading and writing walk the settings in one fixed order; KernelResident
// is written before DisablePagingExecutive, which shares its value and so
// decides it.
void ReadCurrentSettings(OPTIMIZATION_DATA* data) {
  GOptimizations& g = *Optimizations;
  g.ReadWaitToKillAppTimeout(&data->WaitToKillAppTimeout);
  data->AutoEndTasks = g.ReadAutoEndTasks();
  data->AutoRestartShell = g.ReadAutoRestartShell();
  data->CdromAutoRun = g.ReadCdromAutoRun();
  data->ClearPageFileAtShutdown = g.ReadClearPageFileAtShutdown();
  data->DefaultSeparateVDM = g.ReadDefaultSeparateVDM();
  data->EnableDVDUI = g.ReadEnableDVDUI();
  data->NtfsDisable8dot3NameCreation = g.ReadNtfsDisable8dot3NameCreation();
  g.ReadHungAppTimeout(&data->HungAppTimeout);
  data->KernelResident = g.ReadKernelResident();
  data->CdfsCache = g.ReadCdfsCache();
  data->LargeSystemCache = g.ReadLargeSystemCache();
  data->Tcp1323Opts = g.ReadTcp1323Opts();
  g.ReadMTU(&data->MTU);
  data->MinAnimate = g.ReadMinAnimate();
  data->EnablePMTUDiscovery = g.ReadEnablePMTUDiscovery();
  g.ReadContigFileAllocSize(&data->ContigFileAllocSize);
  data->NtfsDisableLastAccessUpdate = g.ReadNtfsDisableLastAccessUpdate();
  data->IOPageLockLimit = g.ReadIOPageLockLimit();
  g.ReadUserInfo(&data->RegisteredOwner, &data->RegisteredOrganization);
  data->DisablePagingExecutive = g.ReadDisablePagingExecutive();
  data->NetworkPrinters = g.ReadNetworkPrinters();
  data->NetworkScheduledTasks = g.ReadNetworkScheduledTasks();
  data->SackOpts = g.ReadSackOpts();
  g.ReadWaitToKillServiceTimeout(&data->WaitToKillServiceTimeout);
  data->ClassicShell = g.ReadClassicShell();
  data->SeparateProcess = g.ReadSeparateProcess();
  g.ReadSpecialPollInterval(&data->SpecialPollInterval);
  g.ReadMenuShowDelay(&data->MenuShowDelay);
  g.ReadDefaultTTL(&data->DefaultTTL);
  g.ReadTCPWindowSize(&data->TCPWindowSize);
  data->AlwaysUnloadDLL = g.ReadAlwaysUnloadDLL();
  data->NoInstrumentation = g.ReadNoInstrumentation();
  data->LegalNotice = g.ReadLegalNotice(&data->LegalNoticeCaption, &data->LegalNoticeText);
}

void RecordHistoryEvent(uint8_t kind) {
  HISTORY_EVENT event;
  ReadCurrentSettings(&event);
  event.Kind = kind;
  Optimizations->AddEvent(event);
  // The snapshot is on the disk before any setting it undoes is written.
  Optimizations->Flush();
  LoadHistoryEvents();
}

namespace {

// A registry whose database has failed refuses every call, so each reader
// would report its not-set form and the snapshot would be false. One write
// open of a key that always exists tells that before anything is read.
void RequireUsableRegistry() {
  HKEY key = nullptr;
  const LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, "", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) throw RegistryUnusable{rc};
  RegCloseKey(key);
}

using D = OPTIMIZATION_DATA;
using G = GOptimizations;

// One setting's writer, given its field or fields of the record.
using SettingWriter = void (*)(G& g, const D& data);

template <auto Writer, auto... Fields>
void WriteSetting(G& g, const D& data) {
  (g.*Writer)((data.*Fields)...);
}

// The writers in the order in which ApplySettings runs them.
constexpr SettingWriter kWriters[] = {
    WriteSetting<&G::WriteWaitToKillAppTimeout, &D::WaitToKillAppTimeout>,
    WriteSetting<&G::WriteAutoEndTasks, &D::AutoEndTasks>,
    WriteSetting<&G::WriteAutoRestartShell, &D::AutoRestartShell>,
    WriteSetting<&G::WriteCdromAutoRun, &D::CdromAutoRun>,
    WriteSetting<&G::WriteClearPageFileAtShutdown, &D::ClearPageFileAtShutdown>,
    WriteSetting<&G::WriteDefaultSeparateVDM, &D::DefaultSeparateVDM>,
    WriteSetting<&G::WriteEnableDVDUI, &D::EnableDVDUI>,
    WriteSetting<&G::WriteNtfsDisable8dot3NameCreation, &D::NtfsDisable8dot3NameCreation>,
    WriteSetting<&G::WriteHungAppTimeout, &D::HungAppTimeout>,
    WriteSetting<&G::WriteKernelResident, &D::KernelResident>,
    WriteSetting<&G::WriteCdfsCache, &D::CdfsCache>,
    WriteSetting<&G::WriteLargeSystemCache, &D::LargeSystemCache>,
    WriteSetting<&G::WriteTcp1323Opts, &D::Tcp1323Opts>,
    WriteSetting<&G::WriteMTU, &D::MTU>,
    WriteSetting<&G::WriteMinAnimate, &D::MinAnimate>,
    WriteSetting<&G::WriteEnablePMTUDiscovery, &D::EnablePMTUDiscovery>,
    WriteSetting<&G::WriteContigFileAllocSize, &D::ContigFileAllocSize>,
    WriteSetting<&G::WriteNtfsDisableLastAccessUpdate, &D::NtfsDisableLastAccessUpdate>,
    WriteSetting<&G::WriteIOPageLockLimit, &D::IOPageLockLimit>,
    WriteSetting<&G::WriteUserInfo, &D::RegisteredOwner, &D::RegisteredOrganization>,
    WriteSetting<&G::WriteDisablePagingExecutive, &D::DisablePagingExecutive>,
    WriteSetting<&G::WriteNetworkPrinters, &D::NetworkPrinters>,
    WriteSetting<&G::WriteNetworkScheduledTasks, &D::NetworkScheduledTasks>,
    WriteSetting<&G::WriteSackOpts, &D::SackOpts>,
    WriteSetting<&G::WriteWaitToKillServiceTimeout, &D::WaitToKillServiceTimeout>,
    WriteSetting<&G::WriteClassicShell, &D::ClassicShell>,
    WriteSetting<&G::WriteSeparateProcess, &D::SeparateProcess>,
    WriteSetting<&G::WriteSpecialPollInterval, &D::SpecialPollInterval>,
    WriteSetting<&G::WriteMenuShowDelay, &D::MenuShowDelay>,
    WriteSetting<&G::WriteDefaultTTL, &D::DefaultTTL>,
    WriteSetting<&G::WriteTCPWindowSize, &D::TCPWindowSize>,
    WriteSetting<&G::WriteAlwaysUnloadDLL, &D::AlwaysUnloadDLL>,
    WriteSetting<&G::WriteNoInstrumentation, &D::NoInstrumentation>,
    WriteSetting<&G::WriteLegalNotice, &D::LegalNotice, &D::LegalNoticeCaption, &D::LegalNoticeText>,
};
static_assert(std::size(kWriters) == kSettingCount, "every setting has one writer");

// ApplySettings once the registry is known to work. A writer lets out only
// a failure of the registry's database; the snapshot stays, and the failure
// tells how far the writers got.
void ApplyToUsableRegistry(const OPTIMIZATION_DATA& data, uint8_t kind) {
  RecordHistoryEvent(kind);
  GOptimizations& g = *Optimizations;
  int written = 0;
  try {
    for (SettingWriter writer : kWriters) {
      writer(g, data);
      ++written;
    }
  } catch (RegistryUnusable& failure) {
    failure.SnapshotKept = true;
    failure.Written = written;
    throw;
  }
}

}  // namespace

void ApplySettings(const OPTIMIZATION_DATA& data, uint8_t kind) {
  RequireUsableRegistry();
  ApplyToUsableRegistry(data, kind);
}

void RestoreHistoryEvent(int id) {
  RequireUsableRegistry();
  HISTORY_EVENT event;
  Optimizations->GetEvent(id, event);
  ApplyToUsableRegistry(event, HISTORY_KIND_RESTORE);
}

void RestoreHistoryEvent(int id, int32_t time, uint8_t kind) {
  RequireUsableRegistry();
  HISTORY_EVENT event;
  Optimizations->GetEvent(id, event);
  // What is applied is what was compared: there is no second read.
  if (event.Time != time || event.Kind != kind) throw GHistory::NoEvent;
  ApplyToUsableRegistry(event, HISTORY_KIND_RESTORE);
}
