#include "HistoryEvent.h"

#include "XFileSystem/StoreFile.h"
#include "XFileSystem/XFSWrapper.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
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

void WriteWord(XFSWrapper& store, uint32_t value) {
  uint8_t word[4];
  StoreI32(word, static_cast<int32_t>(value));
  store.WriteRecord(word, 4);
}

// Kind, the flags and the numbers: the payload's part before its texts.
constexpr size_t kFixedPart = 1 + std::size(kFlags) + 4 * std::size(kNumbers);
// The stored record's texts begin at byte 69, after the deleted word, the
// time, Kind, 24 flags and 9 numbers: a change of the tables would change
// the format of every history already stored.
static_assert(8 + kFixedPart == 69 && std::size(kTexts) == 4, "the stored record keeps its layout");

// The payload of the open record, taken apart in memory. It is read from the
// store as far as the payload is known to reach: Kind, the flags, the numbers
// and the four counts at first, then on past each text whose count says it
// is longer. So a payload without texts costs one read, and no read goes
// further than reading field by field would.
class Payload {
 public:
  explicit Payload(XFSWrapper& store) : Store(store) {}

  // The next n bytes, there until the next call.
  const uint8_t* Next(size_t n) {
    while (Bytes.size() - At < n) ReadOn(At + n);
    const char* at = Bytes.data() + At;
    At += n;
    return reinterpret_cast<const uint8_t*>(at);
  }

  uint32_t Word() { return static_cast<uint32_t>(LoadI32(Next(4))); }

  // A text: its count, then its bytes; it ends at its first zero byte, as
  // a stored text always did. A field that holds that text already is left
  // as it is: a list read again over the events read before reallocates
  // none of their texts.
  void Text(StringXP<char>& field) {
    const uint32_t count = Word();
    Known += count;
    const char* text = reinterpret_cast<const char*>(Next(count));
    const void* zero = std::memchr(text, 0, count);
    const size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - text) : count;
    if (field.Length == length && (length == 0 || std::memcmp(field.Buffer, text, length) == 0)) return;
    field = std::string(text, length);
  }

 private:
  static constexpr size_t kLeast = kFixedPart + 4 * std::size(kTexts);
  static constexpr size_t kFirstPiece = 512;

  // Reads on towards the end the payload is known to reach, at least to
  // needed, in pieces no larger than what is held already, so that a count
  // damaged into a huge number costs no more memory than the record really
  // holds. A record that ends before is damaged.
  void ReadOn(size_t needed) {
    const size_t done = Bytes.size();
    const size_t piece = std::min({std::max(Known, needed) - done, std::max(done, kFirstPiece), size_t{INT_MAX}});
    Bytes.resize(done + piece);
    const int got = Store.ReadRecord(Bytes.data() + done, static_cast<int>(piece));
    Bytes.resize(done + static_cast<size_t>(got));
    if (static_cast<size_t>(got) < piece) throw GHistory::DamagedRecord;
  }

  XFSWrapper& Store;
  std::string Bytes;
  size_t At = 0;
  size_t Known = kLeast;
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
  const uint8_t* fixed = payload.Next(kFixedPart);
  Kind = *fixed++;
  for (BYTE OPTIMIZATION_DATA::* flag : kFlags) this->*flag = *fixed++;
  for (DWORD OPTIMIZATION_DATA::* number : kNumbers) {
    this->*number = static_cast<DWORD>(LoadI32(fixed));
    fixed += 4;
  }
  for (StringXP<char> OPTIMIZATION_DATA::* field : kTexts) payload.Text(this->*field);
}
