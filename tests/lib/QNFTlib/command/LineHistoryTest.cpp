// The packed line history: adding, duplicates, the size limit, browsing and prefix search.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/command/QNTlineHistory.h"

namespace {
// Walks the history from the newest entry to the oldest: after(nullptr) gives the first one and a
// null pointer ends the walk. The texts are copied, so the result does not depend on the packed
// buffer.
std::vector<std::string> entries(const QNTlineHistory& h) {
  std::vector<std::string> all;
  for (const char* e = h.after(nullptr); e != nullptr; e = h.after(e)) all.emplace_back(e);
  return all;
}
}  // namespace

// A new line gives 0; a line already present gives -2 and moves to the front, as in a, b, c, a,
// which ends as a, c, b. An empty line also gives 0 but is not stored.
TEST(LineHistory, AddKeepsNewestFirstAndMovesDuplicates) {
  struct Case {
    std::vector<const char*> added;
    std::vector<std::string> after;
    int lastResult;
  } cases[] = {
      {{"ps"}, {"ps"}, 0},
      {{"ps", "ver"}, {"ver", "ps"}, 0},
      {{"ps", "ps"}, {"ps"}, -2},
      {{"ps", "ver", "ps"}, {"ps", "ver"}, -2},
      {{"a", "b", "c", "a"}, {"a", "c", "b"}, -2},
      {{"PS", "ps"}, {"ps", "PS"}, 0},
      {{"ps", ""}, {"ps"}, 0},
  };
  for (const Case& k : cases) {
    QNTlineHistory h(1000);
    h.setCaseSensitive(true);
    int result = 0;
    for (const char* line : k.added) result = h.add(line, true);
    EXPECT_EQ(entries(h), k.after);
    EXPECT_EQ(result, k.lastResult);
  }
  // Without setCaseSensitive, PS and ps count as the same line.
  QNTlineHistory nocase(1000);
  (void)nocase.add("PS", true);
  EXPECT_EQ(nocase.add("ps", true), -2);
}

TEST(LineHistory, LongLinesAndTheEndOfTheBuffer) {
  QNTlineHistory h(1000);
  // 999 characters and the NUL fill the 1000 bytes exactly. One character more is refused with -1,
  // and the entry already there stays.
  EXPECT_EQ(h.add(std::string(999, 'a').c_str(), true), 0);
  EXPECT_EQ(entries(h).size(), 1u);
  EXPECT_EQ(h.add(std::string(1000, 'b').c_str(), true), -1);
  EXPECT_EQ(entries(h).size(), 1u);
  // The next line pushes the long one out: the cut entry is cleared.
  EXPECT_EQ(h.add("ps", true), 0);
  EXPECT_EQ(entries(h), std::vector<std::string>{"ps"});

  // Each line takes 4 bytes with its NUL, so two fit into 10 bytes and the third pushes out the
  // oldest.
  QNTlineHistory small(10);
  for (const char* line : {"aaa", "bbb", "ccc"}) (void)small.add(line, false);
  EXPECT_EQ(entries(small), (std::vector<std::string>{"ccc", "bbb"}));
}

TEST(LineHistory, BrowsingAndPrefixSearch) {
  QNTlineHistory h(1000);
  for (const char* line : {"pa", "ver", "pb", "x", "pc"}) (void)h.add(line, true);
  // Newest first: pc x pb ver pa.
  EXPECT_STREQ(h.olderMatching("p"), "pc");
  EXPECT_STREQ(h.olderMatching("p"), "pb");
  EXPECT_STREQ(h.olderMatching("p"), "pa");
  EXPECT_EQ(h.olderMatching("p"), nullptr);  // past the oldest: nothing, cursor stays
  EXPECT_STREQ(h.cursor(), "pa");
  // The failed search left the cursor on pa, so the next newer match is pb and not pa again.
  EXPECT_STREQ(h.newerMatching("p"), "pb");
  EXPECT_STREQ(h.newerMatching("p"), "pc");
  EXPECT_EQ(h.newerMatching("p"), nullptr);
  h.resetCursor();
  // With the cursor reset there is nothing newer to go to, while older starts at the newest entry.
  EXPECT_EQ(h.newer(), nullptr);
  EXPECT_STREQ(h.older(), "pc");
  EXPECT_STREQ(h.older(), "x");
  EXPECT_STREQ(h.newer(), "pc");
  EXPECT_EQ(h.newer(), nullptr);
  h.resetCursor();
  EXPECT_STREQ(h.olderMatching(""), "pc");          // an empty prefix matches every entry
  // Only the first three characters are compared here, as the entry is shorter than the prefix.
  // The search goes on from pc and passes x and pb.
  EXPECT_STREQ(h.olderMatching("verbose"), "ver");  // agreement over the shorter text
  EXPECT_STREQ(h.entryAt(4), "pa");
  EXPECT_EQ(h.entryAt(5), nullptr);
  (void)h.add("new", true);
  // Adding a line ends the browsing, so the next older call starts at the newest entry again.
  EXPECT_EQ(h.cursor(), nullptr);
  h.clear();
  EXPECT_EQ(h.entryAt(0), nullptr);
}
