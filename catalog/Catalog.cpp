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

// ApplySettings once the registry is known to work.
void ApplyToUsableRegistry(const OPTIMIZATION_DATA& data, uint8_t kind) {
  RecordHistoryEvent(kind);
  GOptimizations& g = *Optimizations;
  g.WriteWaitToKillAppTimeout(data.WaitToKillAppTimeout);
  g.WriteAutoEndTasks(data.AutoEndTasks);
  g.WriteAutoRestartShell(data.AutoRestartShell);
  g.WriteCdromAutoRun(data.CdromAutoRun);
  g.WriteClearPageFileAtShutdown(data.ClearPageFileAtShutdown);
  g.WriteDefaultSeparateVDM(data.DefaultSeparateVDM);
  g.WriteEnableDVDUI(data.EnableDVDUI);
  g.WriteNtfsDisable8dot3NameCreation(data.NtfsDisable8dot3NameCreation);
  g.WriteHungAppTimeout(data.HungAppTimeout);
  g.WriteKernelResident(data.KernelResident);
  g.WriteCdfsCache(data.CdfsCache);
  g.WriteLargeSystemCache(data.LargeSystemCache);
  g.WriteTcp1323Opts(data.Tcp1323Opts);
  g.WriteMTU(data.MTU);
  g.WriteMinAnimate(data.MinAnimate);
  g.WriteEnablePMTUDiscovery(data.EnablePMTUDiscovery);
  g.WriteContigFileAllocSize(data.ContigFileAllocSize);
  g.WriteNtfsDisableLastAccessUpdate(data.NtfsDisableLastAccessUpdate);
  g.WriteIOPageLockLimit(data.IOPageLockLimit);
  g.WriteUserInfo(data.RegisteredOwner, data.RegisteredOrganization);
  g.WriteDisablePagingExecutive(data.DisablePagingExecutive);
  g.WriteNetworkPrinters(data.NetworkPrinters);
  g.WriteNetworkScheduledTasks(data.NetworkScheduledTasks);
  g.WriteSackOpts(data.SackOpts);
  g.WriteWaitToKillServiceTimeout(data.WaitToKillServiceTimeout);
  g.WriteClassicShell(data.ClassicShell);
  g.WriteSeparateProcess(data.SeparateProcess);
  g.WriteSpecialPollInterval(data.SpecialPollInterval);
  g.WriteMenuShowDelay(data.MenuShowDelay);
  g.WriteDefaultTTL(data.DefaultTTL);
  g.WriteTCPWindowSize(data.TCPWindowSize);
  g.WriteAlwaysUnloadDLL(data.AlwaysUnloadDLL);
  g.WriteNoInstrumentation(data.NoInstrumentation);
  g.WriteLegalNotice(data.LegalNotice, data.LegalNoticeCaption, data.LegalNoticeText);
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
