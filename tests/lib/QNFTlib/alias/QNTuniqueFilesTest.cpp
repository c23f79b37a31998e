// Aliases for file names, on a clock the test drives.
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/alias/QNTuniqueFiles.h"
#include "QNFTlib/base/QNFtickUs.h"
#include "support/UnitRoot.h"

namespace {

// 100 ticks a second, so one tick is 10 ms.
class FakeTicks : public QNTtickSource {
 public:
  int32_t ticks() override { return now; }
  int64_t ticksPerSecond() override { return 100; }
  // The start value fixes the generator's seed, so each run issues the same aliases. The script in
  // the last test repeats this number and must change with it.
  int32_t now = 12345;
};

class UniqueFilesTest : public ::testing::Test {
 protected:
  // The clock is installed before a test body builds its QNTuniqueFiles, whose constructor already
  // reads it for the seed. TearDown puts the old source back because clock_ dies with the fixture.
  void SetUp() override { previous_ = QNFsetTickSource(&clock_); }
  void TearDown() override { QNFsetTickSource(previous_); }
  // Whole ticks only: 4990 ms adds 499 ticks, and a remainder below 10 ms is dropped.
  void advanceMs(int ms) { clock_.now += ms / 10; }

  FakeTicks clock_;
  QNTtickSource* previous_ = nullptr;
};

std::string str(const QNTastrc& s) { return s.text(); }

TEST_F(UniqueFilesTest, AnAliasReplacesTheBasePartAndResolvesBack) {
  QNTuniqueFiles files;
  const std::string alias = str(files.makeUnique("dir/report.txt"));
  EXPECT_TRUE(std::regex_match(alias, std::regex("dir/[0-9A-F]{8}\\.txt"))) << alias;
  EXPECT_EQ(str(files.lookup(alias.c_str())), "dir/report.txt");
  // An empty name gets an empty alias and no record, so the count stays at 1.
  EXPECT_EQ(str(files.makeUnique("")), "");
  EXPECT_EQ(files.records(), 1);
}

TEST_F(UniqueFilesTest, BaseParts) {
  // Only the last extension survives, so "x.tar" is replaced in x.tar.gz. A leading dot belongs to
  // the base, a dot in the directory starts no extension, and an empty base still gets its digits.
  struct {
    const char* name;
    const char* pattern;
  } cases[] = {
      {"README", "[0-9A-F]{8}"},      {".profile", "[0-9A-F]{8}"},
      {"a.b/c", "a\\.b/[0-9A-F]{8}"}, {"win\\dir\\x.tar.gz", "win\\\\dir\\\\[0-9A-F]{8}\\.gz"},
      {"dir/", "dir/[0-9A-F]{8}"},
  };
  QNTuniqueFiles files;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string alias = str(files.makeUnique(k.name));
    EXPECT_TRUE(std::regex_match(alias, std::regex(k.pattern))) << alias;
    EXPECT_EQ(str(files.lookup(alias.c_str())), k.name);
  }
}

// An alias resolves only as it was issued: another directory or extension around
// the same digits must not reach the name.
TEST_F(UniqueFilesTest, OnlyTheWholeIssuedAliasResolves) {
  QNTuniqueFiles files;
  const std::string alias = str(files.makeUnique("dir/report.txt"));
  // "dir/" takes the first 4 characters, and the 8 digits follow.
  const std::string digits = alias.substr(4, 8);
  std::string lower = digits;
  for (char& c : lower) c = static_cast<char>(std::tolower(c));
  // A lenient hex parser such as strtoul would accept the lower-case and 0x forms, so these cases
  // demand a comparison with the whole text.
  for (const std::string& other :
       {"../etc/" + digits + ".txt", "dir/" + digits + ".sh", digits, "dir/" + lower + ".txt",
        "dir/0x" + digits + ".txt", "dir/" + digits + "0.txt", std::string("dir/nothex!.txt"),
        std::string("dir/00000000.txt"), std::string("")}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(str(files.lookup(other.c_str())), "");
  }
  EXPECT_EQ(str(files.lookup(alias.c_str())), "dir/report.txt");
}

TEST_F(UniqueFilesTest, AnAliasExpiresAfterTenSecondsAndIsDroppedByTheNextIssue) {
  QNTuniqueFiles files;
  const std::string first = str(files.makeUnique("a.txt"));
  advanceMs(5000);
  const std::string second = str(files.makeUnique("b.txt"));
  advanceMs(4990);
  EXPECT_EQ(str(files.lookup(first.c_str())), "a.txt");
  // The first alias is now exactly 10000 ms old, which already counts as expired; at 9990 ms it
  // still resolved.
  advanceMs(10);
  EXPECT_EQ(str(files.lookup(first.c_str())), "");
  EXPECT_EQ(str(files.lookup(second.c_str())), "b.txt");
  // A lookup refuses an expired alias but leaves its record. The next makeUnique drops "a.txt" and
  // adds "c.txt", so the count stays at 2.
  EXPECT_EQ(files.records(), 2);
  files.makeUnique("c.txt");
  EXPECT_EQ(files.records(), 2);
  advanceMs(5000);
  EXPECT_EQ(str(files.lookup(second.c_str())), "");
}

// The subtractive generator, written out independently in python, seeded as the
// constructor seeds it: first with 0, then with the clock's low 32 bits.
TEST_F(UniqueFilesTest, AliasesFollowTheSeededGenerator) {
  QNTuniqueFiles files;
  std::string got;
  // "x" has no directory or extension, so each alias is bare digits. Sixty draws go past the 55
  // words of state, so words already replaced are used again.
  for (int i = 0; i < 60; ++i) got += str(files.makeUnique("x")) + " ";
  const std::string expected = qntest::shellOutput(R"(python3 - <<'PYEOF'
M = 1 << 32
def seed(s):
    w = [s] * 54 + [0]
    mj, mk = s, 1
    for i in range(54):
        w[(21 * i) % 55] = mk
        mk, mj = (mj - mk) % M, mk
    for _ in range(4):
        for k in range(55):
            w[k] = (w[k] - w[(k + 31) % 55]) % M
    return w
w = seed(12345 * 10000 % M)
d, l = 0, 31
out = []
for _ in range(60):
    d, l = (d + 1) % 55, (l + 1) % 55
    w[d] = (w[d] - w[l]) % M
    out.append('%08X' % w[d])
print(' '.join(out), end=' ')
PYEOF
)");
  EXPECT_EQ(got, expected);
  // The same name gets a new record each time, and none expires because the clock stands still.
  EXPECT_EQ(files.records(), 60);
  EXPECT_EQ(str(files.lookup(expected.substr(0, 8).c_str())), "x");
}

}  // namespace
