#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/strings/QNTstringCodes.h"

namespace {

enum Stat { kAllocations, kBytesInUse, kPeakBytes, kBuffersInUse, kPeakBuffers };

int32_t stat(Stat which) { return QNTastr::stringStatistics()[which]; }

// Reaches the fields the invariant check looks at, to break them on purpose.
class BreakableString : public QNTastr {
 public:
  using QNTastr::QNTastr;
  void setText(const char* t) { text_ = t; }
  void setLengthField(int n) { length_ = n; }
  // Holds "abc" in a block and keeps a pointer to the characters, which
  // stays usable while the string is broken.
  void holdAbc() {
    *this = "abc";
    raw = const_cast<char*>(text());
  }
  // The block's reference count sits right before its characters.
  int32_t* references() { return reinterpret_cast<int32_t*>(raw) - 1; }

  char* raw = nullptr;
};

std::string str(const QNTastrc& s) {
  return std::string(s.text(), static_cast<size_t>(s.length()));
}

// The size of the block a fresh string of n characters gets.
int32_t blockSizeOf(int n) {
  const int32_t before = stat(kBytesInUse);
  QNTastr s(std::string(static_cast<size_t>(n), 'a').c_str());
  return stat(kBytesInUse) - before;
}

TEST(QNTastr, EmptyStringHoldsNoBlock) {
  const int32_t buffers = stat(kBuffersInUse);
  QNTastr s;
  EXPECT_EQ(s.length(), 0);
  EXPECT_STREQ(s.text(), "");
  EXPECT_EQ(s.getBuffer(10), nullptr);
  EXPECT_EQ(s.validate(), 0);
  QNTastr fromEmpty("");
  QNTastr fromNull(static_cast<const char*>(nullptr));
  EXPECT_EQ(stat(kBuffersInUse), buffers);
}

TEST(QNTastr, BlockSizes) {
  struct Case {
    int length;
    int32_t size;
  } cases[] = {{1, 64},   {24, 64},   {25, 128},  {67, 128},
               {68, 192}, {109, 192}, {110, 256}, {1000, 1536}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(blockSizeOf(c.length), c.size);
  }
}

TEST(QNTastr, FirstCharacterGetsA64ByteBlockThatHolds52) {
  QNTastr s;
  const int32_t before = stat(kBytesInUse);
  s.appendChar('a');
  EXPECT_EQ(stat(kBytesInUse) - before, 64);
  s.appendRepeated('b', 51);
  EXPECT_EQ(stat(kBytesInUse) - before, 64);
  const char* block = s.text();
  s.appendChar('c');
  EXPECT_EQ(stat(kBytesInUse) - before, 128);
  EXPECT_NE(s.text(), block);
  EXPECT_EQ(s.length(), 53);
  // The raw-write protocol clips to capacity - 1 (117 - 1).
  s.getBuffer(0);
  EXPECT_EQ(s.setLength(INT_MAX), 116);
}

TEST(QNTastr, CopySharesUntilFirstChange) {
  QNTastr a("hello");
  const int32_t buffers = stat(kBuffersInUse);
  const int32_t allocations = stat(kAllocations);
  QNTastr b(a);
  EXPECT_EQ(a.text(), b.text());
  EXPECT_EQ(stat(kBuffersInUse), buffers);
  b.appendChar('!');
  EXPECT_EQ(str(a), "hello");
  EXPECT_EQ(str(b), "hello!");
  EXPECT_EQ(stat(kBuffersInUse), buffers + 1);
  EXPECT_EQ(stat(kAllocations), allocations + 1);
  QNTastr c;
  c = a;  // shares
  EXPECT_EQ(c.text(), a.text());
  QNTastr d;
  d = static_cast<const QNTastrc&>(a);  // a view is copied
  EXPECT_NE(d.text(), a.text());
  EXPECT_EQ(str(d), "hello");
}

TEST(QNTastr, StatisticsFollowBlocksAndPeaks) {
  const int32_t bytes = stat(kBytesInUse);
  const int32_t buffers = stat(kBuffersInUse);
  {
    QNTastr a(std::string(200, 'x').c_str());
    QNTastr b("short");
    EXPECT_EQ(stat(kBytesInUse), bytes + 384 + 64);
    EXPECT_EQ(stat(kBuffersInUse), buffers + 2);
    EXPECT_GE(stat(kPeakBytes), bytes + 448);
    EXPECT_GE(stat(kPeakBuffers), buffers + 2);
  }
  EXPECT_EQ(stat(kBytesInUse), bytes);
  EXPECT_EQ(stat(kBuffersInUse), buffers);
  EXPECT_GE(stat(kPeakBytes), bytes + 448);
}

// Small blocks freed and taken again (kept for reuse by their thread) count
// as freed and newly allocated blocks, also in a thread that then ends.
TEST(QNTastr, ReusedSmallBlocksCountLikeNewOnes) {
  const auto churn = [] {
    const int32_t allocations = stat(kAllocations);
    const int32_t bytes = stat(kBytesInUse);
    const int32_t buffers = stat(kBuffersInUse);
    for (int i = 0; i < 3; ++i) {
      QNTastr s = QNTastr::fromInt64(i);
      EXPECT_EQ(stat(kBytesInUse), bytes + 64);
      EXPECT_EQ(stat(kBuffersInUse), buffers + 1);
    }
    EXPECT_EQ(stat(kAllocations), allocations + 3);
    EXPECT_EQ(stat(kBytesInUse), bytes);
    EXPECT_EQ(stat(kBuffersInUse), buffers);
  };
  churn();
  std::thread(churn).join();
  churn();
}

TEST(QNTastr, MoveLeavesSourceEmpty) {
  QNTastr a("moved");
  const char* block = a.text();
  QNTastr b(std::move(a));
  EXPECT_EQ(b.text(), block);
  EXPECT_EQ(a.length(), 0);  // NOLINT: checking the moved-from state
  EXPECT_EQ(a.validate(), 0);
  QNTastr c("other");
  c = std::move(b);
  EXPECT_EQ(str(c), "moved");
  EXPECT_EQ(b.validate(), 0);
}

TEST(QNTastr, InvariantTable) {
  using Step = std::function<void(BreakableString&)>;
  struct Case {
    int code;
    Step breakIt;
    Step repair;
  };
  const Step emptyAgain = [](BreakableString& s) {
    s.setText("");
    s.setLengthField(0);
  };
  const Step lengthThree = [](BreakableString& s) {
    s.setText(s.raw);
    s.setLengthField(3);
  };
  const Case cases[] = {
      {kStrNullText, [](BreakableString& s) { s.setText(nullptr); }, emptyAgain},
      {kStrEmptyWithLength, [](BreakableString& s) { s.setLengthField(3); }, emptyAgain},
      {kStrEmptyWithText, [](BreakableString& s) { s.setText("abc"); }, emptyAgain},
      {kStrBlockButEmpty,
       [](BreakableString& s) {
         s.holdAbc();
         s.setLengthField(0);
       },
       lengthThree},
      {kStrTextOutsideBlock,
       [](BreakableString& s) {
         s.holdAbc();
         s.setText("abc");
       },
       lengthThree},
      {kStrLengthTooLarge,
       [](BreakableString& s) {
         s.holdAbc();
         s.setLengthField(53);
       },
       lengthThree},
      {kStrBlockStartsWithNul,
       [](BreakableString& s) {
         s.holdAbc();
         s.raw[0] = 0;
       },
       [](BreakableString& s) { s.raw[0] = 'a'; }},
      {kStrBadReferences,
       [](BreakableString& s) {
         s.holdAbc();
         *s.references() = 0;
       },
       [](BreakableString& s) { *s.references() = 1; }},
      {kStrNoNulAtLength,
       [](BreakableString& s) {
         s.holdAbc();
         s.raw[3] = 'x';
       },
       [](BreakableString& s) { s.raw[3] = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    BreakableString s;
    c.breakIt(s);
    EXPECT_EQ(s.validate(), c.code);
    testing::internal::CaptureStderr();
    try {
      s.check(77);
      ADD_FAILURE() << "no throw";
    } catch (int thrown) {
      EXPECT_EQ(thrown, c.code);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "QNTastr::check() error " + std::to_string(c.code) + " in line 77\r\n");
    c.repair(s);
    EXPECT_EQ(s.validate(), 0);
  }
}

TEST(QNTastr, ChangesEndWithTheCheck) {
  BreakableString s;
  s.holdAbc();
  s.raw[0] = 0;
  testing::internal::CaptureStderr();
  EXPECT_THROW(s.appendChar('d'), int);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("error -7"), std::string::npos);
  s.raw[0] = 'a';
  EXPECT_EQ(str(s), "abcd");
}

// Appends into a private block with room take the inline path; its check
// must still find every broken state that path can meet, with the same code.
TEST(QNTastr, AppendsInPlaceStillCheck) {
  using Step = std::function<void(BreakableString&)>;
  struct Case {
    int code;
    Step breakIt;
    Step repair;
  };
  const Case cases[] = {
      {kStrTextOutsideBlock, [](BreakableString& s) { s.setText("abc"); },
       [](BreakableString& s) { s.setText(s.raw); }},
      {kStrTextOutsideBlock, [](BreakableString& s) { s.setText(s.raw + 1); },
       [](BreakableString& s) { s.setText(s.raw); }},
      {kStrBlockStartsWithNul, [](BreakableString& s) { s.raw[0] = 0; },
       [](BreakableString& s) { s.raw[0] = 'a'; }},
      {kStrBadReferences, [](BreakableString& s) { *s.references() = 0; },
       [](BreakableString& s) { *s.references() = 1; }},
  };
  const std::function<void(QNTastr&)> appends[] = {
      [](QNTastr& s) { s.appendChar('d'); },
      [](QNTastr& s) { s.append("de"); },
      [](QNTastr& s) { s += "de"; },
  };
  for (const Case& c : cases) {
    for (const auto& append : appends) {
      SCOPED_TRACE(c.code);
      BreakableString s;
      s.holdAbc();
      c.breakIt(s);
      testing::internal::CaptureStderr();
      try {
        append(s);
        ADD_FAILURE() << "no throw";
      } catch (int thrown) {
        EXPECT_EQ(thrown, c.code);
      }
      EXPECT_NE(testing::internal::GetCapturedStderr().find("error " + std::to_string(c.code) +
                                                            " in line"),
                std::string::npos);
      c.repair(s);
      EXPECT_EQ(s.validate(), 0);
    }
  }
}

// A block under a length of 0 (a broken string): a single character goes to the
// block's start and leaves a sound string; a text of several characters reports the
// broken length.
TEST(QNTastr, ABlockUnderLengthZeroTakesACharacterAndReportsAText) {
  BreakableString s;
  s.holdAbc();
  s.setLengthField(0);
  s.appendChar('d');
  EXPECT_EQ(str(s), "d");
  EXPECT_EQ(s.text(), s.raw);
  EXPECT_EQ(s.validate(), 0);
  BreakableString t;
  t.holdAbc();
  t.setLengthField(0);
  testing::internal::CaptureStderr();
  try {
    t.append("de");
    ADD_FAILURE() << "no throw";
  } catch (int thrown) {
    EXPECT_EQ(thrown, kStrBlockButEmpty);
  }
  EXPECT_NE(testing::internal::GetCapturedStderr().find("error -4 in line"), std::string::npos);
}

// A string without a block never appends in place, whatever its text points at: the
// slow path gives it a block of its own.
TEST(QNTastr, AStringWithoutABlockOverAForeignTextGetsABlockOfItsOwn) {
  static const char foreign[] = "abc";
  BreakableString s;
  s.setText(foreign);
  s.appendChar('d');
  EXPECT_EQ(str(s), "d");
  EXPECT_NE(s.text(), foreign);
  EXPECT_EQ(s.validate(), 0);
  EXPECT_STREQ(foreign, "abc");
}

// Characters appended one at a time, in both argument forms of every byte, through
// every length up to the seventh block: after each one the string holds what a
// std::string holds, with its NUL, and its block moves (one new block, the old one
// freed) exactly where the blocks of 1.5 times the length run out.
TEST(QNTastr, CharactersAppendedOneByOneMoveTheBlockWhereItIsFull) {
  const int32_t buffers = stat(kBuffersInUse);
  const int32_t bytes = stat(kBytesInUse);
  int32_t allocations = stat(kAllocations);
  QNTastr s;
  std::string model;
  std::vector<int> moves;
  for (int i = 0; i < 1100; ++i) {
    const int byte = 1 + i % 255;
    s.appendChar(i % 2 == 0 ? byte : byte - 256);
    model += static_cast<char>(byte);
    if (stat(kAllocations) != allocations) moves.push_back(s.length());
    allocations = stat(kAllocations);
    ASSERT_EQ(str(s), model);
    ASSERT_EQ(s.text()[s.length()], 0);
    ASSERT_EQ(s.validate(), 0);
    ASSERT_EQ(stat(kBuffersInUse), buffers + 1);
  }
  EXPECT_EQ(moves, (std::vector<int>{1, 53, 117, 245, 437, 693, 1077}));
  EXPECT_EQ(stat(kBytesInUse) - bytes, 1664);
}

// A copy taken at any length, a full block's included, keeps its text when the
// string it shares with appends; the appending string gets a block of its own.
TEST(QNTastr, AppendingACharacterToASharedStringLeavesTheOtherHolder) {
  for (int n = 1; n <= 130; ++n) {
    SCOPED_TRACE(n);
    const std::string start(static_cast<size_t>(n), 'k');
    QNTastr s;
    s.appendRepeated('k', n);
    const QNTastr copy(s);
    const int32_t allocations = stat(kAllocations);
    s.appendChar('z');
    EXPECT_EQ(str(s), start + "z");
    EXPECT_NE(s.text(), copy.text());
    EXPECT_EQ(stat(kAllocations), allocations + 1);
    EXPECT_EQ(str(copy), start);
    EXPECT_EQ(copy.text()[n], 0);
    EXPECT_EQ(s.validate(), 0);
    EXPECT_EQ(copy.validate(), 0);
  }
}

TEST(QNTastr, SetLengthZeroReleasesTheBlock) {
  QNTastr s("abc");
  const int32_t buffers = stat(kBuffersInUse);
  ASSERT_NE(s.getBuffer(10), nullptr);
  EXPECT_EQ(s.setLength(0), 0);
  EXPECT_EQ(s.validate(), 0);
  EXPECT_EQ(s.length(), 0);
  EXPECT_EQ(stat(kBuffersInUse), buffers - 1);
  s.appendChar('x');  // a change after it must not fail the check
  EXPECT_EQ(str(s), "x");
}

TEST(QNTastr, RawWriteProtocol) {
  QNTastr s("a");
  char* p = s.getBuffer(100);
  std::memcpy(p, "written", 7);
  EXPECT_EQ(s.setLength(7), 7);
  EXPECT_EQ(str(s), "written");
  EXPECT_EQ(s.validate(), 0);
  EXPECT_EQ(s.setLength(-1), -1);
  EXPECT_EQ(str(s), "written");
}

TEST(QNTastr, SetLengthOnASharedBlockLeavesTheOtherHolder) {
  QNTastr a("abcdef");
  QNTastr b(a);
  EXPECT_EQ(b.setLength(2), 2);
  EXPECT_EQ(str(b), "ab");
  EXPECT_EQ(str(a), "abcdef");
  EXPECT_EQ(a.validate(), 0);
}

// Each operation runs once with an argument that is a view into the string
// itself and once with an independent copy of the same text.
TEST(QNTastr, ViewsIntoTheStringItselfActLikeCopies) {
  using Op = std::function<void(QNTastr&, const QNTastrc&)>;
  struct Case {
    const char* name;
    Op op;
  };
  const Case cases[] = {
      {"append", [](QNTastr& s, const QNTastrc& v) { s.append(v); }},
      {"appendText", [](QNTastr& s, const QNTastrc& v) { s.appendText(v.text(), 1000); }},
      {"assign", [](QNTastr& s, const QNTastrc& v) { s = v; }},
      {"assignSub", [](QNTastr& s, const QNTastrc& v) { s.assignSub(v, 2, 5); }},
      {"assignFrom", [](QNTastr& s, const QNTastrc& v) { s.assignFrom(v.text(), 1, 4); }},
      {"replaceRange", [](QNTastr& s, const QNTastrc& v) { s.replaceRange(3, 2, v); }},
      {"replaceRangeAll", [](QNTastr& s, const QNTastrc& v) { s.replaceRange(0, 999, v); }},
      {"replaceFirst", [](QNTastr& s, const QNTastrc& v) { EXPECT_TRUE(s.replaceFirst("b", v)); }},
      {"replaceAllWith", [](QNTastr& s, const QNTastrc& v) { s.replaceAll("b", v); }},
      {"replaceAllWhat", [](QNTastr& s, const QNTastrc& v) { s.replaceAll(v, "Z"); }},
      {"replaceChars", [](QNTastr& s, const QNTastrc& v) { s.replaceChars(v, '#'); }},
      {"insertAtEnd", [](QNTastr& s, const QNTastrc& v) { s.replaceRange(s.length(), 0, v); }},
  };
  // 52 characters fill the first block: every growth moves the text. The
  // short text grows in place.
  const std::string full = "ab" + std::string(48, 'c') + "bd";
  const std::string shortText = "abccbd";
  const struct {
    const std::string& start;
    int from;
  } views[] = {{full, 0}, {full, 1}, {full, 40}, {shortText, 0}, {shortText, 1}, {shortText, 4}};
  for (const auto& [start, from] : views) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " on " + start + " from " + std::to_string(from));
      QNTastr self(start.c_str());
      c.op(self, QNTastrc(self, from));
      QNTastr other(start.c_str());
      const QNTastr copy(start.c_str() + from);
      c.op(other, copy);
      EXPECT_EQ(str(self), str(other));
      EXPECT_EQ(self.validate(), 0);
    }
  }
}

TEST(QNTastr, AppendingAStringToItselfDoublesIt) {
  QNTastr s(std::string(52, 'q').c_str());
  s.append(s);
  EXPECT_EQ(str(s), std::string(104, 'q'));
  s += s;
  EXPECT_EQ(s.length(), 208);
}

}  // namespace
