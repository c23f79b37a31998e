/*
 * Compares the system variable table with a written-out copy, then checks the web process's
 * variable objects built from it and the special variable classes. The first test walks the ids in
 * order and looks each up by number and by name. The second builds the web list, which needs
 * initSysvarTable to have run, and holds each object against its table row. The later tests use
 * objects of their own, so they neither depend on that list nor change it.
 */
#include <cstdint>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/sysvar/QNTsvarManager.h"
#include "app/common/QNTvarIP.h"
#include "app/common/QNTvarParport.h"
#include "app/common/QNTvarSminmax.h"
#include "app/common/QNTvarStr16.h"
#include "app/common/QNTvarTLinput.h"
#include "app/common/SysvarTable.h"
#include "app/common/WebSysvarTable.h"

namespace {

// id, type letter, name ("-" for none) and the class of the web process ("-" for none),
// written down from the unit's documented table.
const char kTable[] =
    "0 s PASSWD QNTsvarString\n"
    "1 l TIMEZONE QNTsvarSlong\n"
    "2 s DEVNAME QNTsvarString\n"
    "3 u ETH0IP QNTvarIP\n"
    "4 u ETH0MASK QNTvarIP\n"
    "5 u ETH0GATEW QNTvarIP\n"
    "6 u ETH0DNS QNTvarIP\n"
    "7 l ETH0DHCP QNTsvarSlong\n"
    "8 u ETH1IP QNTvarIP\n"
    "9 u ETH1MASK QNTvarIP\n"
    "10 u ETH1GATEW QNTvarIP\n"
    "11 u ETH1DNS QNTvarIP\n"
    "12 l ETH1DHCP QNTsvarSlong\n"
    "13 l ROUTING QNTsvarSlong\n"
    "14 s NTPSERVER QNTsvarString\n"
    "15 u SCREENTIMO QNTsvarUlong\n"
    "16 s TAVIXSERVER QNTsvarString\n"
    "17 u AUTOANSWER QNTsvarUlong\n"
    "18 u - -\n"
    "19 s TAVIXGROUP QNTsvarString\n"
    "20 s TAVIXPASSWD QNTsvarString\n"
    "21 u WIFIPROTO QNTsvarUlong\n"
    "22 s WIFIESSID QNTsvarString\n"
    "23 s WIFIKEY QNTsvarString\n"
    "24 u PUSHPORT QNTsvarUlong\n"
    "25 u RECIRTP1 QNTsvarUlong\n"
    "26 u RECIRTP2 QNTsvarUlong\n"
    "27 u RECIRTP3 QNTsvarUlong\n"
    "28 l STREAMIFC QNTsvarSlong\n"
    "29 l TAVIXLISTEN QNTsvarSlong\n"
    "30 b sPPINPUT QNTvarParport\n"
    "31 b sPPOUTPUT QNTvarParport\n"
    "32 u VISIBILITY QNTsvarUlong\n"
    "33 s SIPUSER QNTsvarString\n"
    "34 s SIPPASSWD QNTsvarString\n"
    "35 u SIPPORT QNTsvarUlong\n"
    "36 s SIPSERVER QNTsvarString\n"
    "37 s SIPDOMAIN QNTsvarString\n"
    "38 u AUTOREDIAL QNTsvarUlong\n"
    "39 l - -\n"
    "40 l LOOPMODE QNTsvarSlong\n"
    "41 l INLEVELL QNTsvarSlong\n"
    "42 l INLEVELR QNTsvarSlong\n"
    "43 l MICINGAINL QNTsvarSlong\n"
    "44 l MICINGAINR QNTsvarSlong\n"
    "45 l INSRC QNTsvarSlong\n"
    "46 l TLXMT QNTsvarSlong\n"
    "47 l TLRCV QNTvarTLinput\n"
    "48 u AUTOBACKF QNTsvarUlong\n"
    "49 u UMTSCTRY QNTsvarUlong\n"
    "50 s UMTSDIALN QNTsvarString\n"
    "51 s UMTSPIN QNTsvarString\n"
    "52 u UMTSPROTO QNTsvarUlong\n"
    "53 s UMTSACCNAM QNTsvarString\n"
    "54 s UMTSACCPWD QNTsvarString\n"
    "55 s UMTSACCURL QNTsvarString\n"
    "56 u sENCMODE QNTsvarUlong\n"
    "57 u sMINBR QNTsvarUlong\n"
    "58 u sMAXBR QNTsvarUlong\n"
    "59 l TXMODE QNTsvarSlong\n"
    "60 u MCASTTTL QNTsvarUlong\n"
    "61 l LAYER2PT QNTsvarSlong\n"
    "62 u - -\n"
    "63 u - -\n"
    "64 u - -\n"
    "65 u - -\n"
    "66 u sMINDECBUF QNTsvarUlong\n"
    "67 u - -\n"
    "68 u sMAXDECBUF QNTsvarUlong\n"
    "69 u - -\n"
    "70 u - -\n"
    "71 u - -\n"
    "72 u - -\n"
    "73 u - -\n"
    "74 u - -\n"
    "75 u - -\n"
    "76 u sPROFILE QNTsvarUlong\n"
    "77 s GPIOSRC1 QNTsvarString\n"
    "78 s GPIOSRC2 QNTsvarString\n"
    "79 l - -\n"
    "80 s TLSRCNAME QNTvarStr16\n"
    "81 s TLDSTNAME QNTvarStr16\n"
    "82 l BADTHRESH QNTvarSminmax\n"
    "83 u DEFSTATUS QNTsvarUlong\n"
    "84 l HTTPPORT QNTvarSminmax\n"
    "85 u AESMODE QNTsvarUlong\n"
    "86 s SERIALNUM QNTsvarString\n"
    "87 l LINEINGAINL QNTsvarSlong\n"
    "88 l LINEINGAINR QNTsvarSlong\n"
    "89 l - -\n"
    "90 u - -\n";

// Turns the class into the word used in the last column of the table. A value outside the listed
// ones gives a question mark, which matches no row and so fails the comparison.
const char* className(SysvarWebClass c) {
  switch (c) {
    case SysvarWebClass::kNone: return "-";
    case SysvarWebClass::kString: return "QNTsvarString";
    case SysvarWebClass::kSlong: return "QNTsvarSlong";
    case SysvarWebClass::kUlong: return "QNTsvarUlong";
    case SysvarWebClass::kIP: return "QNTvarIP";
    case SysvarWebClass::kStr16: return "QNTvarStr16";
    case SysvarWebClass::kSminmax: return "QNTvarSminmax";
    case SysvarWebClass::kTLinput: return "QNTvarTLinput";
    case SysvarWebClass::kParport: return "QNTvarParport";
  }
  return "?";
}

TEST(SysvarTable, EveryIdWithLetterNameAndWebClass) {
  std::istringstream in(kTable);
  int id = 0;
  std::string type, name, cls;
  int rows = 0;
  // The columns are split at white space, so an empty one would shift the rest of the row; that is
  // why a missing name or class is written as a hyphen.
  while (in >> id >> type >> name >> cls) {
    SCOPED_TRACE(id);
    // Ids must run from 0 without a gap. The test stops at the first mismatch, since the rows
    // after it would fail too.
    ASSERT_EQ(rows, id);
    const SysvarInfo* info = sysvarInfo(id);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(id, info->id);
    EXPECT_EQ(type[0], info->type);
    // A row without a name holds a null pointer in the table, which is turned into the hyphen
    // before comparing.
    EXPECT_EQ(name, info->name == nullptr ? "-" : info->name);
    EXPECT_EQ(cls, className(info->webClass));
    EXPECT_EQ(type[0], sysvarType(id));
    if (name != "-") {
      EXPECT_EQ(id, sysvarIdOf(name.c_str()));
    }
    ++rows;
  }
  // Ids 0 to 90 make 91 rows, so -1 and 91 below are the nearest numbers outside the table.
  EXPECT_EQ(QNNsysvar::kCount, rows);
  EXPECT_EQ(nullptr, sysvarInfo(-1));
  EXPECT_EQ(nullptr, sysvarInfo(91));
  EXPECT_EQ(0, sysvarType(91));
  // The lookup by name respects capitals: PASSWD is id 0, but its small-letter form is not found.
  // A null name is answered with -1 as well.
  EXPECT_EQ(-1, sysvarIdOf("passwd"));
  EXPECT_EQ(-1, sysvarIdOf(nullptr));
  EXPECT_EQ(84, QNNsysvar::HTTPPORT);
  EXPECT_EQ(30, QNNsysvar::sPPINPUT);
}

TEST(WebSysvarTable, SeventyFourObjectsInRegistrationOrder) {
  initSysvarTable();
  // A second call must leave the list as it was; objects registered twice would upset the counts
  // below.
  initSysvarTable();
  QNTsvarBase* const* list = webSysvarList();
  std::set<int32_t> seen;
  int n = 0;
  // The list ends with a null pointer, and its positions run parallel to webSysvarOrder.
  for (; list[n] != nullptr; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(webSysvarOrder[n], list[n]->id());
    const SysvarInfo* info = sysvarInfo(list[n]->id());
    ASSERT_NE(nullptr, info);
    EXPECT_STREQ(info->name, list[n]->name());
    EXPECT_EQ(info->type, list[n]->type());
    // The objects have not been added to a manager at this point.
    EXPECT_EQ(nullptr, list[n]->manager());
    seen.insert(list[n]->id());
  }
  EXPECT_EQ(QNNwebSysvar::kCount, n);
  // The set drops repeated ids, so a size of 74 along with n shows that no variable is listed
  // twice.
  EXPECT_EQ(size_t{74}, seen.size());
  // These 17 ids are the table rows without a name and class. They have no object, which leaves 91
  // - 17 = 74.
  for (int id : {18, 39, 62, 63, 64, 65, 67, 69, 70, 71, 72, 73, 74, 75, 79, 89, 90}) {
    EXPECT_EQ(nullptr, webSysvar(id)) << id;
    EXPECT_EQ(0u, seen.count(id)) << id;
  }
  // webSysvar hands out the base class, so the cast is what proves that an object of the right
  // special class was built.
  auto* rcv = dynamic_cast<QNTvarTLinput*>(webSysvar(QNNsysvar::TLRCV));
  ASSERT_NE(nullptr, rcv);
  // The receive variable must point at the registered transmit object itself, not at another
  // object with the same id.
  EXPECT_EQ(webSysvar(QNNsysvar::TLXMT), rcv->transmit());
  EXPECT_NE(nullptr, dynamic_cast<QNTvarIP*>(webSysvar(QNNsysvar::ETH1DNS)));
  EXPECT_NE(nullptr, dynamic_cast<QNTvarStr16*>(webSysvar(QNNsysvar::TLDSTNAME)));
  EXPECT_NE(nullptr, dynamic_cast<QNTvarParport*>(webSysvar(QNNsysvar::sPPINPUT)));
  auto* port = dynamic_cast<QNTvarSminmax*>(webSysvar(QNNsysvar::HTTPPORT));
  ASSERT_NE(nullptr, port);
  EXPECT_EQ(1, port->minimum());
  EXPECT_EQ(65535, port->maximum());
  auto* bad = dynamic_cast<QNTvarSminmax*>(webSysvar(QNNsysvar::BADTHRESH));
  ASSERT_NE(nullptr, bad);
  // The start value lies outside the range on purpose of the check: -1 is what get returns until a
  // value has been set.
  EXPECT_EQ(-1, bad->get());
  EXPECT_FALSE(bad->received());
  EXPECT_FALSE(bad->isChanged());
  EXPECT_EQ(0, dynamic_cast<QNTsvarUlong*>(webSysvar(QNNsysvar::sPROFILE))->get());
  EXPECT_TRUE(webSysvar(QNNsysvar::PASSWD)->getText().isEmpty());
}

TEST(QNTvarSminmax, ClampsIntoItsRange) {
  // The start value is one below the minimum and is not clamped: 0 for the range 1 to 65535 here,
  // -1 for 0 to 100 further down. A variable that was never set can thus be told from one set to
  // its minimum.
  QNTvarSminmax port(84, "HTTPPORT", 1, 65535);
  EXPECT_EQ(0, port.get());
  EXPECT_FALSE(port.received());
  struct Case {
    int32_t in;
    int32_t stored;
  };
  // Values outside the range are stored as the nearer end and not refused: 70000 becomes 65535,
  // while 0, -5 and INT32_MIN become 1.
  const Case cases[] = {{0, 1}, {70000, 65535}, {80, 80}, {-5, 1}, {65535, 65535}, {INT32_MIN, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    port.set(c.in);
    EXPECT_EQ(c.stored, port.get());
    EXPECT_TRUE(port.received());
  }
  QNTvarSminmax bad(82, "BADTHRESH", 0, 100);
  EXPECT_EQ(-1, bad.get());
  EXPECT_FALSE(bad.received());
  EXPECT_FALSE(bad.isChanged());
  EXPECT_EQ(1, bad.setText("-1"));  // clamps to 0, which differs from the initial -1
  EXPECT_EQ(0, bad.get());
  EXPECT_TRUE(bad.received());
}

TEST(QNTvarSminmax, CurrentValueRecordsNoChange) {
  QNTsvarManager manager;
  QNTvarSminmax port(84, "HTTPPORT", 1, 65535);
  ASSERT_EQ(1, manager.add(&port, 84, "HTTPPORT"));
  port.set(443);
  EXPECT_EQ(1, manager.changedCount());
  // Forgets the change to 443, so the counts that follow belong to the later calls alone.
  manager.clearChanged();
  // Setting the value already held returns 0 and must not mark the variable as changed with the
  // manager.
  EXPECT_EQ(0, port.set(443));
  EXPECT_EQ(0, port.set(443));
  EXPECT_EQ(0, manager.changedCount());
  EXPECT_FALSE(port.isChanged());
  // 70000 is clamped to 65535, which differs from 443, so this counts as one change.
  port.set(70000);
  EXPECT_EQ(65535, port.get());
  EXPECT_EQ(1, manager.changedCount());
}

TEST(QNTvarIP, StrictDottedQuad) {
  QNTvarIP ip(3, "ETH0IP");
  ASSERT_EQ(1, ip.setText("192.168.1.10"));
  // The first part is the highest byte: 192, 168, 1 and 10 are C0, A8, 01 and 0A.
  EXPECT_EQ(0xC0A8010Au, ip.get());
  EXPECT_STREQ("192.168.1.10", ip.getText().text());
  // Refused are a missing part, trailing text or a trailing space, a part above 255, an empty
  // text, an empty part and a host name. Each returns 0 and leaves the earlier address in place.
  for (const char* refused :
       {"192.168.1", "192.168.1.10x", "256.1.1.1", "", "1..2.3", "1.2.3.4 ", "host"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(0, ip.setText(refused));
    EXPECT_EQ(0xC0A8010Au, ip.get());
  }
  ip.set(0xFFFFFF00u);
  EXPECT_STREQ("255.255.255.0", ip.getText().text());
}

TEST(QNTvarStr16, KeepsSixteenCharacters) {
  QNTvarStr16 name(80, "TLSRCNAME");
  // Twenty letters are cut after the sixteenth, P, and the call still returns 1. The text of
  // exactly sixteen characters further down is kept whole, so no place is lost to a terminator.
  EXPECT_EQ(1, name.setText("ABCDEFGHIJKLMNOPQRST"));
  EXPECT_STREQ("ABCDEFGHIJKLMNOP", name.get().text());
  EXPECT_EQ(1, name.setText("short"));
  EXPECT_STREQ("short", name.getText().text());
  EXPECT_EQ(1, name.setText("0123456789abcdef"));
  EXPECT_STREQ("0123456789abcdef", name.get().text());
  EXPECT_EQ(1, name.setText(""));
  EXPECT_TRUE(name.get().isEmpty());
}

TEST(QNTvarParport, TextAndMessageFifteenItem) {
  // A null start value gives eight zero bytes, shown as sixteen hex digits.
  QNTvarParport out(nullptr, 31, "sPPOUTPUT");
  EXPECT_STREQ("0000000000000000", out.getText().text());
  const uint8_t bytes[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  out.set(bytes);
  EXPECT_STREQ("0001020304050607", out.getText().text());
  QNTudpcommMsg msg(0, 64);
  out.encode(msg);
  // The item is 20 bytes long: the id 31, the type letter and the size 8 take four bytes each with
  // the lowest byte first, and the eight data bytes follow.
  const uint8_t expected[] = {31, 0, 0, 0, 'b', 0, 0, 0, 8, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7};
  ASSERT_EQ(static_cast<int>(sizeof expected), msg.length());
  EXPECT_EQ(0, std::memcmp(expected, msg.payload(), sizeof expected));
  const uint8_t initial[8] = {9, 9, 9, 9, 9, 9, 9, 10};
  QNTvarParport in(initial, 30, "sPPINPUT");
  // Each byte gives two capital hex digits, so 9 becomes 09 and the final 10 becomes 0A.
  EXPECT_STREQ("090909090909090A", in.getText().text());
  EXPECT_EQ(8, in.size());
}

TEST(QNTvarTLinput, StreamListOfTheUnitFile) {
  QNTsvarSlong xmt(46, "TLXMT");
  // The variable keeps the pointer to xmt, so xmt is declared first and outlives it.
  QNTvarTLinput rcv(47, "TLRCV", &xmt);
  EXPECT_EQ('l', rcv.type());
  EXPECT_EQ(0, rcv.get());
  EXPECT_EQ(&xmt, rcv.transmit());
  EXPECT_EQ(0, rcv.streams().count());
}

}  // namespace
