#include "HistoryEvent.h"

#include "XFileSystem/StoreFile.h"
#include "XFileSystem/XFSWrapper.h"

#include <algorithm>
#include <climits>
#include <cstring>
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

// The rest of the open record is read in pieces that double, so that a
// record read whole costs one read as a rule, and a length damaged into a
// huge number costs no more memory than the record really holds.
constexpr int kFirstPiece = 512;

void WriteWord(XFSWrapper& store, uint32_t value) {
  uint8_t word[4];
  StoreI32(word, static_cast<int32_t>(value));
  store.WriteRecord(word, 4);
}

// The payload of the open record, read from the store at once and taken
// apart in memory.
class Payload {
 public:
  explicit Payload(XFSWrapper& store) {
    for (int piece = kFirstPiece;; piece = static_cast<int>(std::min<size_t>(Bytes.size(), INT_MAX))) {
      const size_t done = Bytes.size();
      Bytes.resize(done + static_cast<size_t>(piece));
      const int got = store.ReadRecord(Bytes.data() + done, piece);
      Bytes.resize(done + static_cast<size_t>(got));
      if (got < piece) return;
    }
  }

  void Take(void* to, size_t n) { std::memcpy(to, Next(n), n); }

  uint32_t Word() { return static_cast<uint32_t>(LoadI32(reinterpret_cast<const uint8_t*>(Next(4)))); }

  // A text: its count, then its bytes; it ends at its first zero byte, as
  // a stored text always did. A field that holds that text already is left
  // as it is: a list read again over the events read before reallocates
  // none of their texts.
  void Text(StringXP<char>& field) {
    const uint32_t count = Word();
    const char* text = Next(count);
    const void* zero = std::memchr(text, 0, count);
    const size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - text) : count;
    if (field.Length == length && (length == 0 || std::memcmp(field.Buffer, text, length) == 0)) return;
    field = std::string(text, length);
  }

 private:
  const char* Next(size_t n) {
    if (n > Bytes.size() - At) throw GHistory::DamagedRecord;
    const char* at = Bytes.data() + At;
    At += n;
    return at;
  }

  std::string Bytes;
  size_t At = 0;
};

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
  Payload payload(store);
  payload.Take(&Kind, 1);
  for (BYTE OPTIMIZATION_DATA::* flag : kFlags) payload.Take(&(this->*flag), 1);
  for (DWORD OPTIMIZATION_DATA::* number : kNumbers) this->*number = payload.Word();
  for (StringXP<char> OPTIMIZATION_DATA::* field : kTexts) payload.Text(this->*field);
}
