// Fixed-buffer devices and the printers on buffers, fan-outs and strings.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/print/QNTbufoutkrnl.h"
#include "QNFTlib/print/QNTbufprint.h"
#include "QNFTlib/print/QNThbufout.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTmprint.h"
#include "QNFTlib/print/QNTmultiout.h"
#include "QNFTlib/print/QNTprintErrors.h"
#include "QNFTlib/print/QNTvecPrt.h"
#include "QNFTlib/strings/QNTastr.h"
#include "RecordingDevice.h"

using printtest::RecordingDevice;

TEST(QNTbufprint, CutsAtCapacityAndStaysTerminated) {
  // The filler shows which bytes are written; the comparison below covers all four, including the
  // NUL in the last.
  char buf[4] = {'x', 'x', 'x', 'x'};
  QNTbufprint p(buf, 4);
  EXPECT_STREQ(p.text(), "");
  p << "abcdef";
  EXPECT_EQ(std::string(buf, 4), std::string("abc\0", 4));
  EXPECT_EQ(p.length(), 3);
  p << 'g' << 12;
  EXPECT_STREQ(p.text(), "abc");
}

TEST(QNTbufprint, WithoutUsableBufferDropsEverything) {
  char buf[2] = {'x', 'x'};
  // Two bytes count as no buffer at all, although one character and a NUL would fit: text() is
  // null and the array is left untouched.
  QNTbufprint small(buf, 2);
  small << "ab";
  EXPECT_EQ(small.text(), nullptr);
  EXPECT_EQ(small.length(), 0);
  EXPECT_EQ(buf[0], 'x');
  QNTbufprint none(nullptr, 10);
  none << "ab";
  EXPECT_EQ(none.text(), nullptr);
}

TEST(QNTbufprint, ClearKeepsTheOldTextUntilTheNextCharacter) {
  char buf[16];
  QNTbufprint p(buf, sizeof buf);
  p << "hello";
  p.clear();
  // After clear() the length is 0 while text() still shows the old characters, so the two disagree
  // until something is written.
  EXPECT_STREQ(p.text(), "hello");
  EXPECT_EQ(p.length(), 0);
  p << 'J';
  EXPECT_STREQ(p.text(), "J");
}

TEST(QNTbufprint, SetLevelMovesTheWritePosition) {
  char buf[16];
  QNTbufprint p(buf, sizeof buf);
  p << "abcdef";
  p.setLevel(2) << "XY";
  EXPECT_STREQ(p.text(), "abXY");
  // A level outside the buffer, here its full size and then -1, restarts at the beginning instead
  // of being clamped to the end.
  p.setLevel(16) << "Z";
  EXPECT_STREQ(p.text(), "Z");
  p.setLevel(-1) << "Q";
  EXPECT_STREQ(p.text(), "Q");
}

TEST(QNTbufprint, FormatsLikeAnyPrinter) {
  char buf[64];
  QNTbufprint p(buf, sizeof buf);
  p << "id=" << QNTsetwf(5, '0') << 42 << " hex=" << QNmHEX8 << 0xBEEFu << " "
    << QNTvecPrt("\x01\x02", 2, "", ".");
  EXPECT_STREQ(p.text(), "id=00042 hex=0000BEEF 01.02.");
  QNTprint& base = p;
  base << "!";
  EXPECT_STREQ(static_cast<const QNTtextarray&>(p).text(), "id=00042 hex=0000BEEF 01.02.!");
}

TEST(QNTbufoutkrnl, BlockWritesMatchByteWrites) {
  // Each piece is given as putc bytes to one device and as write/puts to another, with
  // and without passing on; both must end with the same text and the same pieces sent.
  for (bool passOn : {false, true}) {
    SCOPED_TRACE(passOn);
    RecordingDevice byBytes, byBlocks;
    char a[7], b[7];
    // Seven bytes hold six characters, so the pieces of 3, 8, 0, 15 and 1 characters, each sent
    // twice, start at varying fill levels and overrun the buffer once or several times.
    QNTbufoutkrnl one(a, sizeof a, &byBytes, passOn), two(b, sizeof b, &byBlocks, passOn);
    const char* pieces[] = {"abc", "defghijk", "", "lmnopqrstuvwxyz", "1"};
    for (const char* piece : pieces) {
      for (const char* c = piece; *c != 0; ++c) one.putc(*c);
      (void)two.puts(piece);  // the test reads what the device holds
      for (const char* c = piece; *c != 0; ++c) one.putc(*c);
      // write() refuses a length of 0, whereas puts() accepts an empty string, so the empty piece
      // is skipped here.
      if (*piece != 0) (void)two.write(piece, static_cast<int>(std::strlen(piece)));
      EXPECT_STREQ(one.text(), two.text());
      EXPECT_EQ(one.length(), two.length());
    }
    // Comparing the calls, not just the joined text, also checks that the pieces were split at the
    // same places.
    EXPECT_EQ(byBytes.calls(), byBlocks.calls());
    EXPECT_EQ(two.write(nullptr, 1), QNNprintCode::kOutBadArgument);
    EXPECT_EQ(two.write("x", 0), QNNprintCode::kOutBadArgument);
    EXPECT_EQ(two.puts(nullptr), QNNprintCode::kOutBadArgument);
  }
}

TEST(QNTbufoutkrnl, WithoutBufferIsFullAndDrops) {
  QNTbufoutkrnl d(nullptr, false);
  EXPECT_TRUE(d.isFull());
  EXPECT_EQ(d.putc('a'), 0);
  EXPECT_EQ(d.puts("abc"), 0);
  EXPECT_EQ(d.text(), nullptr);
  EXPECT_EQ(d.flush(true), 0);
  char buf[3];
  // Three bytes are enough for two characters and the NUL; the two bytes given further down make
  // the device full from the start.
  d.setBuffer(buf, 3);
  EXPECT_FALSE(d.isFull());
  EXPECT_EQ(d.putc('a'), 1);
  EXPECT_EQ(d.putc('b'), 1);
  EXPECT_TRUE(d.isFull());
  EXPECT_EQ(d.putc('c'), 0);
  EXPECT_STREQ(d.text(), "ab");
  // With no device behind it, a flush discards the text and makes room again.
  EXPECT_EQ(d.flush(false), 0);
  EXPECT_STREQ(d.text(), "");
  d.setBuffer(buf, 2);
  EXPECT_TRUE(d.isFull());
}

TEST(QNTbufoutkrnl, ClaimTakesWhatFitsBeforeTheLastByteOnly) {
  char buf[8];
  QNTbufoutkrnl d(buf, sizeof buf, nullptr, false);
  (void)d.puts("ab");  // the test reads what the device holds
  // claim() counts the bytes as written at once, so the caller must fill all of them before the
  // text is read.
  char* p = d.claim(3);
  ASSERT_EQ(p, buf + 2);
  std::memcpy(p, "cde", 3);
  EXPECT_STREQ(d.text(), "abcde");
  EXPECT_EQ(d.length(), 5);
  EXPECT_EQ(d.claim(3), nullptr);  // would take the NUL's byte
  EXPECT_EQ(d.length(), 5);
  EXPECT_NE(d.claim(2), nullptr);
  // Seven of the eight bytes are taken, yet a claim of nothing still yields the write position;
  // without a buffer it yields null.
  EXPECT_EQ(d.claim(0), buf + 7);
  EXPECT_EQ(d.claim(1), nullptr);
  QNTbufoutkrnl none(nullptr, false);
  EXPECT_EQ(none.claim(0), nullptr);
  EXPECT_EQ(none.claim(1), nullptr);
}

// A number that does not fit whole is cut (or passed on) exactly as the step-by-step
// writes always did it.
TEST(QNTbufprint, NumbersAtTheEndOfTheBufferAreCutAsBefore) {
  char buf[8];
  QNTbufprint p(buf, sizeof buf);
  // Seven characters fit: "abcd" leaves room for three digits of 123456, and the hex number is
  // dropped entirely.
  p << "abcd" << 123456 << QNmHex << 0xABCDEFu;
  EXPECT_STREQ(p.text(), "abcd123");
  RecordingDevice down;
  QNThbufout h(5, &down, true);
  QNTprint q(&h);
  // Pieces hold four characters. "12" and the padded "**-345" make "12**" and "-345", so a number
  // may be split between two pieces.
  q << 12 << QNTsetwf(6, '*') << -345 << QNmHEX8 << 0xBEEFu;
  (void)h.flush(false);
  EXPECT_EQ(down.text, "12**-3450000BEEF");
  EXPECT_EQ(down.calls(),
            (std::vector<std::string>{"puts:12**", "puts:-345", "puts:0000", "puts:BEEF"}));
}

TEST(QNThbufout, PassesOnFullPiecesAndHoldsTheRestUntilFlush) {
  RecordingDevice down;
  QNThbufout h(5, &down, true);
  (void)h.puts("0123456789");  // the test reads what the device holds
  EXPECT_EQ(down.calls(), (std::vector<std::string>{"puts:0123", "puts:4567"}));
  EXPECT_STREQ(h.text(), "89");
  EXPECT_EQ(h.flush(false), 0);
  EXPECT_EQ(down.calls().back(), "puts:89");
  EXPECT_EQ(down.text, "0123456789");
}

TEST(QNThbufout, FlushSyncAlsoFlushesDownstream) {
  RecordingDevice down;
  // The unusual result reveals whether the downstream flush was called and its value returned.
  down.flushResult = -5;
  QNThbufout h(8, &down, true);
  (void)h.puts("ab");  // the test reads what the device holds
  EXPECT_EQ(h.flush(true), -5);
  EXPECT_EQ(down.calls(), (std::vector<std::string>{"puts:ab", "flush:1"}));
  EXPECT_EQ(h.flush(false), -5);  // nothing held: only the downstream flush
  EXPECT_EQ(down.calls().back(), "flush:0");
  (void)h.puts("cd");  // the test reads what the device holds
  // With text held and no sync asked for, the text is passed on and the downstream flush is left
  // out, hence 0 and not -5.
  EXPECT_EQ(h.flush(false), 0);
  EXPECT_EQ(down.calls().back(), "puts:cd");
}

TEST(QNThbufout, WithoutPassingOnIsABoundedScratchText) {
  RecordingDevice down;
  QNThbufout h(4, &down, false);
  (void)h.puts("abcdef");  // the test reads what the device holds
  EXPECT_STREQ(h.text(), "abc");
  // Passing on is off, so the flush empties the text without touching the device given to the
  // constructor.
  EXPECT_EQ(h.flush(true), 0);
  EXPECT_STREQ(h.text(), "");
  EXPECT_TRUE(down.calls().empty());
  QNThbufout noDown(4, nullptr, true);
  (void)noDown.puts("abcdef");  // the test reads what the device holds
  EXPECT_STREQ(noDown.text(), "abc");
  QNThbufout tiny(2, &down, true);
  EXPECT_EQ(tiny.text(), nullptr);
  EXPECT_EQ(tiny.putc('a'), 0);
}

TEST(QNThbufout, DestroyedWhileInAFanOut) {
  RecordingDevice keep;
  QNTmultiout m(&keep);
  {
    // Destroyed at the end of this block while still listed in m. It has to leave the list by
    // itself, or the next puts would reach a dead device.
    QNThbufout h(16, nullptr, false);
    m.add(&h);
    m.puts("x");
    EXPECT_STREQ(h.text(), "x");
  }
  EXPECT_FALSE(m.isEmpty());
  m.puts("y");
  EXPECT_EQ(keep.text, "xy");
}

TEST(QNTmprint, ChangesTheSinksOfItsFanOut) {
  QNTmprint unbound;
  RecordingDevice a, b;
  // Without a fan-out there is no list to add to, so the call has no effect and later output is
  // dropped.
  unbound.addDevice(&a);
  EXPECT_FALSE(unbound.hasDevice(&a));
  EXPECT_TRUE(unbound.noDevices());
  unbound << "dropped";

  QNTmultiout m;
  QNTmprint p(&m);
  EXPECT_EQ(p.multi(), &m);
  EXPECT_TRUE(p.noDevices());
  p.addDevice(&a);
  p.addDevice(&b);
  // Added a second time on purpose: if it were listed twice, its text would come out doubled.
  p.addDevice(&a);
  EXPECT_TRUE(p.hasDevice(&a));
  p << QNmLock << "v=" << 7 << QNmEnd;
  EXPECT_EQ(a.text, "v=7\n");
  EXPECT_EQ(b.text, "v=7\n");
  p.removeDevice(&a);
  p << "b";
  EXPECT_EQ(a.text, "v=7\n");
  EXPECT_EQ(b.text, "v=7\nb");
  p.removeAllDevices();
  EXPECT_TRUE(p.noDevices());
  p.setMulti(nullptr);
  EXPECT_EQ(p.multi(), nullptr);
  p << "to null";
  QNTmprint nullBound(nullptr);
  EXPECT_TRUE(nullBound.noDevices());
}

TEST(QNTastrs, StreamingAppendsToItsOwnText) {
  QNTastrs s;
  s << "n=" << QNmHex << 255 << ' ' << -1LL;
  EXPECT_STREQ(s.text(), "n=ff -1");
  EXPECT_EQ(s.length(), 7);
  s.clear();
  EXPECT_EQ(s.length(), 0);
  s << "again";
  EXPECT_STREQ(s.text(), "again");
  // Assignment replaces the text, and the next output continues behind the assigned characters.
  s = "replaced";
  s << "+";
  EXPECT_STREQ(s.text(), "replaced+");
}

TEST(QNTastrs, CopyIntoAStringSharesTheBlockAndSurvivesClear) {
  QNTastrs s;
  s << "shared text " << 42;
  QNTastr copy = s;
  // Equal pointers prove that the copy shares the block. Writing to s after clear() must therefore
  // use another block, or the copy would change too.
  EXPECT_EQ(copy.text(), s.text());
  s.clear();
  s << "new";
  EXPECT_STREQ(copy.text(), "shared text 42");
  EXPECT_STREQ(s.text(), "new");
}
