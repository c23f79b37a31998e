// dovuvez.conf against the python3 struct model of the record: the default image, the
// migration of every older version, the read rules and the write through conftmp.
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "StoreFixture.h"

namespace {

using storetest::runModel;

class ConfigRecordTest : public storetest::StoreFixture {
 protected:
  // Lets the Python model read the same input and returns the image it writes. The input is a real
  // path, or the word "missing" for no file. The board's line gain is passed along because the
  // factory values depend on it.
  std::string modelRead(const std::string& input) {
    const std::string out = root.real("/tmp/model.bin");
    int status = -1;
    runModel({"read", input, out, lineGain()}, &status);
    EXPECT_EQ(0, status);
    return root.readFile("/tmp/model.bin");
  }
  std::string recordBytes() {
    return std::string(reinterpret_cast<const char*>(store->record().data()), ConfigRecord::kSize);
  }
  void makeFixture(uint32_t version, const std::string& fields) {
    int status = -1;
    std::vector<std::string> args = {"make", root.real("/flash/conf/dovuvez.conf"),
                                     std::to_string(version)};
    // fields: "NAME=value" pairs apart by spaces, one argument each.
    std::istringstream pairs(fields);
    for (std::string pair; pairs >> pair;) args.push_back(pair);
    runModel(args, &status);
    ASSERT_EQ(0, status);
  }
  // Gives the offset of the first differing byte, so that a failure names the place in the record;
  // npos means equal. If one text is the start of the other, the shorter length is returned: "ab"
  // and "abc" give 2.
  static size_t firstDifference(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      if (a[i] != b[i]) return i;
    }
    return a.size() == b.size() ? std::string::npos : std::min(a.size(), b.size());
  }
};

// Every field that a migration row touches holds a value no row would set.
const char* const kChangedFields =
    "MCASTTTL=7 WIFIPROTO=3 WIFIESSID=studio WIFIKEY=secretkey GPIOSRC1=gpa GPIOSRC2=gpb "
    "TLXMT=-5 TLRCV=6 LAYER2PT=33 CONTRAST=4 WIZARD=9 VISIBILITY=2 TLSRCNAME=src BADTHRESH=77 "
    "DEFSTATUS=3 HTTPPORT=8080 RECIRTP1=1 RECIRTP2=1 RECIRTP3=1 AESMODE=2 LINEINGAINL=5 "
    "LINEINGAINR=6 V89=0 V90=1 SCREENTIMO=0 TLDSTNAME=dst sENCMODE=10 TXMODE=1 AUTOBACKF=1 "
    "SIPDOMAIN=example.org";

TEST_F(ConfigRecordTest, MissingFileGivesTheModelsDefaultImageWithoutRecordNotice) {
  const std::string notices = store->readConfig();
  EXPECT_EQ(recordBytes(), modelRead("missing"));
  EXPECT_TRUE(logged("Cannot open /flash/conf/dovuvez.conf - create default settings."));
  // No interfaces file either: only the network notice.
  EXPECT_EQ(notices, "Can't read network config\n(-1), defaults created.");
}

TEST_F(ConfigRecordTest, EveryVersionReadsAsTheModelSays) {
  struct Case {
    uint32_t version;
    const char* fields;
  };
  std::vector<Case> cases;
  // The loop goes past the current version 37, and the row after it puts 99, 100 and 101 around
  // the limit, so newer versions are compared with the model as well as older ones.
  for (uint32_t v = 0; v <= 40; ++v) cases.push_back({v, kChangedFields});
  for (uint32_t v : {99u, 100u, 101u, 5000u}) cases.push_back({v, kChangedFields});
  // Transmit mono stays for an encoder mode outside 9..11, visibility 1 stays 1.
  for (uint32_t v : {17u, 35u}) cases.push_back({v, "sENCMODE=8 TXMODE=1 VISIBILITY=1"});
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version) + " " + c.fields);
    makeFixture(c.version, c.fields);
    const std::string input = root.real("/flash/conf/dovuvez.conf");
    // The model reads the file before the store does, because readConfig may replace it: a short
    // record is rewritten whole.
    const std::string expected = modelRead(input);
    makeStore();
    const std::string notices = store->readConfig();
    const std::string got = recordBytes();
    EXPECT_EQ(firstDifference(got, expected), std::string::npos);
    // Version 100 is the last one accepted. From 101 on the defaults are used, and the version
    // change is logged there too, for example V101 -> V37.
    const bool invalid = c.version > 100;
    EXPECT_EQ(notices.find("dovuvez.conf verson invalid,\ndefaults created.") != std::string::npos,
              invalid);
    EXPECT_EQ(logged("dovuvez.conf version invalid, defaults created."), invalid);
    EXPECT_EQ(logged("dovuvez.conf version change: V" + std::to_string(c.version) + " -> V37"),
              c.version != 37);
  }
}

TEST_F(ConfigRecordTest, MigrationRowsOnNamedExamples) {
  makeFixture(17, kChangedFields);
  store->readConfig();
  // The 7, 33, 4 and 8080 of the changed fields give way to 1, 96, 19 and 80 when the record comes
  // from V17.
  EXPECT_EQ(fieldOf("MCASTTTL"), "1");
  EXPECT_EQ(fieldOf("LAYER2PT"), "96");
  EXPECT_EQ(fieldOf("CONTRAST"), "19");
  EXPECT_EQ(fieldOf("HTTPPORT"), "80");
  EXPECT_EQ(fieldOf("version"), "37");
  makeFixture(25, kChangedFields);
  makeStore();
  store->readConfig();
  // The pair V25 and V26 pins the boundary of this row: the 2 becomes 1 when read from V25 and
  // stays 2 from V26.
  EXPECT_EQ(fieldOf("VISIBILITY"), "1");
  makeFixture(26, kChangedFields);
  makeStore();
  store->readConfig();
  EXPECT_EQ(fieldOf("VISIBILITY"), "2");
  makeFixture(35, kChangedFields);
  makeStore();
  store->readConfig();
  // The changed fields hold encoder mode 10, which lies in 9..11, so the transmit mode 1 is reset
  // to 0.
  EXPECT_EQ(fieldOf("TXMODE"), "0");
}

TEST_F(ConfigRecordTest, ShortFilesAndUnterminatedTexts) {
  struct Case {
    const char* what;
    std::string bytes;
    bool shortNotice;
  };
  std::string longName(ConfigRecord::kSize, '\0');
  longName[0] = 37;
  // Bytes 37 to 67 are 31 letters, the whole field. The name must come back as 30, the last byte
  // being given up for the NUL.
  for (int i = 37; i < 68; ++i) longName[i] = 'A';    // device name without its NUL
  // Bytes 869 to 919 are 51 letters up to the very end of the record, so a read without a bound
  // would run beyond it. The expected text has 50.
  for (int i = 869; i < 920; ++i) longName[i] = 'z';  // SIP domain, the last field
  // Three bytes hold the start of version 37 but not all four bytes of the number, so that file
  // counts as short just like the empty one. The last case has the full length and must raise no
  // such notice.
  const Case cases[] = {
      {"empty file", "", true},
      {"three bytes", std::string("\x25\0\0", 3), true},
      {"unterminated texts", longName, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    root.writeFile("/flash/conf/dovuvez.conf", c.bytes);
    makeStore();
    const std::string notices = store->readConfig();
    EXPECT_EQ(firstDifference(recordBytes(), modelRead(root.real("/flash/conf/dovuvez.conf"))),
              std::string::npos);
    EXPECT_EQ(notices.find("dovuvez.conf is short,\ndefaults created.") == 0, c.shortNotice)
        << notices;
  }
  EXPECT_EQ(fieldOf("DEVNAME"), std::string(30, 'A'));
  EXPECT_EQ(fieldOf("SIPDOMAIN"), std::string(50, 'z'));
}

TEST_F(ConfigRecordTest, VersionLengthsAsTheModelDerivesThem) {
  for (uint32_t version : {0u,  16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u, 24u, 25u, 26u,  27u,
                           28u, 29u, 30u, 31u, 32u, 33u, 34u, 35u, 36u, 37u, 38u, 100u, 101u}) {
    SCOPED_TRACE(version);
    EXPECT_EQ(std::to_string(ConfigRecord::versionLength(version)) + "\n",
              runModel({"length", std::to_string(version)}));
  }
  // A length inside a field ends the whole fields before it.
  EXPECT_EQ(ConfigRecord::wholeFieldsEnd(500), 482);
  // A length that falls on a field boundary is returned unchanged, so 503 stays 503, while 500
  // lies inside the field that starts at 482. In the same way 919 cuts the SIP domain and goes
  // back to its start at 869, and 920 is the whole record.
  EXPECT_EQ(ConfigRecord::wholeFieldsEnd(503), 503);
  EXPECT_EQ(ConfigRecord::wholeFieldsEnd(4), 4);
  EXPECT_EQ(ConfigRecord::wholeFieldsEnd(919), 869);
  EXPECT_EQ(ConfigRecord::wholeFieldsEnd(920), 920);
}

TEST_F(ConfigRecordTest, ShortRecordKeepsItsWholeFieldsAndTheFileBeside) {
  makeFixture(37, kChangedFields);
  // Taken into memory at once, because the next makeFixture writes the same file.
  const std::string full = root.readFile("/flash/conf/dovuvez.conf");
  makeFixture(30, kChangedFields);
  const std::string v30 = root.readFile("/flash/conf/dovuvez.conf");
  struct Case {
    const char* what;
    std::string bytes;
    const char* line;
  };
  const Case cases[] = {
      {"V37 cut in the UMTS account password", full.substr(0, 500),
       "dovuvez.conf is short: 500 of the 920 bytes of V37, factory values from byte 482 on"},
      {"V37 cut in the WLAN key", full.substr(0, 700),
       "dovuvez.conf is short: 700 of the 920 bytes of V37, factory values from byte 681 on"},
      {"V37 one byte short", full.substr(0, 919),
       "dovuvez.conf is short: 919 of the 920 bytes of V37, factory values from byte 869 on"},
      {"V30 cut in its HTTP port", v30.substr(0, 841),
       "dovuvez.conf is short: 841 of the 843 bytes of V30, factory values from byte 839 on"},
  };
  // Counts the copies set aside so far. The four cases expect the endings .bad, .bad1, .bad2 and
  // .bad3, so no earlier copy is overwritten.
  int kept = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A second copy for the model: readConfig replaces dovuvez.conf with the completed record, and
    // the model has to see the cut bytes.
    root.writeFile("/tmp/input.conf", c.bytes);
    root.writeFile("/flash/conf/dovuvez.conf", c.bytes);
    makeStore();
    const std::string notices = store->readConfig();
    // rfind with position 0 tests whether the notice stands at the very start, not somewhere in
    // the text.
    EXPECT_EQ(notices.rfind("dovuvez.conf is short,\ndefaults created.", 0), 0u) << notices;
    EXPECT_EQ(firstDifference(recordBytes(), modelRead(root.real("/tmp/input.conf"))),
              std::string::npos);
    // The file as it was beside, a name of its own each time; the whole record in place.
    const std::string copy =
        "/flash/conf/dovuvez.conf.bad" + (kept == 0 ? std::string() : std::to_string(kept));
    EXPECT_EQ(root.readFile(copy), c.bytes);
    EXPECT_TRUE(logged(std::string(c.line) + ", the file is kept as " + copy));
    EXPECT_EQ(root.readFile("/flash/conf/dovuvez.conf"), recordBytes());
    ++kept;
  }
  // The last case's fields before the cut are its own, the cut ones the factory's.
  EXPECT_EQ(fieldOf("DEFSTATUS"), "3");
  // The cut at 841 leaves two of the port's four bytes, 839 to 842. The field falls back to 80 as
  // a whole, so no number is put together from half of 8080.
  EXPECT_EQ(fieldOf("HTTPPORT"), "80");
  EXPECT_EQ(fieldOf("SIPDOMAIN"), "");
  // A record of its version's length is not short: V17 ends before the multicast TTL.
  makeFixture(17, "");
  root.writeFile("/flash/conf/dovuvez.conf",
                 root.readFile("/flash/conf/dovuvez.conf").substr(0, 643));
  makeStore();
  EXPECT_EQ(store->readConfig().find("is short"), std::string::npos);
  EXPECT_FALSE(logged("dovuvez.conf is short"));
  EXPECT_EQ(fieldOf("MCASTTTL"), "1");
}

TEST_F(ConfigRecordTest, Version37FileRoundTripsByteForByte) {
  makeFixture(37, kChangedFields);
  const std::string before = root.readFile("/flash/conf/dovuvez.conf");
  store->readConfig();
  EXPECT_TRUE(logged("/flash/conf/dovuvez.conf V37 read."));
  // V37 needs no migration, so writing back what was read must give the same bytes.
  ASSERT_TRUE(store->writeConfig(store->record().data(), ConfigRecord::kSize));
  EXPECT_EQ(root.readFile("/flash/conf/dovuvez.conf"), before);
  EXPECT_TRUE(logged("Updated config file /flash/conf/dovuvez.conf"));
  struct stat st;
  // The temporary file must be gone, because a successful write renames it to dovuvez.conf.
  EXPECT_NE(0, ::stat(root.real("/flash/conf/conftmp").c_str(), &st));
}

TEST_F(ConfigRecordTest, FailedWritesKeepTheOldFileAndSay) {
  makeFixture(37, "");
  const std::string before = root.readFile("/flash/conf/dovuvez.conf");
  store->readConfig();
  // A folder where the record belongs makes the rename fail; conftmp stays.
  const std::string target = root.real("/flash/conf/dovuvez.conf");
  // The real file is moved aside, not deleted, to make room for a folder of the same name.
  ASSERT_EQ(0, std::rename(target.c_str(), (target + ".keep").c_str()));
  ASSERT_EQ(0, ::mkdir(target.c_str(), 0755));
  ASSERT_EQ(0, ::mkdir((target + "/x").c_str(), 0755));
  EXPECT_FALSE(store->writeConfig(store->record().data(), ConfigRecord::kSize));
  EXPECT_TRUE(logged("Cannot rename /flash/conf/conftmp to /flash/conf/dovuvez.conf"));
  // The write goes to conftmp first and fails only at the rename, so conftmp holds the complete
  // record. That equals the old file, because a V37 record was read and not changed.
  EXPECT_EQ(root.readFile("/flash/conf/conftmp"), before);
  // No folder to create the temporary file in.
  MyStore other("/flash/none/", nullptr, log);
  // The second store needs an observer of its own; it appends to the same lines that logged()
  // searches.
  other.setLogObserver(
      [this](int level, const std::string& line) { lines.emplace_back(level, line); });
  EXPECT_FALSE(other.writeConfig(store->record().data(), ConfigRecord::kSize));
  EXPECT_TRUE(logged("Cannot write config file to /flash/none/conftmp"));
}

TEST_F(ConfigRecordTest, LineGainDefaultFollowsTheBoard) {
  EXPECT_EQ(ConfigRecord::lineGainFor(2), 8);
  EXPECT_EQ(ConfigRecord::lineGainFor(0), 0);
  EXPECT_EQ(ConfigRecord::lineGainFor(3), 0);
  ConfigRecord r;
  // The gain is given directly here, so the image for 8 is compared whatever board the fixture
  // stands for.
  r.buildDefaults(8);
  const std::string file = root.real("/tmp/gain.bin");
  root.writeFile("/tmp/gain.bin",
                 std::string(reinterpret_cast<const char*>(r.data()), ConfigRecord::kSize));
  runModel({"default", root.real("/tmp/model8.bin"), "8"});
  EXPECT_EQ(root.readFile("/tmp/gain.bin"), root.readFile("/tmp/model8.bin"));
}

}  // namespace
