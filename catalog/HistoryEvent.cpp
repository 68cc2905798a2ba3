#include "HistoryEvent.h"

#include "XFileSystem/StoreFile.h"
#include "XFileSystem/XFSWrapper.h"

#include <algorithm>
#include <string>

namespace {

// The flags and numbers in the order of the stored record.
BYTE OPTIMIZATION_DATA::* const kFlags[] = {
    &OPTIMIZATION_DATA::ClassicShell,
    &OPTIMIZATION_DATA::SeparateProcess,
    &OPTIMIZATION_DATA::NtfsDisable8dot3NameCreation,
    &OPTIMIZATION_DATA::NetworkPrinters,
    &OPTIMIZATION_DATA::NetworkScheduledTasks,
    &OPTIMIZATION_DATA::MinAnimate,
    &OPTIMIZATION_DATA::DisablePagingExecutive,
    &OPTIMIZATION_DATA::NtfsDisableLastAccessUpdate,
    &OPTIMIZATION_DATA::CdfsCache,
    &OPTIMIZATION_DATA::AlwaysUnloadDLL,
    &OPTIMIZATION_DATA::AutoEndTasks,
    &OPTIMIZATION_DATA::AutoRestartShell,
    &OPTIMIZATION_DATA::KernelResident,
    &OPTIMIZATION_DATA::IOPageLockLimit,
    &OPTIMIZATION_DATA::LargeSystemCache,
    &OPTIMIZATION_DATA::CdromAutoRun,
    &OPTIMIZATION_DATA::ClearPageFileAtShutdown,
    &OPTIMIZATION_DATA::NoInstrumentation,
    &OPTIMIZATION_DATA::DefaultSeparateVDM,
    &OPTIMIZATION_DATA::EnablePMTUDiscovery,
    &OPTIMIZATION_DATA::SackOpts,
    &OPTIMIZATION_DATA::Tcp1323Opts,
    &OPTIMIZATION_DATA::EnableDVDUI,
    &OPTIMIZATION_DATA::LegalNotice,
};

DWORD OPTIMIZATION_DATA::* const kNumbers[] = {
    &OPTIMIZATION_DATA::ContigFileAllocSize,
    &OPTIMIZATION_DATA::MenuShowDelay,
    &OPTIMIZATION_DATA::WaitToKillServiceTimeout,
    &OPTIMIZATION_DATA::WaitToKillAppTimeout,
    &OPTIMIZATION_DATA::HungAppTimeout,
    &OPTIMIZATION_DATA::MTU,
    &OPTIMIZATION_DATA::TCPWindowSize,
    &OPTIMIZATION_DATA::DefaultTTL,
    &OPTIMIZATION_DATA::SpecialPollInterval,
};

StringXP<char> OPTIMIZATION_DATA::* const kTexts[] = {
    &OPTIMIZATION_DATA::RegisteredOwner,
    &OPTIMIZATION_DATA::RegisteredOrganization,
    &OPTIMIZATION_DATA::LegalNoticeCaption,
    &OPTIMIZATION_DATA::LegalNoticeText,
};

// Texts are read in pieces, so that a count damaged into a huge number costs
// no more memory than the record really holds.
constexpr uint32_t kTextPiece = 4096;

void WriteWord(XFSWrapper& store, uint32_t value) {
  uint8_t word[4];
  StoreI32(word, static_cast<int32_t>(value));
  store.WriteRecord(word, 4);
}

uint32_t ReadWord(XFSWrapper& store) {
  uint8_t word[4];
  GHistory::ReadWhole(store, word, 4);
  return static_cast<uint32_t>(LoadI32(word));
}

}  // namespace

void HISTORY_EVENT::Write(XFSWrapper& store) {
  store.WriteRecord(&Kind, 1);
  for (BYTE OPTIMIZATION_DATA::* flag : kFlags) store.WriteRecord(&(this->*flag), 1);
  for (DWORD OPTIMIZATION_DATA::* number : kNumbers) WriteWord(store, this->*number);
  for (StringXP<char> OPTIMIZATION_DATA::* field : kTexts) {
    const StringXP<char>& text = this->*field;
    WriteWord(store, text.Length);
    if (text.Length != 0) store.WriteRecord(text.Buffer, static_cast<int>(text.Length));
  }
}

void HISTORY_EVENT::Read(XFSWrapper& store) {
  GHistory::ReadWhole(store, &Kind, 1);
  for (BYTE OPTIMIZATION_DATA::* flag : kFlags) GHistory::ReadWhole(store, &(this->*flag), 1);
  for (DWORD OPTIMIZATION_DATA::* number : kNumbers) this->*number = ReadWord(store);
  for (StringXP<char> OPTIMIZATION_DATA::* field : kTexts) {
    const uint32_t count = ReadWord(store);
    std::string scratch;
    while (scratch.size() < count) {
      const size_t done = scratch.size();
      const uint32_t piece = std::min<uint32_t>(kTextPiece, count - static_cast<uint32_t>(done));
      scratch.resize(done + piece);
      GHistory::ReadWhole(store, scratch.data() + done, static_cast<int>(piece));
    }
    // The text ends at its first zero byte, as a stored text always did.
    this->*field = scratch.c_str();
  }
}
