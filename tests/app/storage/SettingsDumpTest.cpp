// The settings dump: the text of the default record and of a record with every secret
// set against golden files, and message 177's file names.
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/print/QNTastrs.h"
#include "StoreFixture.h"
#include "storage/store/TAVIXclient.h"

namespace {

using R = ConfigRecord;

// A file that can't be opened yields a text with its path instead of an empty string, so the
// comparison in the test fails and its message says which golden file is absent.
std::string golden(const std::string& name) {
  const std::string path = QN_SOURCE_DIR "/tests/app/storage/golden/" + name;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return "<missing " + path + ">";
  std::string text;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

// Two routes to the same dump: dump() takes the text straight from the store, request() has
// message 177 handled so that it lands in a file. The tests compare the file with dump(), so both
// must see an unchanged record.
class SettingsDumpTest : public storetest::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    store->readConfig();
  }
  std::string dump() {
    QNTastrs text;
    store->writeSettingsDump(text);
    return std::string(text.text(), static_cast<size_t>(text.length()));
  }
  // Calls the handler directly, without a hub or socket; the tests look at the files as soon as it
  // returns.
  void request(const std::string& file) {
    QNTudpcommMsg m(8, 1000);
    m.putU32(177).putString(file.c_str());
    TAVIXclient link;
    link.setStore(store.get());
    link.handle(m);
  }
  std::set<std::string> tmpFiles() {
    std::set<std::string> names;
    DIR* d = opendir(root.real("/tmp").c_str());
    while (dirent* e = d != nullptr ? readdir(d) : nullptr) {
      // Copied at once, as the next readdir may overwrite the entry.
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    if (d != nullptr) closedir(d);
    return names;
  }
};

TEST_F(SettingsDumpTest, DefaultRecordMatchesTheGoldenText) {
  EXPECT_EQ(dump(), golden("dump_default.txt"));
}

TEST_F(SettingsDumpTest, SecretsShowOnlyAsEightAsterisks) {
  R& r = store->record();
  r.setText(R::kPassword, "x");
  r.setText(R::kGroupPassword, "a-very-long-group-password-here");
  r.setText(R::kSipPassword, "sip-secret");
  r.setText(R::kUmtsPin, "1234");
  r.setText(R::kUmtsAccountPassword, "umts");
  r.setText(R::kWlanKey, "wlan key with blanks");
  r.setText(R::kSipDomain, "example.org");
  r.setText(R::kNtpServer, "ntp.studio.example");
  // Negative gains travel as unsigned words: -12 is stored as 4294967284, and the golden text
  // fixes how the dump shows it.
  r.setNumber(R::kMicGainLeft, static_cast<uint32_t>(-12));
  r.setNumber(R::kTlTransmit, static_cast<uint32_t>(-3));
  r.setNumber(R::kDns2, 0x0A000102);
  const uint8_t inputs[8] = {0x00, 0x01, 0x0A, 0xFF, 0x10, 0x7F, 0x80, 0xAB};
  r.setBlock(R::kParportInputs, inputs);
  const std::string text = dump();
  EXPECT_EQ(text, golden("dump_secrets.txt"));
  // Searched apart from the golden comparison, so a golden file regenerated with a secret in it
  // still fails. "a-very-long" also catches a shortened password, and the quote in "umts'" ties
  // the match to the end of a quoted value. The password "x" is left out, being too short to
  // search for.
  for (const char* secret : {"a-very-long", "sip-secret", "1234", "umts'", "wlan key"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  }
}

TEST_F(SettingsDumpTest, WrittenOnlyDirectlyInTmpAndNeverThroughALink) {
  root.writeFile("/tmp/dump.txt", "old content that is longer than nothing");
  request("/tmp/dump.txt");
  EXPECT_EQ(root.readFile("/tmp/dump.txt"), dump());

  root.writeFile("/flash/conf/keep.txt", "keep");
  ASSERT_EQ(symlink(root.real("/flash/conf/keep.txt").c_str(), root.real("/tmp/link").c_str()), 0);
  request("/tmp/link");
  EXPECT_EQ(root.readFile("/flash/conf/keep.txt"), "keep");
  struct stat st {};
  // lstat looks at the name itself; stat would follow a remaining link and report keep.txt as a
  // regular file.
  ASSERT_EQ(lstat(root.real("/tmp/link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(root.readFile("/tmp/link"), dump());

  // Taken after the requests above, so it already holds dump.txt and link; a refused name must add
  // nothing to it.
  const std::set<std::string> before = tmpFiles();
  for (const char* name :
       {"/flash/conf/dump.txt", "/tmp/../flash/conf/dump.txt", "/tmp/sub/dump.txt", "/tmp/",
        "/tmp/..", "/tmp/.", "tmp/dump.txt", "dump.txt", "", "/tmpx/dump.txt", "//tmp/dump.txt"}) {
    SCOPED_TRACE(name);
    request(name);
    EXPECT_EQ(tmpFiles(), before);
  }
  // tmpFiles() sees only /tmp, while two of the refused names lead here.
  EXPECT_NE(access(root.real("/flash/conf/dump.txt").c_str(), F_OK), 0);
  EXPECT_TRUE(logged("Settings dump refused: /tmp/../flash/conf/dump.txt is not a file in /tmp"));

  // A name that cannot be created leaves no file behind and nothing else changed.
  ASSERT_EQ(mkdir(root.real("/tmp/folder").c_str(), 0755), 0);
  // This name is directly in /tmp, so it fails at the writing and not at the name check, hence the
  // other log text.
  request("/tmp/folder");
  std::set<std::string> expected = before;
  expected.insert("folder");
  EXPECT_EQ(tmpFiles(), expected);
  EXPECT_TRUE(logged("Cannot write settings dump to /tmp/folder"));
}

}  // namespace
