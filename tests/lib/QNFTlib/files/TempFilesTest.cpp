/*
 * Checks the helpers that create temporary files, either with a random ending or with a running
 * number, and then small text tools: a bounded copy, debug output by id, hexadecimal digits, GUID
 * text and a hex dump. The file tests work in a fresh unit root and look at the real file behind
 * each unit path for its mode, its content or its absence. Several helpers carry state from call
 * to call, such as the running number, the write cursor and the dump position, so the order of the
 * calls decides the expected values.
 */
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "QNFTlib/files/QNTdbgChannel.h"
#include "QNFTlib/files/QNTguid.h"
#include "QNFTlib/files/QNThexDump.h"
#include "QNFTlib/files/QNThexWriter.h"
#include "QNFTlib/files/QNTnumberedNames.h"
#include "QNFTlib/files/QNTtextCopy.h"
#include "QNFTlib/files/QNTtmpPath.h"
#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/strings/QNTastr.h"
#include "support/UnitRoot.h"

namespace {

// A file that cannot be examined gives 0, which the tests use as the sign that it has been
// removed.
mode_t modeOf(const std::string& real) {
  struct stat st;
  return stat(real.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(createTempFile, PrivateFileAndNoDescriptorLeft) {
  qntest::UnitRoot root;
  // Counted before the file is created: exactly one descriptor more may be open until fclose, so a
  // second one left behind would show.
  const int before = qntest::openDescriptors();
  char* name = nullptr;
  FILE* f = createTempFile(QNTtmpPath("/flash/conf"), &name);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(name, nullptr);
  const std::string text(name);
  EXPECT_EQ(text.rfind("/flash/conf/tmpQK-", 0), 0u) << text;
  EXPECT_EQ(text.size(), std::strlen("/flash/conf/tmpQK-") + 6);
  EXPECT_EQ(modeOf(root.real(text)), 0600u);
  EXPECT_EQ(qntest::openDescriptors(), before + 1);
  // Close-on-exec keeps the open file from being inherited by programs started meanwhile.
  EXPECT_NE(fcntl(fileno(f), F_GETFD) & FD_CLOEXEC, 0);
  fputs("data", f);
  fclose(f);
  EXPECT_EQ(qntest::openDescriptors(), before);
  EXPECT_EQ(root.readFile(text), "data");
  QNTtmpPath owner(name);
  // The name was allocated for the caller, who frees it. The removal below still works, so owner
  // must hold a copy of its own.
  free(name);
  owner.removeFile();
  EXPECT_EQ(modeOf(root.real(text)), 0u);
  EXPECT_EQ(owner.path(), nullptr);
}

TEST(createTempFile, DefaultDirectoryAndStringName) {
  qntest::UnitRoot root;
  QNTastr name("old");
  FILE* f = createTempFile(QNTtmpPath(), &name);
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_EQ(std::string(name.text()).rfind("/tmp/tmpQK-", 0), 0u) << name.text();
  EXPECT_EQ(modeOf(root.real(name.text())), 0600u);
  // On failure the string is emptied, so the name of the earlier file does not remain in it.
  FILE* none = createTempFile(QNTtmpPath("/tmp/missing"), &name);
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(name.isEmpty());
}

TEST(QNTnumberedName, CountsAndSkipsExistingNames) {
  qntest::UnitRoot root;
  root.writeFile("/tmp/abc000001.log", "taken");
  QNTnumberedName names;
  names.setPattern("abcXXXXXX.log");
  EXPECT_STREQ(names.next(), "/tmp/abc000000.log");
  // The call creates the file and does not just choose a name, which is what reserves the number.
  EXPECT_EQ(modeOf(root.real("/tmp/abc000000.log")), 0600u);
  // Number 1 is taken, so the count goes from 0 to 2 and the existing file is left as it was.
  EXPECT_STREQ(names.next(), "/tmp/abc000002.log");
  EXPECT_EQ(root.readFile("/tmp/abc000001.log"), "taken");
  EXPECT_TRUE(names.remove());
  EXPECT_FALSE(names.remove());
  // A pattern without the six X falls back to the default name, and the count goes on at 3 instead
  // of starting again.
  names.setPattern("no-placeholder");
  EXPECT_STREQ(names.next(), "/tmp/qktemp000003.tmp");
}

TEST(QNTnumberedName, NumbersStayWithinSixDigits) {
  // Deriving gives access to the counter, so the test can start at the last number without
  // creating a million files.
  struct NearTheEnd : QNTnumberedName {
    NearTheEnd() { counter_ = kLastNumber; }
  };
  qntest::UnitRoot root;
  NearTheEnd names;
  names.setPattern("endXXXXXX");
  root.writeFile("/tmp/end000000", "taken");
  EXPECT_STREQ(names.next(), "/tmp/end999999");
  // After 999999 the count wraps to 0; that name is taken, so 1 is next.
  EXPECT_STREQ(names.next(), "/tmp/end000001");
  EXPECT_EQ(root.readFile("/tmp/end000000"), "taken");
}

TEST(QNTnumberedName, MissingDirectoryEndsTheSearch) {
  qntest::UnitRoot root;
  QNTnumberedName names;
  names.setPattern("sub/xXXXXXX");
  EXPECT_EQ(names.next(), nullptr);
  // One attempt is enough: with the directory missing, no other number could succeed.
  EXPECT_EQ(names.counter(), 1);
}

TEST(QNTnumberedNames, RemoveAllDeletesEveryFile) {
  qntest::UnitRoot root;
  QNTnumberedNames names;
  FILE* f = names.nextFile();
  ASSERT_NE(f, nullptr);
  fclose(f);
  ASSERT_NE(names.next(), nullptr);
  ASSERT_EQ(names.names().size(), 2u);
  // The path is copied first because removeAll empties the list it comes from.
  const std::string first = root.real(names.names()[0]);
  names.removeAll();
  EXPECT_TRUE(names.names().empty());
  EXPECT_EQ(modeOf(first), 0u);
  EXPECT_EQ(modeOf(root.real("/tmp/qktemp000001.tmp")), 0u);
}

TEST(QNTtextCopy, CopiesUpToTheLimit) {
  QNTtextCopy copy;
  copy.set("abcdef", 3);
  EXPECT_STREQ(copy.text(), "abc");
  EXPECT_EQ(copy.length(), 3);
  // A limit of 0 means no limit, not an empty copy.
  copy.set("abcdef", 0);
  EXPECT_STREQ(copy.text(), "abcdef");
  copy.set(nullptr, 3);
  EXPECT_EQ(copy.text(), nullptr);
  EXPECT_EQ(copy.length(), 0);
}

TEST(QNTdbgChannel, EnabledIdsAndOutput) {
  QNTdbgChannel dbg("mod");
  dbg.enable(0, true);
  EXPECT_FALSE(dbg.isEnabled(0));
  dbg.enable(7, true);
  dbg.enable(7, true);
  // Enabling twice and disabling once leaves the id off, so repeated calls are not counted.
  dbg.enable(7, false);
  EXPECT_FALSE(dbg.isEnabled(7));
  // There is room for 20 ids; the 21st is dropped without disturbing the others.
  for (uint32_t id = 1; id <= 21; ++id) dbg.enable(id, true);
  EXPECT_TRUE(dbg.isEnabled(20));
  EXPECT_FALSE(dbg.isEnabled(21));
  testing::internal::CaptureStderr();
  // The first number is just printed in the parentheses, the second is the id that decides. Ids 0
  // and 21 are not enabled, so those lines vanish, while print asks for no id.
  dbg.printIf(12, 3, "x=%d", 5);
  dbg.printIf(13, 0, "never");
  dbg.printIf(14, 21, "never");
  dbg.print(15, "%s", "!");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "mod (12): x=5mod (15): !");
}

TEST(QNThexWriter, DigitsMostSignificantFirst) {
  char buffer[40] = {};
  char* cursor = buffer;
  QNThexWriter lower(&cursor, false);
  lower.put8(0xAB);
  lower.put16(0x0C0D);
  // Both writers advance the same cursor, so this one continues where the other stopped: 2 + 4 + 8
  // + 16 = 30 digits in all.
  QNThexWriter upper(&cursor, true);
  upper.put32(0xDEADBEEF);
  upper.put64(0x0123456789ABCDEFull);
  EXPECT_STREQ(buffer, "ab0c0dDEADBEEF0123456789ABCDEF");
  EXPECT_EQ(cursor - buffer, 30);
}

TEST(QNTguid, TextForms) {
  QNTguid g;
  EXPECT_TRUE(g.isNull());
  g.data1 = 0x12345678;
  g.data2 = 0x9ABC;
  g.data3 = 0xDEF0;
  g.setLow64(0x0102030405060708ull);
  g.valid = true;
  char text[QNTguid::kTextSize];
  EXPECT_STREQ(g.toText(text, true), "{12345678-9ABC-DEF0-0102-030405060708}");
  EXPECT_STREQ(g.toText(text, false), "{12345678-9abc-def0-0102-030405060708}");
  EXPECT_EQ(g.low64(), 0x0102030405060708ull);
  // The low half is stored with its most significant byte first, whatever the byte order of the
  // machine.
  EXPECT_EQ(g.data4[0], 1);
  QNTguid copy = g;
  EXPECT_TRUE(copy.equals(g));
  copy.data4[7] = 0;
  EXPECT_FALSE(copy.equals(g));
  g.valid = false;
  // Without the valid mark the fill character stands in for the digits. With 0x7F the text ends
  // after the brace, with a star the full layout is kept.
  g.setFill('\x7F');
  EXPECT_STREQ(g.toText(text, true), "{");
  g.setFill('*');
  EXPECT_STREQ(g.toText(text, true), "{********-****-****-****-************}");
}

TEST(QNThexDump, TwoLinesAndContinuation) {
  uint8_t data[20];
  for (int i = 0; i < 20; ++i) data[i] = static_cast<uint8_t>(0x41 + i);
  // In the text column 0xC1 appears as A, its value without the top bit (0x41), while 0x7F and
  // 0x0A become dots.
  data[1] = 0xC1;
  data[2] = 0x7F;
  data[3] = 0x0A;
  QNTastrs out;
  QNThexDump dump(data, 0x100);
  // Twenty bytes with an indent of 2 make one full line of 16 and one of 4, padded with __ in the
  // hex column but not in the text.
  dump.print(out, 20, 2);
  const std::string expected =
      "  0x00000100: 41 C1 7F 0A 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 [AA..EFGHIJKLMNOP]\n"
      "  0x00000110: 51 52 53 54 __ __ __ __ __ __ __ __ __ __ __ __ [QRST]\n";
  EXPECT_EQ(std::string(out.text()), expected);
  out.clear();
  out << 255;
  EXPECT_STREQ(out.text(), "255");  // the format is back at its defaults
  QNThexDump more(data, 0);
  out.clear();
  more.print(out, 0, 0);
  EXPECT_STREQ(out.text(), "");
  more.print(out, 1, 0);
  // The dump remembers its position, so the second call shows address 1 and the byte 0xC1.
  more.print(out, 1, 0);
  std::string gaps;
  for (int i = 0; i < 15; ++i) gaps += " __";
  EXPECT_EQ(std::string(out.text()),
            "0x00000000: 41" + gaps + " [A]\n0x00000001: C1" + gaps + " [A]\n");
}

}  // namespace
