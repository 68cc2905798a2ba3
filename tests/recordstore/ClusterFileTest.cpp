/*
 * Tests a cluster store kept in a folder: fsclsize holds the base cluster size and the number of
 * levels, fs holds data clusters, each behind a 20-byte header, and each size class has an fsinf
 * free stack. A file is a chain of clusters begun with NewFile or reached with OpenFile; Write and
 * Read act on that one open file until CloseFile, and FreeFile returns its chain to a free stack.
 * Damaged or inconsistent stores make calls throw an int code and append a located message to
 * LastErrorText, which the tests search. Several cases overwrite store files after a fresh mount
 * and remount with -1 to take the stored geometry.
 */
#include "XFileSystem/XFileSystem.h"

#include "ErrorLog/ErrorLog.h"
#include "StoreTesting.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace velmora::test;

class ClusterFile : public ::testing::Test {
 protected:
  StoreFolder Store;
};

TEST_F(ClusterFile, MountCreatesTheStoreFiles) {
  // A new store writes fsclsize as a four-byte base size and one byte of levels, an empty fs, and
  // one free stack per class, fsinf0 to fsinf2 for 2 levels, each holding only a top word of 0.
  XFileSystem fs(Store.Win(), 1, 0, 512, 2);
  EXPECT_EQ(Store.File("fsclsize"), Le32(512) + std::string(1, '\x02'));
  EXPECT_EQ(Store.File("fs"), "");
  for (const char* name : {"fsinf0", "fsinf1", "fsinf2"}) EXPECT_EQ(Store.File(name), Le32(0)) << name;
  EXPECT_FALSE(std::filesystem::exists(Store.Host() / "fsinf3"));
}

TEST_F(ClusterFile, StoredGeometryWinsOverTheArguments) {
  { XFileSystem fs(Store.Win(), 1, 0, 512, 0); }
  // Once fsclsize exists the geometry arguments are ignored; -1 asks for the stored base size
  // outright.
  XFileSystem again(Store.Win(), 1, 0, 64, 3);
  EXPECT_EQ(again.BaseClusterSize, 512);
  EXPECT_EQ(again.Levels, 0);
  XFileSystem taken(Store.Win(), 1, 0, -1, 7);
  EXPECT_EQ(taken.BaseClusterSize, 512);
  EXPECT_EQ(taken.Levels, 0);
}

TEST_F(ClusterFile, MountFailures) {
  struct Case {
    const char* what;
    std::string geometry;  // fsclsize content; "-" for none
    int clusterSize;
    uint8_t levels;
    const char* text;
    unsigned line;
  };
  const std::string notMounted = "Файловая система не может быть смонтирована";
  const std::string damaged = "Файловая система повреждена";
  // "-" leaves fsclsize absent. It must be exactly five bytes with a positive base; 512 with 0x17
  // levels overflows, as 512 times 2 to the 23rd is 2 to the 32nd, and a new store of 0x40000000
  // with one level would need clusters of 2 to the 31st.
  const Case cases[] = {
      {"no fsclsize, geometry asked from it", "-", -1, 0, notMounted.c_str(), 380},
      {"fsclsize of 4 bytes", Le32(512), 512, 0, damaged.c_str(), 392},
      {"fsclsize of 6 bytes", Le32(512) + std::string(2, '\0'), 512, 0, damaged.c_str(), 392},
      {"short fsclsize, geometry asked from it", Le32(512), -1, 0, damaged.c_str(), 392},
      {"stored base size 0", Le32(0) + std::string(1, '\0'), 512, 0, damaged.c_str(), 392},
      {"stored base size negative", Le32(-512) + std::string(1, '\0'), -1, 0, damaged.c_str(), 392},
      {"stored levels overflow", Le32(512) + std::string(1, '\x17'), 512, 0, damaged.c_str(), 392},
      {"stored levels 255", Le32(1) + std::string(1, '\xFF'), -1, 0, damaged.c_str(), 392},
      {"new store with base 0", "-", 0, 0, notMounted.c_str(), 405},
      {"new store too large", "-", 0x40000000, 1, notMounted.c_str(), 405},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(Store.Host());
    std::filesystem::create_directories(Store.Host());
    if (c.geometry != "-") Store.Put("fsclsize", c.geometry);
    // Cleared so the text searched below can only come from this mount.
    LastErrorText.clear();
    EXPECT_EQ(ThrownCode([&] { XFileSystem fs(Store.Win(), 1, 0, c.clusterSize, c.levels); }), 16)
        << c.what;
    EXPECT_NE(LastErrorText.find(std::string("secondary\\XFileSystem\\XFileSystem line ") +
                                 std::to_string(c.line) + ": " + c.text + "\n"),
              std::string::npos)
        << c.what << ": " << LastErrorText;
    // A failed mount must not leave a new fsclsize behind.
    if (c.geometry == "-") {
      EXPECT_FALSE(std::filesystem::exists(Store.Host() / "fsclsize")) << c.what;
    }
  }
}

TEST_F(ClusterFile, MountWithoutTheFolderFails) {
  std::filesystem::remove_all(Store.Host());
  // Without the folder nothing can be created, and the failure is reported at the same place as a
  // new store with a bad geometry.
  EXPECT_EQ(ThrownCode([&] { XFileSystem fs(Store.Win(), 1, 0, 512, 0); }), 16);
  EXPECT_NE(LastErrorText.find("line 405: "), std::string::npos);
}

TEST_F(ClusterFile, NewFilesTakeWholeClustersAtTheEnd) {
  XFileSystem fs(Store.Win(), 1, 0, 512, 0);
  // Each cluster is a 20-byte header plus 512 data bytes, so the second file starts at 532.
  EXPECT_EQ(fs.NewFile(0), 0);
  EXPECT_EQ(Store.File("fs").size(), 532u);
  EXPECT_EQ(fs.NewFile(0), 532);
  EXPECT_EQ(Store.File("fs").size(), 1064u);
}

TEST_F(ClusterFile, AFullClusterThenOneByteChainsASecondCluster) {
  XFileSystem fs(Store.Win(), 1, 0, 512, 0);
  const std::string data = Pattern(513, 1);
  fs.NewFile(0);
  fs.Write(data.data(), 512);
  // Filling the cluster exactly does not chain a new one yet; Position shows -2, as it also does
  // after a read reaches the end.
  EXPECT_EQ(fs.Position, -2);
  // Header fields are Used, size class, previous link, next link and length, as the damaged-store
  // cases below name them.
  EXPECT_EQ(Store.File("fs").substr(0, 20), Header(512, 0, -1, -1, 512));
  fs.Write(data.data() + 512, 1);
  const std::string bytes = Store.File("fs");
  ASSERT_EQ(bytes.size(), 1064u);
  // The second cluster is appended at 532, and the start header now links to it and holds the
  // total length 513.
  EXPECT_EQ(bytes.substr(0, 20), Header(512, 0, -1, 532, 513));
  EXPECT_EQ(bytes.substr(532, 20), Header(1, 0, 0, -1, 0));  // Length: a copy nothing reads
  EXPECT_EQ(bytes.substr(20, 512), data.substr(0, 512));
  // The second cluster's data begins after its header, at 532 + 20 = 552.
  EXPECT_EQ(bytes[552], data[512]);
}

TEST_F(ClusterFile, PieceByPieceEqualsOneWrite) {
  const std::string data = Pattern(1300, 2);
  std::string whole, pieces;
  {
    XFileSystem fs(Store.Win(), 1, 0, 512, 0);
    fs.NewFile(0);
    fs.Write(data.data(), static_cast<uint32_t>(data.size()));
    whole = Store.File("fs");
  }
  std::filesystem::remove_all(Store.Host());
  std::filesystem::create_directories(Store.Host());
  {
    XFileSystem fs(Store.Win(), 1, 0, 512, 0);
    fs.NewFile(0);
    // The pieces add up to 1300 and end exactly on the 512 and 1024 cluster borders after 343 and
    // 511, so chaining is met both on and off a border.
    const uint32_t sizes[] = {4, 4, 1, 24, 36, 100, 343, 1, 511, 276};
    size_t at = 0;
    for (uint32_t n : sizes) {
      fs.Write(data.data() + at, n);
      at += n;
    }
    ASSERT_EQ(at, data.size());
    pieces = Store.File("fs");
  }
  EXPECT_EQ(pieces, whole);
}

TEST_F(ClusterFile, ReadsBackAcrossClusterBordersInAnyPieces) {
  // 64-byte clusters make 300 bytes a chain of five, the last holding 44.
  XFileSystem fs(Store.Win(), 1, 0, 64, 0);
  const std::string data = Pattern(300, 3);
  const int32_t start = fs.NewFile(0);
  fs.Write(data.data(), 300);
  fs.CloseFile();
  // Pieces smaller than, equal to and just over a cluster, and the whole file at once.
  for (uint32_t piece : {1u, 7u, 64u, 65u, 300u}) {
    fs.OpenFile(start);
    std::string back;
    char buffer[300];
    for (uint32_t n; (n = fs.Read(buffer, piece)) != 0;) back.append(buffer, n);
    EXPECT_EQ(back, data) << piece;
    EXPECT_EQ(fs.Position, -2);
    EXPECT_EQ(fs.Read(buffer, 1), 0u);
    fs.CloseFile();
  }
}

TEST_F(ClusterFile, AReadPastTheEndDeliversOnlyWhatRemains) {
  XFileSystem fs(Store.Win(), 1, 0, 512, 0);
  const int32_t start = fs.NewFile(0);
  fs.Write("abcdefghij", 10);
  fs.CloseFile();
  fs.OpenFile(start);
  char buffer[32];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(fs.Read(buffer, 4), 4u);
  // Only 6 of the 10 bytes remain, and the buffer past them keeps its '#' fill.
  EXPECT_EQ(fs.Read(buffer + 4, 20), 6u);
  EXPECT_EQ(std::string(buffer, 10), "abcdefghij");
  EXPECT_EQ(std::string(buffer + 10, 22), std::string(22, '#'));
  EXPECT_EQ(fs.Position, -2);
}

TEST_F(ClusterFile, OverwritingInsideAFileKeepsItsLength) {
  XFileSystem fs(Store.Win(), 1, 0, 16, 0);
  std::string data = Pattern(40, 4);
  const int32_t start = fs.NewFile(0);
  fs.Write(data.data(), 40);
  fs.CloseFile();
  fs.OpenFile(start);
  // Two writes replace the first four bytes of an existing 40-byte file; reading 64 still yields
  // 40, so the length is not cut back to the write position.
  fs.Write("XYZ", 3);
  fs.Write("Q", 1);
  fs.CloseFile();
  data.replace(0, 4, "XYZQ");
  fs.OpenFile(start);
  char buffer[64];
  ASSERT_EQ(fs.Read(buffer, 64), 40u);
  EXPECT_EQ(std::string(buffer, 40), data);
}

TEST_F(ClusterFile, SizeClassFor) {
  XFileSystem fs(Store.Win(), 1, 0, 512, 2);
  // Class n holds base << n bytes: 0 to 512 go to class 0, 513 to 1024 to class 1, and anything
  // larger is capped at the top class 2, whose clusters are 512 << 2 = 2048.
  const std::pair<uint32_t, uint8_t> cases[] = {{0, 0}, {512, 0}, {513, 1}, {1024, 1}, {1025, 2}, {100000, 2}};
  for (auto [size, expected] : cases) EXPECT_EQ(fs.SizeClassFor(size), expected) << size;
  EXPECT_EQ(fs.ClusterSize(2), 2048u);
}

TEST_F(ClusterFile, FreeClusterStack) {
  XFileSystem fs(Store.Win(), 1, 0, 512, 0);
  // An empty stack pops -1 and keeps its top word at 0.
  EXPECT_EQ(fs.PopFreeCluster(0), -1);
  EXPECT_EQ(Store.File("fsinf0"), Le32(0));
  fs.PushFreeCluster(100, 0);
  fs.PushFreeCluster(200, 0);
  EXPECT_EQ(fs.PopFreeCluster(0), 200);
  // The first word is the offset of the top entry: two pushes raise it to 8, the pop lowers it to
  // 4 and leaves 200 in the file.
  EXPECT_EQ(Store.File("fsinf0"), Words({4, 100, 200}));
}

TEST_F(ClusterFile, AFreedChainIsReclaimedOneClusterPerAllocation) {
  XFileSystem fs(Store.Win(), 1, 0, 16, 0);
  const std::string data = Pattern(40, 5);
  const int32_t start = fs.NewFile(0);
  fs.Write(data.data(), 40);  // clusters 0, 36, 72
  fs.FreeFile();
  fs.CloseFile();
  // Reuse hands back the freed chain's start, and its successor takes its place on the stack; only
  // after all three are reused does a new cluster go to the end, at 3 × 36 = 108.
  EXPECT_EQ(fs.NewFile(0), 0);
  EXPECT_EQ(Store.File("fsinf0"), Words({4, 36}));
  EXPECT_EQ(fs.NewFile(0), 36);
  EXPECT_EQ(Store.File("fsinf0"), Words({4, 72}));
  EXPECT_EQ(fs.NewFile(0), 72);
  EXPECT_EQ(fs.NewFile(0), 108);
  EXPECT_EQ(start, 0);
}

// Stores whose files contradict themselves end in the store's own failure.
TEST_F(ClusterFile, DamagedFilesEndInTheStoresFailure) {
  struct Case {
    const char* what;
    std::function<void(const StoreFolder&)> damage;
    int code;
    unsigned line;
  };
  // Each fs uses 16-byte clusters, so a second cluster starts at 36 = 20 + 16; a header alone
  // leaves no data area, a length of 30 asks for more than one cluster holds, and 3 + 14 falls
  // short of 30.
  const Case cases[] = {
      {"start cluster Used beyond the cluster",
       [](const StoreFolder& s) { s.Put("fs", Header(600, 0, -1, -1, 10) + std::string(16, 'x')); }, 18, 195},
      {"start cluster of an unknown class",
       [](const StoreFolder& s) { s.Put("fs", Header(4, 9, -1, -1, 4) + std::string(16, 'x')); }, 19, 197},
      {"start cluster with a previous link",
       [](const StoreFolder& s) { s.Put("fs", Header(4, 0, 36, -1, 4) + std::string(16, 'x')); }, 20, 198},
      {"start cluster with a negative length",
       [](const StoreFolder& s) { s.Put("fs", Header(4, 0, -1, -1, -7) + std::string(16, 'x')); }, 20, 198},
      {"start cluster missing",
       [](const StoreFolder& s) { s.Put("fs", ""); }, 17, 193},
      {"data area cut off",
       [](const StoreFolder& s) { s.Put("fs", Header(4, 0, -1, -1, 4)); }, 17, 250},
      {"next link outside the data file",
       [](const StoreFolder& s) { s.Put("fs", Header(16, 0, -1, 5000, 30) + std::string(16, 'x')); }, 17, 193},
      {"next link to itself",
       [](const StoreFolder& s) { s.Put("fs", Header(16, 0, -1, 0, 30) + std::string(16, 'x')); }, 20, 237},
      {"length beyond the chain",
       [](const StoreFolder& s) { s.Put("fs", Header(16, 0, -1, -1, 30) + std::string(16, 'x')); }, 20, 240},
      {"next cluster Used beyond the cluster",
       [](const StoreFolder& s) {
         s.Put("fs", Header(16, 0, -1, 36, 30) + std::string(16, 'x') + Header(99, 0, 0, -1, 0) +
                         std::string(16, 'y'));
       }, 18, 239},
      {"middle cluster holding less than the length says",
       [](const StoreFolder& s) {
         s.Put("fs", Header(3, 0, -1, 36, 30) + std::string(16, 'x') + Header(14, 0, 0, -1, 0) +
                         std::string(16, 'y'));
       }, 20, 240},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(Store.Host());
    std::filesystem::create_directories(Store.Host());
    { XFileSystem fresh(Store.Win(), 1, 0, 16, 0); }
    c.damage(Store);
    XFileSystem fs(Store.Win(), 1, 0, -1, 0);
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    LastErrorText.clear();
    // Reads in 7-byte pieces until the damage is met; an undamaged read would end at the file's
    // end and fail the expectation.
    EXPECT_EQ(ThrownCode([&] {
                fs.OpenFile(0);
                while (fs.Read(buffer, 7) != 0) {}
              }),
              c.code)
        << c.what;
    EXPECT_NE(LastErrorText.find(" line " + std::to_string(c.line) + ": "), std::string::npos)
        << c.what << ": " << LastErrorText;
  }
}

// A read that ends on a cluster border of a chain shorter than its length
// must not hand out the same cluster again as the next one.
TEST_F(ClusterFile, ALengthBeyondTheChainFailsAtTheClusterBorder) {
  { XFileSystem fresh(Store.Win(), 1, 0, 16, 0); }
  // Length 30 claims more than the single 16-byte cluster, which has no next link.
  Store.Put("fs", Header(16, 0, -1, -1, 30) + Pattern(16, 6));
  XFileSystem fs(Store.Win(), 1, 0, -1, 0);
  fs.OpenFile(0);
  char buffer[16];
  LastErrorText.clear();
  EXPECT_EQ(ThrownCode([&] { fs.Read(buffer, 16); }), 20);
  EXPECT_NE(LastErrorText.find(" line 240: "), std::string::npos) << LastErrorText;
}

TEST_F(ClusterFile, DamagedFreeStacksEndInTheStoresFailure) {
  struct Case {
    const char* what;
    std::string stack;
    int code;
    unsigned line;
  };
  // The top must be the offset of an entry inside the stack file, so 400, -4 and 6 fail, as does a
  // file too short for its top word; each entry must be a cluster inside fs.
  const Case cases[] = {
      {"top beyond the file", Words({400}), 21, 156},
      {"negative top", Words({-4}), 21, 156},
      {"top not on an entry", Words({6, 0, 0}), 21, 156},
      {"stack file shorter than its top word", std::string(2, '\0'), 21, 156},
      {"entry outside the data file", Words({4, 9000}), 17, 54},
      {"negative entry", Words({4, -36}), 17, 54},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(Store.Host());
    std::filesystem::create_directories(Store.Host());
    { XFileSystem fresh(Store.Win(), 1, 0, 16, 0); }
    Store.Put("fsinf0", c.stack);
    XFileSystem fs(Store.Win(), 1, 0, -1, 0);
    LastErrorText.clear();
    // NewFile takes from the free stack first, which is where the damage is met.
    EXPECT_EQ(ThrownCode([&] { fs.NewFile(0); }), c.code) << c.what;
    EXPECT_NE(LastErrorText.find(" line " + std::to_string(c.line) + ": "), std::string::npos)
        << c.what << ": " << LastErrorText;
  }
}

TEST_F(ClusterFile, UsingNoOpenFileFails) {
  XFileSystem fs(Store.Win(), 1, 0, 512, 0);
  char buffer[4];
  // No NewFile or OpenFile came first, so each call on the open file throws.
  EXPECT_EQ(ThrownCode([&] { fs.Write("abc", 3); }), 19);
  EXPECT_EQ(ThrownCode([&] { fs.Read(buffer, 3); }), 19);
  EXPECT_EQ(ThrownCode([&] { fs.FreeFile(); }), 21);
  EXPECT_EQ(ThrownCode([&] { fs.WriteData("abc", 3); }), 19);
}

TEST_F(ClusterFile, WriteDataRefusesMoreThanAClusterHolds) {
  XFileSystem fs(Store.Win(), 1, 0, 16, 0);
  fs.NewFile(0);
  const std::string data(17, 'x');
  // WriteData takes at most one cluster's data, so 17 bytes against 16 throws.
  EXPECT_EQ(ThrownCode([&] { fs.WriteData(data.data(), 17); }), 18);
  EXPECT_NE(LastErrorText.find("line 287: Размер кластера превышен"), std::string::npos);
}

// A write that does not reach the file is reported, not taken for done.
TEST_F(ClusterFile, AWriteBeyondTheFileSizeLimitFails) {
  { XFileSystem fresh(Store.Win(), 1, 0, 512, 0); }
  // A child process keeps the file size limit away from the test process.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Ignoring SIGXFSZ turns a write past the limit into a failed write instead of a killed
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    // 1000 bytes is too little: 600 bytes need two 532-byte clusters, 1064 bytes of fs.
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    int result = 1;
    try {
      XFileSystem fs(Store.Win(), 1, 0, -1, 0);
      fs.NewFile(0);
      const std::string data(600, 'x');
      fs.Write(data.data(), 600);
    } catch (int code) {
      const bool text = LastErrorText.find("line 500: Ошибка записи в файловую систему\n") != std::string::npos;
      // Exit 0 only for the store's own failure 22 with its expected text.
      result = code == 22 && text ? 0 : 2;
    }
    // _exit skips the exit handlers of the forked copy of the test program.
    _exit(result);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no failure, 2: another failure";
}

}  // namespace
