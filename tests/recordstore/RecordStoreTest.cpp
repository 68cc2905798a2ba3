#include "XFileSystem/XFSWrapper.h"

#include "StoreTesting.h"
#include "support/FileSizeLimit.h"
#include "support/LockWaiters.h"

#include <windows.h>

#include <platform/FlushObserver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace velmora::test;

class RecordStore : public ::testing::Test {
 protected:
  StoreFolder Store;
};

// Writes one record as the history does, field by field.
void WriteInPieces(XFSWrapper& store, const std::string& data) {
  size_t at = 0;
  while (at < data.size()) {
    const size_t piece = at < 8 ? 4 : at < 33 ? 1 : 4;
    const int n = static_cast<int>(std::min(piece, data.size() - at));
    store.WriteRecord(data.data() + at, n);
    at += n;
  }
}

std::string ReadWhole(XFSWrapper& store, int id) {
  if (!store.OpenRecord(id)) return "<none>";
  std::string back;
  char buffer[97];
  for (int n; (n = store.ReadRecord(buffer, sizeof buffer)) > 0;) back.append(buffer, n);
  store.CloseRecord();
  return back;
}

TEST_F(RecordStore, TheFirstRecordOfAnEmptyStore) {
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  EXPECT_TRUE(store.CreateRecord(1, 0, true));
  // A new record reaches the files whole, when it closes.
  EXPECT_EQ(Store.File("xidbata"), "");
  EXPECT_EQ(Store.File("fs"), "");
  EXPECT_TRUE(store.CloseRecord());
  EXPECT_EQ(Store.File("xidbata"), Words({0, 1, -1, 1}));
  EXPECT_EQ(Store.File("fs"), Header(0, 0, -1, -1, 0) + std::string(512, '\0'));
  EXPECT_EQ(store.RecordCount(), 1);
  EXPECT_EQ(store.NewRecordID(), 2);
}

// Every file of a small store, byte for byte, after records were written,
// deleted and their ids and clusters taken again.
TEST_F(RecordStore, StoreFilesByteForByte) {
  const std::string first = Pattern(85, 1), second = Pattern(600, 2);
  {
    XFSWrapper store(Store.Win(), 1, 0, 512, 0);
    ASSERT_TRUE(store.CreateRecord(store.NewRecordID(), 0, true));
    WriteInPieces(store, first);
    store.CloseRecord();
    ASSERT_TRUE(store.CreateRecord(store.NewRecordID(), 0, true));
    store.WriteRecord(second.data(), 600);
    store.CloseRecord();

    ASSERT_TRUE(store.OpenRecord(1));
    EXPECT_TRUE(store.DeleteRecord());
    EXPECT_EQ(store.NewRecordID(), 1);
    ASSERT_TRUE(store.CreateRecord(1, 0, true));
    store.WriteRecord("0123456789", 10);
    store.CloseRecord();

    ASSERT_TRUE(store.OpenRecord(2));
    store.DeleteRecord();
    ASSERT_TRUE(store.CreateRecord(store.NewRecordID(), 0, true));
    store.WriteRecord("abcde", 5);
    store.CloseRecord();
    EXPECT_EQ(store.RecordCount(), 2);
    EXPECT_EQ(store.NewRecordID(), 3);
  }
  // Taken clusters keep their old bytes past the new Used; a freed chain's
  // second cluster waits on the stack.
  const std::string fs = Header(10, 0, -1, -1, 10) + "0123456789" + first.substr(10) +
                         std::string(512 - 85, '\0') +                        //
                         Header(5, 0, -1, -1, 5) + "abcde" + second.substr(5, 507) +  //
                         Header(88, 0, 532, -1, 0) + second.substr(512) + std::string(512 - 88, '\0');
  EXPECT_EQ(Store.File("fsclsize"), Le32(512) + std::string(1, '\0'));
  EXPECT_EQ(Store.File("fs"), fs);
  EXPECT_EQ(Store.File("fsinf0"), Words({4, 1064}));
  EXPECT_EQ(Store.File("xidbata"), Words({0, 1, -1, 1, 532, 2, -1, 1}));
  EXPECT_EQ(Store.File("xidrbata"), Words({0, 2}));
  EXPECT_EQ(Store.File("xtdata"), "");

  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  EXPECT_EQ(ReadWhole(store, 1), "0123456789");
  EXPECT_EQ(ReadWhole(store, 2), "abcde");
}

TEST_F(RecordStore, RecordsReadBackAsWritten) {
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  const size_t sizes[] = {0, 1, 85, 511, 512, 513, 1024, 1500};
  for (size_t size : sizes) {
    const int id = store.NewRecordID();
    ASSERT_TRUE(store.CreateRecord(id, 0, true));
    WriteInPieces(store, Pattern(size, static_cast<unsigned>(size)));
    store.CloseRecord();
  }
  for (size_t i = 0; i < std::size(sizes); ++i)
    EXPECT_EQ(ReadWhole(store, static_cast<int>(i) + 1), Pattern(sizes[i], static_cast<unsigned>(sizes[i])))
        << sizes[i];
}

TEST_F(RecordStore, ReadingMoreThanRemainsLeavesTheBufferAlone) {
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  store.CreateRecord(1, 0, true);
  store.WriteRecord("abc", 3);
  store.CloseRecord();
  ASSERT_TRUE(store.OpenRecord(1));
  char buffer[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
  EXPECT_EQ(store.ReadRecord(buffer, 8), 3);
  EXPECT_EQ(std::string(buffer, 8), "abc#####");
  EXPECT_EQ(store.ReadRecord(buffer, 8), 0);
  EXPECT_EQ(store.ReadRecord(buffer, -1), 0);
  store.CloseRecord();
}

TEST_F(RecordStore, AnExistingIdWithTheFlagSetChangesNothing) {
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  store.CreateRecord(1, 0, true);
  store.WriteRecord("keep", 4);
  store.CloseRecord();
  const std::string before = Store.File("fs") + Store.File("xidbata") + Store.File("xidrbata") + Store.File("fsinf0");
  EXPECT_FALSE(store.CreateRecord(1, 0, true));
  EXPECT_EQ(store.State, 0);
  store.CloseRecord();
  EXPECT_EQ(Store.File("fs") + Store.File("xidbata") + Store.File("xidrbata") + Store.File("fsinf0"), before);
  EXPECT_EQ(ReadWhole(store, 1), "keep");
}

TEST_F(RecordStore, AnExistingIdWithoutTheFlagIsReplaced) {
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  store.CreateRecord(1, 0, true);
  store.WriteRecord("old record", 10);
  store.CloseRecord();
  EXPECT_TRUE(store.CreateRecord(1, 0, false));
  store.WriteRecord("new", 3);
  store.CloseRecord();
  EXPECT_EQ(ReadWhole(store, 1), "new");
  EXPECT_EQ(store.RecordCount(), 1);
  EXPECT_EQ(store.NewRecordID(), 2);
}

TEST_F(RecordStore, OpeningAndClosingEdges) {
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  EXPECT_TRUE(store.CloseRecord());
  EXPECT_FALSE(store.OpenRecord(0));
  EXPECT_FALSE(store.OpenRecord(1));
  store.CreateRecord(1, 0, true);
  store.CloseRecord();
  EXPECT_FALSE(store.OpenRecord(2));
  EXPECT_FALSE(store.OpenRecord(-1));
  ASSERT_TRUE(store.OpenRecord(1));
  EXPECT_EQ(ThrownCode([&] { store.OpenRecord(1); }), 3003);
  EXPECT_EQ(store.State, 0);
  EXPECT_EQ(ThrownCode([&] { store.CreateRecord(1, 0, true); }), 3003);
  store.CloseRecord();
  EXPECT_EQ(ThrownCode([&] { store.DeleteRecord(); }), 3005);
  ASSERT_TRUE(store.OpenRecord(1));
  EXPECT_TRUE(store.DeleteRecord());
  EXPECT_EQ(store.State, 3);
  EXPECT_FALSE(store.OpenRecord(1));
  EXPECT_EQ(store.RecordCount(), 1);
  EXPECT_EQ(store.NewRecordID(), 1);
}

TEST_F(RecordStore, MountFailuresPassThrough) {
  std::filesystem::remove_all(Store.Host());
  EXPECT_EQ(ThrownCode([&] { XFSWrapper store(Store.Win(), 1, 0, 512, 0); }), 16);
}

TEST_F(RecordStore, WorksWithoutALockFile) {
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  EXPECT_FALSE(store.Lock(1));
  EXPECT_TRUE(store.CreateRecord(1, 0, true));
  EXPECT_FALSE(store.Locked);
  store.CloseRecord();
  EXPECT_FALSE(std::filesystem::exists(Store.LockFile()));
}

TEST_F(RecordStore, LockUnlockAndLockAgain) {
  WriteHostFile(Store.LockFile(), "");
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  XFSWrapper other(Store.Win(), 1, 0, 512, 0);
  EXPECT_TRUE(store.Lock(1));
  EXPECT_TRUE(store.Lock(1));
  EXPECT_FALSE(other.Lock(0));
  EXPECT_TRUE(store.Unlock());
  EXPECT_TRUE(store.Unlock());
  EXPECT_TRUE(store.Lock(0));
  EXPECT_TRUE(store.Locked);
  EXPECT_FALSE(other.Lock(0));
  EXPECT_TRUE(store.CloseRecord());
  EXPECT_TRUE(other.Lock(0));
}

TEST_F(RecordStore, ARecordHoldsTheLockUntilItIsClosed) {
  WriteHostFile(Store.LockFile(), "");
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  ControlAccess probe(Store.Machine.ProgramWinPath() + "historylock", 0);
  store.CreateRecord(1, 0, true);
  store.CloseRecord();
  ASSERT_TRUE(store.OpenRecord(1));
  EXPECT_FALSE(probe.Lock(0));
  store.CloseRecord();
  EXPECT_TRUE(probe.Lock(0));
  probe.Unlock();
  EXPECT_FALSE(store.OpenRecord(5));
  EXPECT_TRUE(probe.Lock(0));
}

// Another process holds the lock file's first 4 bytes: creating and opening
// a record wait until it lets go.
TEST_F(RecordStore, CreateAndOpenWaitForAnotherProcessesLock) {
  WriteHostFile(Store.LockFile(), "");
  const std::string lockPath = Store.Machine.ProgramWinPath() + "historylock";
  const std::filesystem::path released = Store.Machine.Root / "released";
  {
    XFSWrapper store(Store.Win(), 1, 0, 512, 0);
    store.CreateRecord(1, 0, true);
    store.WriteRecord("abc", 3);
    store.CloseRecord();
  }
  for (int round = 0; round < 2; ++round) {
    std::filesystem::remove(released);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      ControlAccess holder(lockPath, 0);
      if (!holder.Lock(1)) _exit(1);
      if (write(ready[1], "L", 1) != 1) _exit(1);
      // Lets go once the store waits for the lock.
      const bool awaited = WaitForLockWaiter(Store.LockFile());
      WriteHostFile(released, "");
      holder.Unlock();
      _exit(awaited ? 0 : 2);
    }
    close(ready[1]);
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    close(ready[0]);
    XFSWrapper store(Store.Win(), 1, 0, 512, 0);
    if (round == 0) {
      ASSERT_TRUE(store.OpenRecord(1));
    } else {
      ASSERT_FALSE(store.CreateRecord(1, 0, true));
    }
    EXPECT_TRUE(std::filesystem::exists(released)) << "returned while the other process held the lock";
    EXPECT_EQ(store.Locked, round == 0) << "an existing record found by CreateRecord gives up the lock";
    store.CloseRecord();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the store did not wait for the lock";
  }
}

// The host files of the store that each flush made durable, found by
// comparing the handle's file with theirs.
class FlushedFiles {
 public:
  explicit FlushedFiles(const StoreFolder& store) : Store(store) {
    platform::ObserveFlushes([this](HANDLE handle) {
      BY_HANDLE_FILE_INFORMATION flushed{};
      GetFileInformationByHandle(handle, &flushed);
      for (const auto& entry : std::filesystem::directory_iterator(Store.Host()))
        if (std::filesystem::hard_link_count(entry.path()) > 0 &&
            flushed.nFileIndexLow == static_cast<DWORD>(InodeOf(entry.path())))
          Names.push_back(entry.path().filename().string());
    });
  }
  ~FlushedFiles() { platform::ObserveFlushes({}); }
  // The names flushed since the last call, sorted.
  std::vector<std::string> Take() {
    std::vector<std::string> names;
    names.swap(Names);
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  static uint64_t InodeOf(const std::filesystem::path& path) {
    struct stat information {};
    ::stat(path.c_str(), &information);
    return information.st_ino;
  }
  const StoreFolder& Store;
  std::vector<std::string> Names;
};

TEST_F(RecordStore, AFlushMakesDurableExactlyTheFilesThatChanged) {
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  FlushedFiles flushed(Store);
  store.Flush();
  EXPECT_EQ(flushed.Take(), (std::vector<std::string>{"fsclsize", "fsinf0", "xidrbata"}))
      << "a new store's own first words";
  store.Flush();
  EXPECT_EQ(flushed.Take(), std::vector<std::string>{}) << "nothing changed since";

  ASSERT_TRUE(store.CreateRecord(store.NewRecordID(), 0, true));
  WriteInPieces(store, Pattern(85, 3));
  store.CloseRecord();
  store.Flush();
  EXPECT_EQ(flushed.Take(), (std::vector<std::string>{"fs", "xidbata"}));

  ASSERT_TRUE(store.OpenRecord(1));
  char buffer[85];
  EXPECT_EQ(store.ReadRecord(buffer, 85), 85);
  store.CloseRecord();
  store.Flush();
  EXPECT_EQ(flushed.Take(), std::vector<std::string>{}) << "reading changes nothing";

  ASSERT_TRUE(store.OpenRecord(1));
  store.DeleteRecord();
  store.Flush();
  EXPECT_EQ(flushed.Take(), (std::vector<std::string>{"fsinf0", "xidbata", "xidrbata"}));
}

TEST_F(RecordStore, AFlushWritesWhatTheOpenRecordHoldsUnwritten) {
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  ASSERT_TRUE(store.CreateRecord(1, 0, true));
  store.WriteRecord("abc", 3);
  store.Flush();
  EXPECT_EQ(Store.File("fs"), Header(3, 0, -1, -1, 3) + "abc" + std::string(509, '\0'));
  store.WriteRecord("de", 2);
  store.CloseRecord();
  EXPECT_EQ(ReadWhole(store, 1), "abcde");
}

// The bytes of a record reach the disk when it closes: a disk that is full
// by then fails the close, which still closes the record and gives back the
// lock, and the record was never stored.
TEST_F(RecordStore, ARecordThatCannotBeWrittenFailsItsCloseAndLeavesNothingOpen) {
  WriteHostFile(Store.LockFile(), "");
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  ASSERT_TRUE(store.CreateRecord(1, 0, true));
  const std::string data = Pattern(600, 4);
  store.WriteRecord(data.data(), 600);
  {
    const FileSizeLimit full(700);
    EXPECT_EQ(ThrownCode([&] { store.CloseRecord(); }), 22);
  }
  EXPECT_EQ(store.State, XFSWrapper::kClosed);
  EXPECT_FALSE(store.Locked);
  ControlAccess other(Store.Machine.ProgramWinPath() + "historylock", 0);
  EXPECT_TRUE(other.Lock(0));
  other.Unlock();
  EXPECT_EQ(Store.File("xidbata"), "");
  EXPECT_EQ(store.RecordCount(), 0);
  ASSERT_EQ(store.NewRecordID(), 1);
  EXPECT_TRUE(store.CreateRecord(1, 0, true));
  store.WriteRecord("ok", 2);
  EXPECT_TRUE(store.CloseRecord());
  EXPECT_EQ(ReadWhole(store, 1), "ok");
}

// A record replaced by one whose first cluster cannot be had is freed and
// stays freed when the caller closes: its cluster waits on its stack for
// the next record of its class alone.
TEST_F(RecordStore, AReplacementThatCannotBeCreatedLeavesTheOldRecordFreed) {
  {
    XFSWrapper store(Store.Win(), 1, 0, 512, 1);
    ASSERT_TRUE(store.CreateRecord(1, 1000, true));
    store.WriteRecord("old", 3);
    store.CloseRecord();
  }
  Store.Put("fsinf0", Words({400}));
  XFSWrapper store(Store.Win(), 1, 0, 512, 1);
  EXPECT_EQ(ThrownCode([&] { store.CreateRecord(1, 0, false); }), 21);
  store.CloseRecord();
  EXPECT_EQ(store.IDBase.GetRecord(1, false), -1);
  EXPECT_EQ(Store.File("fsinf1"), Words({4, 0}));
  ASSERT_TRUE(store.CreateRecord(store.NewRecordID(), 1000, true));
  store.WriteRecord("new", 3);
  store.CloseRecord();
  EXPECT_EQ(store.IDBase.GetRecord(1, false), 0);
  EXPECT_EQ(store.RecordCount(), 1);
  EXPECT_EQ(ReadWhole(store, 1), "new");
}

// Another store on the same folder (as another process would have it) adds
// records after this one looked at the index: this one finds them.
TEST_F(RecordStore, RecordsAddedByAnotherStoreAreFound) {
  XFSWrapper mine(Store.Win(), 1, 0, 512, 0);
  XFSWrapper other(Store.Win(), 1, 0, 512, 0);
  mine.CreateRecord(1, 0, true);
  mine.WriteRecord("one", 3);
  mine.CloseRecord();
  EXPECT_EQ(ReadWhole(mine, 1), "one");
  EXPECT_EQ(ReadWhole(mine, 2), "<none>");
  for (int id = 2; id <= 3; ++id) {
    ASSERT_EQ(other.NewRecordID(), id);
    other.CreateRecord(id, 0, true);
    other.WriteRecord("more", 4);
    other.CloseRecord();
  }
  EXPECT_EQ(ReadWhole(mine, 3), "more");
  EXPECT_EQ(mine.NewRecordID(), 4);
  mine.CreateRecord(4, 0, true);
  mine.CloseRecord();
  EXPECT_EQ(other.RecordCount(), 4);
}

// Another process's Delete-all puts a new store in the folder's place: the
// next record operation mounts that one, and what it writes a new mount
// reads.
TEST_F(RecordStore, AStorePutInTheFoldersPlaceIsTheOneUsedFromTheNextOperation) {
  WriteHostFile(Store.LockFile(), std::string(4, '\0'));
  XFSWrapper mine(Store.Win(), 1, 0, 512, 0);
  mine.CreateRecord(1, 0, true);
  mine.WriteRecord("old", 3);
  mine.CloseRecord();
  std::filesystem::rename(Store.Host(), Store.Host().string() + ".old");
  std::filesystem::create_directories(Store.Host());
  {
    XFSWrapper other(Store.Win(), 1, 0, 512, 0);
    other.CreateRecord(1, 0, true);
    other.WriteRecord("new", 3);
    other.CloseRecord();
  }
  EXPECT_EQ(ReadWhole(mine, 1), "new");
  ASSERT_EQ(mine.NewRecordID(), 2);
  mine.CreateRecord(2, 0, true);
  mine.WriteRecord("two", 3);
  mine.CloseRecord();
  XFSWrapper next(Store.Win(), 1, 0, 512, 0);
  EXPECT_EQ(ReadWhole(next, 1), "new");
  EXPECT_EQ(ReadWhole(next, 2), "two");
}

// With no store in the folder any more, an operation fails with the mount's
// code and writes nowhere; once a store stands there again it is used.
TEST_F(RecordStore, AStoreGoneFromTheFolderFailsTheNextOperationsUntilOneIsBack) {
  XFSWrapper mine(Store.Win(), 1, 0, 512, 0);
  mine.CreateRecord(1, 0, true);
  mine.WriteRecord("old", 3);
  mine.CloseRecord();
  const std::filesystem::path aside = Store.Host().string() + ".old";
  std::filesystem::rename(Store.Host(), aside);
  const auto before = FolderContent(aside);
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(ThrownCode([&] { mine.CreateRecord(2, 0, true); }), 16) << attempt;
    EXPECT_EQ(ThrownCode([&] { mine.OpenRecord(1); }), 16) << attempt;
  }
  EXPECT_EQ(FolderContent(aside), before);
  std::filesystem::rename(aside, Store.Host());
  EXPECT_EQ(ReadWhole(mine, 1), "old");
  ASSERT_TRUE(mine.CreateRecord(2, 0, true));
  mine.CloseRecord();
}

// A store that last saw no freed id goes on without reading the stack until
// it writes the stack: then what another store pushed meanwhile stays on it.
TEST_F(RecordStore, IdsFreedByAnotherStoreStayOnTheStack) {
  XFSWrapper mine(Store.Win(), 1, 0, 512, 0);
  XFSWrapper other(Store.Win(), 1, 0, 512, 0);
  for (int id = 1; id <= 3; ++id) {
    ASSERT_EQ(mine.NewRecordID(), id);
    mine.CreateRecord(id, 0, true);
    mine.CloseRecord();
  }
  ASSERT_TRUE(other.OpenRecord(1));
  other.DeleteRecord();
  ASSERT_TRUE(mine.OpenRecord(2));
  mine.DeleteRecord();
  EXPECT_EQ(Store.File("xidrbata"), Words({2, 1, 2}));
  EXPECT_EQ(other.NewRecordID(), 2);
  EXPECT_EQ(mine.NewRecordID(), 2);
}

// Another process that died halfway through an index entry leaves the index
// off its grid: the next hold fails before anything is written.
TEST_F(RecordStore, AnIndexEndingInHalfAnEntryFailsTheNextHold) {
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  store.CreateRecord(1, 0, true);
  store.CloseRecord();
  Store.Put("xidbata", Store.File("xidbata") + Words({-1, 2}));
  const std::string data = Store.File("fs");
  EXPECT_EQ(ThrownCode([&] {
              const XFSWrapper::Hold hold(store);
              store.CreateRecord(store.NewRecordID(), 0, true);
            }),
            3001);
  EXPECT_EQ(Store.File("fs"), data);
}

// The lock file stays open between records; one removed and put back while
// the store is mounted is the one locked from then on.
TEST_F(RecordStore, ALockFilePutBackWhileMountedIsTheOneLocked) {
  WriteHostFile(Store.LockFile(), "");
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  ControlAccess probe(Store.Machine.ProgramWinPath() + "historylock", 0);
  store.CreateRecord(1, 0, true);
  store.CloseRecord();
  std::filesystem::remove(Store.LockFile());
  WriteHostFile(Store.LockFile(), "");
  ASSERT_TRUE(store.OpenRecord(1));
  EXPECT_FALSE(probe.Lock(0)) << "the store holds the new lock file";
  store.CloseRecord();
  EXPECT_TRUE(probe.Lock(0));
  probe.Unlock();

  std::filesystem::remove(Store.LockFile());
  ASSERT_TRUE(store.OpenRecord(1));
  EXPECT_FALSE(store.Locked) << "without a lock file the store works unlocked";
  store.CloseRecord();
}

// Processes that take ids under one hold of the lock never take the same
// id: each stores its records between the other's.
TEST_F(RecordStore, AHoldKeepsTheLockFromTheIdToTheClose) {
  WriteHostFile(Store.LockFile(), "");
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  ControlAccess probe(Store.Machine.ProgramWinPath() + "historylock", 0);
  {
    const XFSWrapper::Hold hold(store);
    EXPECT_FALSE(probe.Lock(0));
    const int id = store.NewRecordID();
    EXPECT_FALSE(store.OpenRecord(id));
    EXPECT_FALSE(probe.Lock(0)) << "a record not found keeps the hold's lock";
    ASSERT_TRUE(store.CreateRecord(id, 0, true));
    store.WriteRecord("x", 1);
    EXPECT_TRUE(store.CloseRecord());
    EXPECT_FALSE(probe.Lock(0)) << "closing the record keeps the hold's lock";
  }
  EXPECT_TRUE(probe.Lock(0));
  probe.Unlock();
}

}  // namespace
