/*
 * Tests that XIDBase, the id table, and XBinaryTree, the name tree, keep their files in the
 * history folder of a test machine. Each test gets an empty folder from the fixture and compares
 * files byte for byte with strings built by Le32 and Words from little-endian 32-bit words.
 * Failures are checked by the integer each call throws. The tree is only read and marked, so its
 * nodes come from hand-built bytes.
 */
#include "XFileSystem/XBinaryTree.h"
#include "XFileSystem/XIDBase.h"

#include "StoreTesting.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora::test;

class RecordIndex : public ::testing::Test {
 protected:
  StoreFolder Store;
};

TEST_F(RecordIndex, AFreshIndexIsEmpty) {
  XIDBase ids(Store.Win());
  XBinaryTree tree(Store.Win());
  // A new index writes only a zero count word to xidrbata and leaves the entry and tree files
  // empty.
  EXPECT_EQ(Store.File("xidbata"), "");
  EXPECT_EQ(Store.File("xidrbata"), Le32(0));
  EXPECT_EQ(Store.File("xtdata"), "");
  EXPECT_EQ(ids.LastID(), -1);
  EXPECT_EQ(ids.RecordCount(), 0);
  EXPECT_EQ(ids.NextFreeID(), 1);
  EXPECT_EQ(ids.GetRecord(1, false), -1);
  EXPECT_EQ(tree.Find("a", true), -1);
  EXPECT_EQ(tree.Find("", false), -1);
  EXPECT_FALSE(tree.Remove("a"));
  EXPECT_FALSE(tree.RemoveAt(0));
}

TEST_F(RecordIndex, SetFreeAndReuseAnId) {
  XIDBase ids(Store.Win());
  EXPECT_TRUE(ids.SetRecord(1, 0, -1));
  EXPECT_EQ(Store.File("xidbata"), Words({0, 1, -1, 1}));
  EXPECT_EQ(ids.NextFreeID(), 2);
  // With only id 1 stored, id 3 throws 3002 and id 0 throws 3003.
  EXPECT_EQ(ThrownCode([&] { ids.SetRecord(3, 0, -1); }), 3002);
  EXPECT_EQ(ThrownCode([&] { ids.SetRecord(0, 0, -1); }), 3003);

  EXPECT_TRUE(ids.FreeID(1));
  // Freeing sets the entry's first word to -1 and its last to 0, and pushes id 1 after a count of
  // 1 onto xidrbata.
  EXPECT_EQ(Store.File("xidbata"), Words({-1, 1, -1, 0}));
  EXPECT_EQ(Store.File("xidrbata"), Words({1, 1}));
  EXPECT_EQ(ids.GetRecord(1, false), -1);
  EXPECT_EQ(ids.NextFreeID(), 1);

  // Taking a freed id returns false. The pop only lowers the count to 0, so the old id word stays
  // behind it.
  EXPECT_FALSE(ids.SetRecord(1, 532, -1));
  EXPECT_EQ(Store.File("xidbata"), Words({532, 1, -1, 1}));
  EXPECT_EQ(Store.File("xidrbata"), Words({0, 1}));
  EXPECT_EQ(ids.GetRecord(1, false), 532);
  EXPECT_EQ(ids.GetRecord(1, true), -1);
}

TEST_F(RecordIndex, IdsOutsideTheTable) {
  XIDBase ids(Store.Win());
  ids.SetRecord(1, 0, -1);
  ids.SetRecord(2, 532, -1);
  // Id 0, ids past the table and the largest uint32 all miss without touching the free stack.
  for (uint32_t id : {0u, 3u, 1000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(ids.GetRecord(id, false), -1) << id;
    EXPECT_FALSE(ids.FreeID(id)) << id;
  }
  EXPECT_EQ(Store.File("xidrbata"), Le32(0));
}

TEST_F(RecordIndex, DamagedIndexFilesFailWithTheirCode) {
  struct Case {
    const char* what;
    const char* file;
    std::string bytes;
  };
  const Case cases[] = {
      {"xidbata not a multiple of 16", "xidbata", Words({0, 1, -1})},
      {"free count beyond its file", "xidrbata", Words({5, 1})},
      {"negative free count", "xidrbata", Words({-1})},
      {"free stack without its count word", "xidrbata", std::string(3, '\0')},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty folder. A throwaway XIDBase lays down valid files, then one
    // file is overwritten with damaged bytes that the next constructor must reject.
    std::filesystem::remove_all(Store.Host());
    std::filesystem::create_directories(Store.Host());
    { XIDBase fresh(Store.Win()); }
    Store.Put(c.file, c.bytes);
    EXPECT_EQ(ThrownCode([&] { XIDBase ids(Store.Win()); }), 3001) << c.what;
  }
}

TEST_F(RecordIndex, MissingFolderFails) {
  std::filesystem::remove_all(Store.Host());
  EXPECT_EQ(ThrownCode([&] { XIDBase ids(Store.Win()); }), 3001);
  EXPECT_EQ(ThrownCode([&] { XBinaryTree tree(Store.Win()); }), 3000);
}

// The tree is never written by the store, so its nodes come from a fixture:
// root "m" with "c" on the left and "t" on the right.
TEST_F(RecordIndex, NameTreeFindsAndRemoves) {
  // Each node is 25 bytes: a name length, a one-byte name, then five words. The root's first two
  // words, 25 and 50, are the byte offsets of "c" and "t". Find returns the third word with false
  // and the fourth with true.
  const std::string root = Le32(1) + "m" + Words({25, 50, 100, 1, 1});
  const std::string left = Le32(1) + "c" + Words({0, 0, 200, 2, 1});
  const std::string right = Le32(1) + "t" + Words({0, 0, 300, 3, 1});
  Store.Put("xtdata", root + left + right);
  XBinaryTree tree(Store.Win());
  EXPECT_EQ(tree.Find("m", false), 100);
  EXPECT_EQ(tree.Find("c", true), 2);
  EXPECT_EQ(tree.Find("t", false), 300);
  EXPECT_EQ(tree.Find("a", false), -1);
  EXPECT_EQ(tree.Find("z", false), -1);
  EXPECT_TRUE(tree.Remove("c"));
  EXPECT_EQ(tree.Find("c", true), -1);
  // The node stays linked, so a second Remove still finds it and returns true.
  EXPECT_TRUE(tree.Remove("c"));
  EXPECT_TRUE(tree.RemoveAt(50));
  EXPECT_FALSE(tree.RemoveAt(1000));
  // Removing clears a node's last three words to -1, -1, 0, while the root's child offsets stay as
  // they were.
  EXPECT_EQ(Store.File("xtdata"),
            root + Le32(1) + "c" + Words({0, 0, -1, -1, 0}) + Le32(1) + "t" + Words({0, 0, -1, -1, 0}));
}

TEST_F(RecordIndex, DamagedNameTreeEndsTheSearch) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"right child pointing at itself", Le32(1) + "m" + Words({0, 25, 1, 1, 1}) + Le32(1) + "z" + Words({0, 25, 2, 2, 1})},
      {"giant name length", Le32(0x7FFFFFF0) + "m" + Words({0, 0, 1, 1, 1})},
      {"negative name length", Le32(-5) + "m" + Words({0, 0, 1, 1, 1})},
      {"child beyond the file", Le32(1) + "m" + Words({0, 9000, 1, 1, 1})},
  };
  // Each case holds a cycle, an impossible name length or a child past the end of the file. The
  // search for "zz" must stop with -1 instead of looping or reading out of bounds.
  for (const Case& c : cases) {
    Store.Put("xtdata", c.bytes);
    XBinaryTree tree(Store.Win());
    EXPECT_EQ(tree.Find("zz", true), -1) << c.what;
  }
}

}  // namespace
