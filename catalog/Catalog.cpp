#include "Catalog.h"

#include "History.h"

#include <win/registry.h>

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

// ApplySettings once the registry is known to work. A writer lets out only
// a failure of the registry's database; the snapshot stays, and the failure
// tells how far the writers got.
void ApplyToUsableRegistry(const OPTIMIZATION_DATA& data, uint8_t kind) {
  RecordHistoryEvent(kind);
  GOptimizations& g = *Optimizations;
  int written = 0;
  const auto write = [&](auto writer, const auto&... fields) {
    (g.*writer)(fields...);
    ++written;
  };
  try {
    write(&GOptimizations::WriteWaitToKillAppTimeout, data.WaitToKillAppTimeout);
    write(&GOptimizations::WriteAutoEndTasks, data.AutoEndTasks);
    write(&GOptimizations::WriteAutoRestartShell, data.AutoRestartShell);
    write(&GOptimizations::WriteCdromAutoRun, data.CdromAutoRun);
    write(&GOptimizations::WriteClearPageFileAtShutdown, data.ClearPageFileAtShutdown);
    write(&GOptimizations::WriteDefaultSeparateVDM, data.DefaultSeparateVDM);
    write(&GOptimizations::WriteEnableDVDUI, data.EnableDVDUI);
    write(&GOptimizations::WriteNtfsDisable8dot3NameCreation, data.NtfsDisable8dot3NameCreation);
    write(&GOptimizations::WriteHungAppTimeout, data.HungAppTimeout);
    write(&GOptimizations::WriteKernelResident, data.KernelResident);
    write(&GOptimizations::WriteCdfsCache, data.CdfsCache);
    write(&GOptimizations::WriteLargeSystemCache, data.LargeSystemCache);
    write(&GOptimizations::WriteTcp1323Opts, data.Tcp1323Opts);
    write(&GOptimizations::WriteMTU, data.MTU);
    write(&GOptimizations::WriteMinAnimate, data.MinAnimate);
    write(&GOptimizations::WriteEnablePMTUDiscovery, data.EnablePMTUDiscovery);
    write(&GOptimizations::WriteContigFileAllocSize, data.ContigFileAllocSize);
    write(&GOptimizations::WriteNtfsDisableLastAccessUpdate, data.NtfsDisableLastAccessUpdate);
    write(&GOptimizations::WriteIOPageLockLimit, data.IOPageLockLimit);
    write(&GOptimizations::WriteUserInfo, data.RegisteredOwner, data.RegisteredOrganization);
    write(&GOptimizations::WriteDisablePagingExecutive, data.DisablePagingExecutive);
    write(&GOptimizations::WriteNetworkPrinters, data.NetworkPrinters);
    write(&GOptimizations::WriteNetworkScheduledTasks, data.NetworkScheduledTasks);
    write(&GOptimizations::WriteSackOpts, data.SackOpts);
    write(&GOptimizations::WriteWaitToKillServiceTimeout, data.WaitToKillServiceTimeout);
    write(&GOptimizations::WriteClassicShell, data.ClassicShell);
    write(&GOptimizations::WriteSeparateProcess, data.SeparateProcess);
    write(&GOptimizations::WriteSpecialPollInterval, data.SpecialPollInterval);
    write(&GOptimizations::WriteMenuShowDelay, data.MenuShowDelay);
    write(&GOptimizations::WriteDefaultTTL, data.DefaultTTL);
    write(&GOptimizations::WriteTCPWindowSize, data.TCPWindowSize);
    write(&GOptimizations::WriteAlwaysUnloadDLL, data.AlwaysUnloadDLL);
    write(&GOptimizations::WriteNoInstrumentation, data.NoInstrumentation);
    write(&GOptimizations::WriteLegalNotice, data.LegalNotice, data.LegalNoticeCaption, data.LegalNoticeText);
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
