// The eleven key translators over every panel key, the point event and the releases.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "widgets/WICkeyxlt.h"

namespace {

struct Translator {
  const char* name;
  const WICkeyxltBase& translator;
  std::map<int, int> codes;  // every key not listed translates to -1
};

// A key code and its run of digit keys: keys first..first+n-1 give code..code+n-1.
void addRun(std::map<int, int>& codes, int firstKey, int code, int n) {
  for (int i = 0; i < n; ++i) codes[firstKey + i] = code + i;
}

std::vector<Translator> translators() {
  std::vector<Translator> all = {
      {"Window",
       WICxltWindow,
       {{13, 0}, {12, 1}, {4096, 2}, {15, 3}, {1, 4}, {16, 5}, {17, 6}, {18, 7}}},
      {"Button", WICxltButton, {{14, 0}}},
      {"Selector", WICxltSelector, {{14, 0}, {15, 2}, {13, 3}, {12, 4}}},
      {"List", WICxltList, {{14, 0}, {15, 2}, {13, 3}, {12, 4}}},
      {"ListJump",
       WICxltListJump,
       {{14, 0},
        {15, 2},
        {13, 3},
        {12, 4},
        {2, 32},
        {3, 68},
        {4, 71},
        {5, 74},
        {6, 77},
        {7, 80},
        {8, 84},
        {9, 87}}},
      {"IPentry", WICxltIPentry, {{14, 0}, {15, 2}, {12, 3}, {13, 4}}},
      {"TextEntry", WICxltTextEntry, {{14, 0}, {15, 2}, {13, 4}, {12, 8}}},
      {"NumberEntry", WICxltNumberEntry, {{14, 0}, {15, 2}, {13, 4}, {12, 8}}},
      {"DigitEntry", WICxltDigitEntry, {{14, 0}, {15, 2}, {13, 4}, {12, 8}, {10, 24}, {11, 23}}},
      {"SpareA", WICxltSpareA, {{14, 0}, {15, 2}, {12, 3}, {13, 4}}},
      {"SpareB", WICxltSpareB, {{13, 0}, {12, 1}, {4096, 2}, {15, 3}, {32, 4}}},
  };
  addRun(all[5].codes, 0, 8, 10);   // IP entry: digits 0..9 -> 8..17
  addRun(all[6].codes, 0, 9, 12);   // text entry: keys 0..11 -> 9..20
  addRun(all[7].codes, 0, 25, 10);  // number entry: digits 0..9 -> 25..34
  addRun(all[8].codes, 0, 25, 10);  // digit entry: digits 0..9 -> 25..34
  return all;
}

TEST(KeyTranslation, EveryTranslatorOverEveryKey) {
  std::vector<int> keys;
  for (int k = 0; k <= 21; ++k) keys.push_back(k);
  keys.push_back(32);
  keys.push_back(kWicPointKey);
  const size_t pressed = keys.size();
  for (size_t i = 0; i < pressed; ++i) keys.push_back(keys[i] + kWicReleaseKey);
  for (const Translator& t : translators()) {
    for (int key : keys) {
      const auto it = t.codes.find(key);
      const int expected = it != t.codes.end() ? it->second : -1;
      EXPECT_EQ(expected, t.translator.translate(WICkeyMsg(key))) << t.name << " key " << key;
    }
  }
}

TEST(KeyTranslation, RunsAndStoredListsAtTheirEdges) {
  EXPECT_EQ(20, WICxltTextEntry.translate(WICkeyMsg(11)));  // the run: 9 + 11
  EXPECT_EQ(8, WICxltTextEntry.translate(WICkeyMsg(12)));   // the list wins over the run
  EXPECT_EQ(17, WICxltIPentry.translate(WICkeyMsg(9)));
  EXPECT_EQ(-1, WICxltIPentry.translate(WICkeyMsg(10)));
  EXPECT_EQ(34, WICxltNumberEntry.translate(WICkeyMsg(9)));
  EXPECT_EQ(-1, WICxltNumberEntry.translate(WICkeyMsg(10)));
  EXPECT_EQ(24, WICxltDigitEntry.translate(WICkeyMsg(10)));
  EXPECT_EQ(-1, WICxltButton.translate(WICkeyMsg(13)));
  // The reserved index 1 of the selector is never produced, nor by a placeholder value.
  EXPECT_EQ(-1, WICxltSelector.translate(WICkeyMsg(-2)));
}

TEST(KeyTranslation, TranslatorsWithoutTablesAndWithOddTables) {
  const WICkeyxlt1 noList(nullptr, 5);
  const WICkeyxlt2 noPairs(nullptr, 5);
  EXPECT_EQ(-1, noList.translate(WICkeyMsg(0)));
  EXPECT_EQ(-1, noPairs.translate(WICkeyMsg(0)));
  // A pair with only one negative value does not end the table.
  const WICkeyxlt2::Pair pairs[] = {{-5, 3}, {7, 40}, {-1, -1}};
  const WICkeyxlt2 odd(pairs, 2);
  EXPECT_EQ(40, odd.translate(WICkeyMsg(7)));
  EXPECT_EQ(41, odd.translate(WICkeyMsg(8)));
  EXPECT_EQ(-1, odd.translate(WICkeyMsg(9)));
  EXPECT_EQ(-1, odd.translate(WICkeyMsg(6)));
}

}  // namespace
