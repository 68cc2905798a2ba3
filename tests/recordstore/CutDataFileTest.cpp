// A store whose data file was cut short, or whose free stack names clusters
// that records hold: the records still whole read back, those cut stay
// gone, and no new record is given a cluster that a record holds.
#include "XFileSystem/XFSWrapper.h"

#include "StoreTesting.h"
#include "support/StoreChains.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace velmora::test;

class CutDataFile : public ::testing::Test {
 protected:
  // Records 1 .. 5 of 85, 600, 85, 1100 and 85 bytes: clusters 0; 532 and
  // 1064; 1596; 2128, 2660 and 3192; 3724. fs is 4256 bytes long.
  static constexpr size_t kSizes[] = {85, 600, 85, 1100, 85};

  void Fill() {
    XFSWrapper store(Store.Win(), 1, 0, 512, 0);
    for (size_t i = 0; i < std::size(kSizes); ++i) Add(store, Pattern(kSizes[i], static_cast<unsigned>(i + 1)));
  }

  static int Add(XFSWrapper& store, const std::string& bytes) {
    const XFSWrapper::Hold hold(store);
    const int id = store.NewRecordID();
    EXPECT_TRUE(store.CreateRecord(id, 0, true));
    store.WriteRecord(bytes.data(), static_cast<int>(bytes.size()));
    store.CloseRecord();
    return id;
  }

  static std::string ReadBack(XFSWrapper& store, int id) {
    if (!store.OpenRecord(id)) return "<none>";
    std::string back;
    char buffer[300];
    for (int n; (n = store.ReadRecord(buffer, sizeof buffer)) > 0;) back.append(buffer, static_cast<size_t>(n));
    store.CloseRecord();
    return back;
  }

  void Cut(size_t length) {
    std::string fs = Store.File("fs");
    ASSERT_LE(length, fs.size());
    fs.resize(length);
    Store.Put("fs", fs);
  }

  // Three records of two clusters each go into the store; then no two
  // records share a cluster, the first `whole` old records read back as
  // written and the others hold nothing, and the new ones follow the old
  // ids and read back as written.
  void ExpectAddsKeepRecordsApart(XFSWrapper& store, size_t whole) {
    std::vector<int> ids;
    for (unsigned n = 0; n < 3; ++n) ids.push_back(Add(store, Pattern(700, 10 + n)));
    EXPECT_EQ(ids, (std::vector<int>{6, 7, 8}));
    EXPECT_EQ(SharedClusters(Store.Host()), std::vector<std::string>{});
    for (size_t i = 0; i < std::size(kSizes); ++i)
      EXPECT_EQ(ReadBack(store, static_cast<int>(i) + 1),
                i < whole ? Pattern(kSizes[i], static_cast<unsigned>(i + 1)) : "<none>")
          << "record " << i + 1;
    for (unsigned n = 0; n < 3; ++n) EXPECT_EQ(ReadBack(store, ids[n]), Pattern(700, 10 + n)) << "record " << ids[n];
  }

  StoreFolder Store;
};

TEST_F(CutDataFile, RecordsCutAwayNeverShareTheirClustersWithNewOnes) {
  struct Case {
    const char* where;
    size_t length;
    size_t whole;  // records 1 .. whole are still whole
  };
  const Case cases[] = {
      {"on the border of a record's last cluster", 3192, 3},
      {"inside a middle cluster of a record", 2660 + 100, 3},
      {"inside the last record's data", 3724 + 20 + 40, 4},
      {"behind the last record's data, inside its cluster", 3724 + 20 + 85 + 10, 5},
      {"inside the first record's header", 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    std::filesystem::remove_all(Store.Host());
    std::filesystem::create_directories(Store.Host());
    Fill();
    Cut(c.length);
    {
      XFSWrapper store(Store.Win(), 1, 0, 512, 0);
      ExpectAddsKeepRecordsApart(store, c.whole);
    }
    // What the mount put right stays right: nothing more is dropped.
    XFSWrapper store(Store.Win(), 1, 0, 512, 0);
    EXPECT_EQ(ReadBack(store, c.whole == 0 ? 6 : static_cast<int>(c.whole)),
              c.whole == 0 ? Pattern(700, 10) : Pattern(kSizes[c.whole - 1], static_cast<unsigned>(c.whole)));
    EXPECT_EQ(store.NewRecordID(), 9);
  }
}

// A record whose last cluster was cut behind its data keeps that cluster
// whole: the next cluster goes behind it, and the mount writes nothing.
TEST_F(CutDataFile, ANewClusterGoesBehindTheCutClusterOfAWholeRecord) {
  Fill();
  Cut(3724 + 20 + 85);
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  EXPECT_EQ(Store.File("fs").size(), 3724u + 20 + 85);
  Add(store, "x");
  EXPECT_EQ(store.IDBase.GetRecord(6, false), 4256);
  EXPECT_EQ(Store.File("fs").size(), 4256u + 532);
  EXPECT_EQ(ReadBack(store, 5), Pattern(85, 5));
  EXPECT_EQ(ReadBack(store, 6), "x");
}

// The index entries of the records cut away are freed, and their ids are
// not offered again.
TEST_F(CutDataFile, TheEntriesOfRecordsCutAwayAreFreedWithoutOfferingTheirIds) {
  Fill();
  Cut(2660 + 100);
  const std::string index = Store.File("xidbata");
  { XFSWrapper store(Store.Win(), 1, 0, 512, 0); }
  EXPECT_EQ(Store.File("xidbata"), index.substr(0, 48) + Words({-1, 4, -1, 0, -1, 5, -1, 0}));
  EXPECT_EQ(Store.File("xidrbata"), Words({0}));
  EXPECT_EQ(Store.File("fs").size(), 2760u);
}

// A store whose files agree is left as it is by the mount, byte for byte.
TEST_F(CutDataFile, AWholeStoreIsLeftAsItIs) {
  Fill();
  {
    XFSWrapper store(Store.Win(), 1, 0, 512, 0);
    ASSERT_TRUE(store.OpenRecord(2));
    store.DeleteRecord();
  }
  const char* const names[] = {"fs", "fsinf0", "xidbata", "xidrbata", "xtdata"};
  std::vector<std::string> before;
  for (const char* name : names) before.push_back(Store.File(name));
  { XFSWrapper store(Store.Win(), 1, 0, 512, 0); }
  for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(Store.File(names[i]), before[i]) << names[i];
}

// fs cut while the store is mounted: the next record created finds it
// shorter than the store left it, and what the mount does is done first.
TEST_F(CutDataFile, ACutWhileMountedIsFoundByTheNextCreate) {
  Fill();
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  EXPECT_EQ(ReadBack(store, 5), Pattern(85, 5));
  Cut(3192);
  ExpectAddsKeepRecordsApart(store, 3);
}

// Free stack entries that an allocation cannot give out without joining two
// records, or failing, are dropped at the mount; the sound ones stay in
// their order.
TEST_F(CutDataFile, FreeClustersThatRecordsHoldAreNeverGivenOut) {
  Fill();
  {
    XFSWrapper store(Store.Win(), 1, 0, 512, 0);
    ASSERT_TRUE(store.OpenRecord(3));
    store.DeleteRecord();
  }
  ASSERT_EQ(Store.File("fsinf0"), Words({4, 1596}));
  // Bottom to top: the free cluster, record 2's start cluster, the free
  // cluster again, record 4's second cluster, one beyond fs.
  Store.Put("fsinf0", Words({20, 1596, 532, 1596, 2660, 9000}));
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  EXPECT_EQ(Store.File("fsinf0"), Words({4, 1596, 532, 1596, 2660, 9000}));
  std::vector<int> ids;
  for (unsigned n = 0; n < 3; ++n) ids.push_back(Add(store, Pattern(85, 20 + n)));
  EXPECT_EQ(store.IDBase.GetRecord(static_cast<uint32_t>(ids[0]), false), 1596);
  EXPECT_EQ(SharedClusters(Store.Host()), std::vector<std::string>{});
  for (int id : {1, 2, 4, 5})
    EXPECT_EQ(ReadBack(store, id), Pattern(kSizes[id - 1], static_cast<unsigned>(id))) << "record " << id;
  for (unsigned n = 0; n < 3; ++n) EXPECT_EQ(ReadBack(store, ids[n]), Pattern(85, 20 + n));
}

// Two index entries on one chain: the older record keeps it, the other is
// taken out of use instead of showing the same record twice.
TEST_F(CutDataFile, OfTwoEntriesOnOneChainTheOlderOneStays) {
  Fill();
  std::string index = Store.File("xidbata");
  index.replace(4 * 16, 4, Le32(1596));
  Store.Put("xidbata", index);
  XFSWrapper store(Store.Win(), 1, 0, 512, 0);
  EXPECT_EQ(ReadBack(store, 3), Pattern(85, 3));
  EXPECT_EQ(ReadBack(store, 5), "<none>");
  EXPECT_EQ(store.NewRecordID(), 6);
}

}  // namespace
