// The routing-daemon driver: every command text, stream addresses of both blocks
// (checked against python3's ipaddress), cleaned names, pins, GPIO source forms, level
// watches, the batch limits, the line assembly and every reply kind with its errors.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/tessline/QNTtlDriverBase.h"
#include "QNFTlib/tessline/QNTtlDriverErrors.h"
#include "support/UnitRoot.h"

namespace {

// A driver whose sends are recorded.
class RecordingDriver : public QNTtlDriverBase {
 public:
  // Records the text before returning the chosen result, so a send that is made to fail is still
  // counted in sent.
  int sendLine(const char* text) override {
    sent.emplace_back(text);
    return result;
  }
  // Puts bytes into the receive buffer as the transport would.
  void feed(const std::string& bytes) {
    int space = 0;
    // receiveSpace() hands out the free part of the driver's buffer and its size. The bytes become
    // visible to nextLine() through commitReceived(), so the copy has to come between the two.
    char* into = receiveSpace(space);
    ASSERT_NE(nullptr, into);
    ASSERT_LE(static_cast<int>(bytes.size()), space);
    std::memcpy(into, bytes.data(), bytes.size());
    ASSERT_EQ(0, commitReceived(static_cast<int>(bytes.size())));
  }
  // Returns the next line, or the result in angle brackets when there is none: "<0>" for an
  // incomplete line, "<-n>" for an error. size is what nextLine() is told; the array here is
  // larger than the 1500 bytes the receive buffer takes.
  std::string line(int size = 200) {
    char out[1600];
    const int n = nextLine(out, size);
    return n > 0 ? std::string(out) : "<" + std::to_string(n) + ">";
  }
  std::vector<std::string> sent;
  int result = 0;
};

// One row of the command table: a call on a fresh driver, the result it must return and the exact
// text it must send.
struct CommandCase {
  const char* what;
  // Takes the base class, so the generic lambdas of the table are instantiated for QNTtlDriverBase
  // and reach its methods, with sendLine() as the virtual step into the recorder.
  std::function<int(QNTtlDriverBase&)> call;
  int result;
  // A refused command must leave sent empty, so a null here checks that arguments are tested
  // before anything goes out.
  const char* text;  // null: nothing sent
};

TEST(QNTtlDriver, CommandTexts) {
  const CommandCase cases[] = {
      {"login", [](auto& d) { return d.login("admin"); }, 0, "LOGIN admin\n"},
      {"login null", [](auto& d) { return d.login(nullptr); }, 0, "LOGIN\n"},
      {"login empty", [](auto& d) { return d.login(""); }, 0, "LOGIN\n"},
      {"login 51", [](auto& d) { return d.login(std::string(51, 'n').c_str()); }, kTlTooLong,
       nullptr},
      {"login 50", [](auto& d) { return d.login(std::string(50, 'n').c_str()); }, 0,
       "LOGIN nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\n"},
      {"ver", [](auto& d) { return d.queryVersion(); }, 0, "VER\n"},
      {"nic", [](auto& d) { return d.setNicAddress(0xC0A8010Au); }, 0,
       "SET NIC_IPADDR:\"192.168.1.10\"\n"},
      {"src", [](auto& d) { return d.setSource(1, "Studio 1", 5, 240, 0); }, 0,
       "SRC 1 PSNM:\"Studio 1\" RTPE:1 RTPA:\"239.192.0.5\" NCHN:2 INGN:0 SHAB:0 RTPP:240\n"},
      {"src second block", [](auto& d) { return d.setSource(1, "Studio 1", -5, 240, -3); }, 0,
       "SRC 1 PSNM:\"Studio 1\" RTPE:1 RTPA:\"239.193.0.5\" NCHN:2 INGN:-3 SHAB:0 RTPP:240\n"},
      {"src none", [](auto& d) { return d.setSource(1, "", 0, 240, 0); }, 0,
       "SRC 1 PSNM:\"\" RTPE:0 RTPA:\"0.0.0.0\" NCHN:2 INGN:0 SHAB:0 RTPP:240\n"},
      {"src no name", [](auto& d) { return d.setSource(1, "", 5, 240, 0); }, kTlSourceWithoutName,
       nullptr},
      {"src 0x8000", [](auto& d) { return d.setSource(1, "a", 0x8000, 240, 0); }, kTlBadStream,
       nullptr},
      {"src 0", [](auto& d) { return d.setSource(0, "a", 1, 240, 0); }, kTlBadNumber, nullptr},
      {"src8", [](auto& d) { return d.setSource8(2, "Eight", 7, 1); }, 0,
       "SRC 2 PSNM:\"Eight\" RTPE:1 RTPA:\"239.192.0.7\" NCHN:8 INGN:1 SHAB:0\n"},
      {"src query", [](auto& d) { return d.querySources(); }, 0, "SRC\n"},
      {"dst", [](auto& d) { return d.setDestination(1, "", 0x10005, 0); }, 0,
       "DST 1 NAME:\"\" INGN:0 ADDR:\"239.193.0.5\" NCHN:2\n"},
      {"dst named", [](auto& d) { return d.setDestination(1, "Far", 300, 2); }, 0,
       "DST 1 NAME:\"Far\" INGN:2 ADDR:\"239.192.1.44\" NCHN:2\n"},
      {"dst 0", [](auto& d) { return d.setDestination(0, "", 1, 0); }, kTlBadNumber, nullptr},
      {"dst bad stream", [](auto& d) { return d.setDestination(1, "", 0x20001, 0); }, kTlBadStream,
       nullptr},
      {"dst8", [](auto& d) { return d.setDestination8(1, "x", 3, 0); }, 0,
       "DST 1 NAME:\"x\" INGN:0 ADDR:\"239.192.0.3\" NCHN:8\n"},
      {"dst8 negative", [](auto& d) { return d.setDestination8(1, "x", -3, 0); }, kTlBadStream,
       nullptr},
      {"out gain", [](auto& d) { return d.setOutputGain(2, -6); }, 0, "DST 2 OUGN:-6\n"},
      {"out gain 0", [](auto& d) { return d.setOutputGain(0, 1); }, kTlBadNumber, nullptr},
      {"dst query", [](auto& d) { return d.queryDestinations(); }, 0, "DST\n"},
      {"set query", [](auto& d) { return d.querySettings(); }, 0, "SET\n"},
      {"meters", [](auto& d) { return d.queryMeters(); }, 0, "MTR\n"},
      {"save", [](auto& d) { return d.save(); }, 0, "SAVE\n"},
      {"counts", [](auto& d) { return d.setGpioCounts(2, 3); }, 0, "SET NGPI:2 NGPO:3\n"},
      {"counts negative", [](auto& d) { return d.setGpioCounts(-1, 3); }, kTlBadArgument, nullptr},
      {"gpo cfg query", [](auto& d) { return d.queryGpoConfig(); }, 0, "CFG GPO\n"},
      {"gpo addr", [](auto& d) { return d.setGpoSource(1, "10.0.0.7/3", "Desk"); }, 0,
       "CFG GPO 1 SRCA:\"10.0.0.7/3\" NAME:\"Desk\"\n"},
      {"gpo number", [](auto& d) { return d.setGpoSource(2, "17", "Desk"); }, 0,
       "CFG GPO 2 SRCA:\"17\" NAME:\"Desk\"\n"},
      {"gpo number no name", [](auto& d) { return d.setGpoSource(2, "32767", nullptr); }, 0,
       "CFG GPO 2 SRCA:\"32767\"\n"},
      {"gpo 40000", [](auto& d) { return d.setGpoSource(1, "40000", "Desk"); }, kTlBadNumber,
       nullptr},
      {"gpo bad channel", [](auto& d) { return d.setGpoSource(1, "10.0.0.7/x", "Desk"); },
       kTlBadGpioSource, nullptr},
      {"gpo letters", [](auto& d) { return d.setGpoSource(1, "abc", "Desk"); }, kTlBadGpioSource,
       nullptr},
      {"gpo no channel", [](auto& d) { return d.setGpoSource(1, "10.0.0.7/", "Desk"); },
       kTlBadGpioSource, nullptr},
      {"gpo broadcast", [](auto& d) { return d.setGpoSource(1, "255.255.255.255/1", ""); },
       kTlBadGpioSource, nullptr},
      {"gpo 19 characters", [](auto& d) { return d.setGpoSource(1, "100.100.100.100/100", ""); }, 0,
       "CFG GPO 1 SRCA:\"100.100.100.100/100\"\n"},
      {"gpo too long", [](auto& d) { return d.setGpoSource(1, "100.100.100.100/1000", ""); },
       kTlBadGpioSource, nullptr},
      {"gpo empty", [](auto& d) { return d.setGpoSource(2, "", "Desk"); }, 0,
       "CFG GPO 2 SRCA:\"0.0.0.0/0\" NAME:\"Desk\"\n"},
      {"gpo addr 0 channel 5", [](auto& d) { return d.setGpoSourceAddr(1, 0, 5, ""); }, 0,
       "CFG GPO 1 SRCA:\"0.0.0.0/0\"\n"},
      {"gpo addr channel 0", [](auto& d) { return d.setGpoSourceAddr(1, 0x0A000007, 0, ""); },
       kTlBadNumber, nullptr},
      {"gpo port 0", [](auto& d) { return d.setGpoSourceAddr(0, 0, 0, ""); }, kTlBadNumber,
       nullptr},
      {"pins", [](auto& d) { return d.setGpiPins(2, 0x0A, 0x0F, 0); }, 0, "GPI 2 LHLHx\n"},
      {"pins duration", [](auto& d) { return d.setGpiPins(2, 0x0A, 0x0F, 500); }, 0,
       "GPI 2 LHLHx DURATION:500\n"},
      {"pins port 0", [](auto& d) { return d.setGpiPins(0, 0x0A, 0x0F, 0); }, kTlBadNumber,
       nullptr},
      {"gpo pins", [](auto& d) { return d.setGpoPins(1, 0x1F, 0x11, 0); }, 0, "GPO 1 HxxxH\n"},
      {"pin", [](auto& d) { return d.setGpoPin(3, 4, true, 0); }, 0, "GPO 3 xxxxH\n"},
      {"pin low", [](auto& d) { return d.setGpiPin(1, 0, false, 20); }, 0,
       "GPI 1 Lxxxx DURATION:20\n"},
      {"pin 5", [](auto& d) { return d.setGpiPin(1, 5, true, 0); }, kTlBadPin, nullptr},
      {"lvl clip off", [](auto& d) { return d.setInputLevelWatch(1, -3, 0, -40, 100); }, 0,
       "LVL ICH 1 CLIP.LEVEL:1 CLIP.TIME:0 LOW.LEVEL:-40 LOW.TIME:100\n"},
      {"lvl clip positive", [](auto& d) { return d.setOutputLevelWatch(2, 3, 100, 5, 0); }, 0,
       "LVL OCH 2 CLIP.LEVEL:0 CLIP.TIME:100 LOW.LEVEL:-9999 LOW.TIME:0\n"},
      {"lvl low positive", [](auto& d) { return d.setInputLevelWatch(1, -1, 10, 5, 10); }, 0,
       "LVL ICH 1 CLIP.LEVEL:-1 CLIP.TIME:10 LOW.LEVEL:0 LOW.TIME:10\n"},
      {"lvl channel 0", [](auto& d) { return d.setInputLevelWatch(0, -1, 10, 5, 10); },
       kTlBadNumber, nullptr},
  };
  for (const CommandCase& c : cases) {
    // Names the row in a failure message, as the loop reports the same source lines for all of
    // them.
    SCOPED_TRACE(c.what);
    // A new driver per row keeps the texts of earlier rows out of sent, so the count of one below
    // holds.
    RecordingDriver d;
    EXPECT_EQ(c.result, c.call(d));
    if (c.text == nullptr) {
      EXPECT_TRUE(d.sent.empty());
    } else {
      ASSERT_EQ(1u, d.sent.size());
      // One side is a std::string, so this compares the characters and not the pointers.
      EXPECT_EQ(c.text, d.sent[0]);
    }
  }
}

TEST(QNTtlDriver, AddAndDeleteGpioAreTwoCommands) {
  RecordingDriver d;
  // The flag chooses between ADD and DEL; in both cases the GPI command goes out before the GPO
  // command.
  EXPECT_EQ(0, d.addGpio(true));
  EXPECT_EQ(0, d.addGpio(false));
  EXPECT_EQ((std::vector<std::string>{"ADD GPI\n", "ADD GPO\n", "DEL GPI\n", "DEL GPO\n"}), d.sent);
  RecordingDriver failing;
  // The recorder now fails the first send, and the second command must not follow.
  failing.result = kTlNotSent;
  EXPECT_EQ(kTlNotSent, failing.addGpio(true));
  EXPECT_EQ(1u, failing.sent.size()) << "an error of the first ends the operation";
}

TEST(QNTtlDriver, NamesAreCutAndCleaned) {
  // Names are cut to 16 characters, and a character that cannot be sent is replaced one for one by
  // an underscore, so the length stays. A quote has to go because it would end the NAME text early
  // and let the rest, such as RTPE:0, read as a field of its own. Angle brackets, control
  // characters, 0x7F and 0x80 are replaced as well, and null counts as an empty name.
  const struct {
    const char* name;
    const char* sent;
  } cases[] = {
      {"A name of twenty ch", "A name of twenty"},
      {"tab\there", "tab_here"},
      {"quote\" RTPE:0", "quote_ RTPE:0"},
      {"<br>acket", "_br_acket"},
      {"\x7f\x80\x01z", "___z"},
      {nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    RecordingDriver d;
    // Stream 0 needs no name and gives a constant address, so the rows differ in the name alone.
    ASSERT_EQ(0, d.setDestination(1, c.name, 0, 0));
    EXPECT_EQ(std::string("DST 1 NAME:\"") + c.sent + "\" INGN:0 ADDR:\"0.0.0.0\" NCHN:2\n",
              d.sent[0]);
  }
}

TEST(QNTtlDriver, StreamAddressesMatchPythonsIpaddress) {
  // Covers both ends of the two blocks, the carry from 255 to 256 into the third byte, and the
  // larger numbers that are written with their block included.
  const int accepted[] = {1,  5,       255,     256,     0x7FFF,  -1,
                          -5, -0x7FFF, 0x30000, 0x30001, 0x40005, 0x10005};
  std::string script = "import ipaddress\n";
  for (int n : accepted) {
    const uint32_t m = n > 0 ? static_cast<uint32_t>(n) : (static_cast<uint32_t>(-n) | 0x10000u);
    script += "print(ipaddress.IPv4Address('239.192.0.0') + " + std::to_string(m) + ")\n";
  }
  int status = -1;
  // One interpreter run prints all the addresses, a line for each, in the order the loop below
  // collects them.
  const std::string expected = qntest::pythonOutput(script, &status);
  ASSERT_EQ(0, status);
  std::string got;
  for (int n : accepted) {
    SCOPED_TRACE(n);
    RecordingDriver d;
    ASSERT_EQ(0, d.setDestination(1, "", n, 0));
    const std::string& line = d.sent[0];
    // Skips the six characters of ADDR:" so that at stands on the first digit; the closing quote
    // ends the address.
    const size_t at = line.find("ADDR:\"") + 6;
    got += line.substr(at, line.find('"', at) - at) + "\n";
  }
  // The loop ends each address with a line end, while the output compared with carries none after
  // the last.
  got.pop_back();
  EXPECT_EQ(expected, got);
  // 0x8000, 0x18000 and 0x28001 have bit 0x8000 set, which no accepted number has. 0x20000,
  // 0x50000 and 0xE0000 have it clear, so they show that the block above it is checked too.
  for (int refused : {0x8000, -0x8000, 0x18000, 0x20000, 0x50000, 0xE0000, 0x28001}) {
    SCOPED_TRACE(refused);
    uint32_t address = 1;
    EXPECT_EQ(kTlBadStream, QNTtlDriverBase::streamAddress(refused, address));
  }
}

TEST(QNTtlDriver, BatchesAreOneSendBetweenBeginAndExe) {
  RecordingDriver d;
  d.beginBatch();
  EXPECT_EQ(0, d.querySources());
  // The second call neither empties the batch nor adds another BEGIN: the text sent below still
  // has the SRC from before it.
  d.beginBatch();  // no nesting
  EXPECT_EQ(0, d.queryDestinations());
  EXPECT_TRUE(d.sent.empty());
  EXPECT_EQ(0, d.endBatch());
  ASSERT_EQ(1u, d.sent.size());
  EXPECT_EQ("BEGIN\nSRC\nDST\nEXE\n", d.sent[0]);
  d.beginBatch();
  // A batch without commands is still sent, as the bare frame, unlike endBatch() without a batch,
  // which sends nothing.
  EXPECT_EQ(0, d.endBatch());
  EXPECT_EQ("BEGIN\nEXE\n", d.sent[1]);
  EXPECT_EQ(0, d.endBatch()) << "no batch: nothing to send";
  EXPECT_EQ(2u, d.sent.size());
  d.beginBatch();
  d.querySources();
  // Drops the collected SRC without sending it and leaves batch mode, so sent[2] is the meter
  // query and not a batch.
  d.cancelBatch();
  EXPECT_EQ(0, d.batchLength());
  EXPECT_EQ(0, d.queryMeters()) << "after a cancel commands go out at once";
  EXPECT_EQ("MTR\n", d.sent[2]);
}

// Fills a batch to exactly length characters with LOGIN commands.
void fillBatch(RecordingDriver& d, int length) {
  d.beginBatch();
  while (d.batchLength() < length) {
    const int room = length - d.batchLength();
    // "LOGIN " + name + "\n" is 7 + name: 57 at most, 8 at least.
    const int name = room >= 65 ? 50 : (room > 57 ? room - 15 : room - 7);
    ASSERT_GE(name, 1);
    ASSERT_EQ(0, d.login(std::string(static_cast<size_t>(name), 'x').c_str()));
  }
  ASSERT_EQ(length, d.batchLength());
}

TEST(QNTtlDriver, BatchLimits) {
  {
    RecordingDriver d;
    // VER and its line end take the batch from 1495 to 1499, the most it holds. EXE with its line
    // end needs four characters more, so endBatch() has to refuse.
    fillBatch(d, 1495);
    EXPECT_EQ(0, d.queryVersion());
    EXPECT_EQ(1499, d.batchLength());
    EXPECT_EQ(kTlFull, d.endBatch());
    EXPECT_EQ(1499, d.batchLength()) << "a refused batch stays";
    EXPECT_TRUE(d.sent.empty());
    EXPECT_EQ(kTlFull, d.save()) << "nothing fits any more";
  }
  {
    RecordingDriver d;
    // Each of the two commands has 8 characters: the first ends exactly at 1499 and stays in the
    // batch although the operation as a whole reports an error.
    fillBatch(d, 1491);
    EXPECT_EQ(kTlFull, d.addGpio(true)) << "ADD GPI fits, ADD GPO does not";
    EXPECT_EQ(1499, d.batchLength());
    EXPECT_EQ("ADD GPI\n", std::string(d.batchText() + 1491));
  }
  {
    RecordingDriver d;
    fillBatch(d, 1491);
    EXPECT_EQ(0, d.queryGpoConfig());  // 8 characters: 1499
    // Four characters do not fit behind 1499, and the refused command must not leave a part of
    // itself in the batch.
    EXPECT_EQ(kTlFull, d.queryVersion());
    EXPECT_EQ(1499, d.batchLength());
  }
  {
    RecordingDriver d;
    // 1491 + 4 = 1495 is the longest batch that can still be sent, as EXE then brings it to 1499.
    fillBatch(d, 1491);
    EXPECT_EQ(0, d.queryVersion());  // 1495: still sendable
    EXPECT_EQ(0, d.endBatch());
    ASSERT_EQ(1u, d.sent.size());
    EXPECT_EQ(1499u, d.sent[0].size());
    EXPECT_EQ("VER\nEXE\n", d.sent[0].substr(1491));
  }
  {
    RecordingDriver d;
    d.result = kTlNotSent;
    d.beginBatch();
    d.save();
    // Contrast with a batch that is too long, which is kept: once a send was tried, the text is
    // dropped even if the send failed.
    EXPECT_EQ(kTlNotSent, d.endBatch());
    EXPECT_EQ(0, d.batchLength()) << "a failed send still ends the batch";
  }
}

TEST(QNTtlDriver, LineAssembly) {
  RecordingDriver d;
  // CR ends the line VER; the LF after it is a blank line end, skipped before SRC. The incomplete
  // rest has to wait in the buffer for the next feed.
  d.feed("VER\r\nSRC 1 PSN");
  EXPECT_EQ("VER", d.line());
  EXPECT_EQ("<0>", d.line()) << "the SRC line is not complete";
  // Completes the waiting line, then puts empty lines, blanks and a tab before DST, all skipped. A
  // CR alone ends a line just as LF does.
  d.feed("M:\"x\"\n\n\r  \tDST\rGPI 1 HHHHH\r");
  EXPECT_EQ("SRC 1 PSNM:\"x\"", d.line());
  EXPECT_EQ("DST", d.line());
  EXPECT_EQ("GPI 1 HHHHH", d.line());
  EXPECT_EQ("<0>", d.line());
  EXPECT_EQ(0, d.receiveLength()) << "blank line ends are only skipped once a line follows";
  d.feed("\n");
  EXPECT_EQ("<0>", d.line());
  char out[4];
  EXPECT_EQ(kTlBadArgument, d.nextLine(nullptr, 10));
  // A size of 1 has room for the terminating zero alone, so it is refused like a null pointer.
  EXPECT_EQ(kTlBadArgument, d.nextLine(out, 1));
  d.feed("abcd\n");
  // Four characters need a size of 5 with the terminating zero. The line is left in the buffer, so
  // the next call with enough room gets it.
  EXPECT_EQ(kTlTooLong, d.nextLine(out, 4));
  EXPECT_EQ("abcd", d.line(5)) << "a refused line stays";
  // A commit must lie between 0 and the buffer's 1500 bytes; a count outside would move the fill
  // mark out of the buffer.
  EXPECT_EQ(kTlBadArgument, d.commitReceived(-1));
  EXPECT_EQ(kTlBadArgument, d.commitReceived(1501));
}

TEST(QNTtlDriver, DroppedLineGoesToItsEndAcrossReceives) {
  RecordingDriver d;
  d.feed(std::string(300, 'a') + "\nVER\n");
  // The line of 300 does not fit into the 200 that line() offers, and the number is the too-long
  // result in the form line() gives it.
  EXPECT_EQ("<-4748>", d.line());
  // Removes the refused line up to its end and no further, so VER behind it survives. Without this
  // call nextLine() would meet the same line again.
  d.dropLine();
  EXPECT_EQ("VER", d.line());
  // Fills the buffer with no line end in it: no line can be returned and nothing more can be
  // received until dropLine() makes room.
  d.feed(std::string(1500, 'b'));
  EXPECT_EQ("<0>", d.line());
  d.dropLine();
  EXPECT_EQ(0, d.receiveLength());
  // The end of the dropped line has not come yet, so these bytes are discarded as they are
  // committed.
  d.feed(std::string(700, 'c'));
  EXPECT_EQ(0, d.receiveLength()) << "still the dropped line";
  // The CR ends the dropped line; what follows it is a line of its own again.
  d.feed("cc\rGPO 1 HHLLx\n");
  EXPECT_EQ("GPO 1 HHLLx", d.line());
}

// One row of the reply table: a line, the result of parsing it, the kind the record must name and
// a check of the parsed fields.
struct ReplyCase {
  const char* line;
  int result;
  // Set as soon as the head of the line is recognised, so an error in a later field still reports
  // the kind. It is 0 when the head itself is unknown, as in LVL XCH.
  int32_t kind;
  // Runs for result 0 alone, as the fields of a refused line are not tested.
  std::function<void(const QNTtlReply&)> check;
};

// Stands in the rows that have no fields to check, both refused lines and accepted ones where
// result and kind are enough.
void none(const QNTtlReply&) {}

// Feeds single lines to the static parser, with no driver or buffer involved. Accepted rows and
// the errors of the same reply stand together, so a change to one reply can be checked in one
// place.
TEST(QNTtlDriver, ReplyKindsAndErrors) {
  const ReplyCase cases[] = {
      {"GPO 1 HLxxh", 0, QNTtlReply::kGpo,
       [](const QNTtlReply& r) {
         EXPECT_EQ(1, r.pins.port);
         EXPECT_STREQ("HLxxh", r.pins.letters);
         // The first letter is bit 0. H and h both count as high, so HLxxh sets bits 0 and 4.
         EXPECT_EQ(0x11, r.pins.highMask);
         // Capital letters alone mark a level here: H and L at pins 0 and 1 give 0x03, while x and
         // the small h give no bit.
         EXPECT_EQ(0x03, r.pins.levelMask);
       }},
      {"GPI 12 LLLLH", 0, QNTtlReply::kGpi,
       [](const QNTtlReply& r) {
         EXPECT_EQ(12, r.pins.port);
         EXPECT_EQ(0x10, r.pins.highMask);
         EXPECT_EQ(0x1F, r.pins.levelMask);
       }},
      {"GPI x HHHHH", kTlNoDigits, QNTtlReply::kGpi, none},
      {"GPO 1HHHHH", kTlNoDigits, QNTtlReply::kGpo, none},
      {"LVL OCH 2.R NO-LOW", 0, QNTtlReply::kLevelOut,
       [](const QNTtlReply& r) {
         EXPECT_EQ(2, r.level.channel);
         // The letter after the dot picks the side, and R is 1.
         EXPECT_EQ(1, r.level.side);
         // CLIP is 1 and LOW is 2, and the prefix NO- turns the sign, so NO-LOW is -2.
         EXPECT_EQ(-2, r.level.state);
       }},
      {"LVL ICH 1.L CLIP", 0, QNTtlReply::kLevelIn,
       [](const QNTtlReply& r) { EXPECT_EQ(1, r.level.state); }},
      {"LVL ICH 1.L LOW", 0, QNTtlReply::kLevelIn,
       [](const QNTtlReply& r) { EXPECT_EQ(2, r.level.state); }},
      {"LVL ICH 1.L NO-CLIP", 0, QNTtlReply::kLevelIn,
       [](const QNTtlReply& r) { EXPECT_EQ(-1, r.level.state); }},
      {"LVL OCH 2.X LOW", kTlBadSide, QNTtlReply::kLevelOut, none},
      {"LVL OCH 2 LOW", kTlSyntax, QNTtlReply::kLevelOut, none},
      {"LVL OCH .L LOW", kTlNoDigits, QNTtlReply::kLevelOut, none},
      {"LVL XCH 2.L LOW", kTlUnknownKey, 0, none},
      {"LVL ICH 2.L LOUD", kTlUnknownKey, QNTtlReply::kLevelIn, none},
      {"MTR ICH 3 PEEK:-10:-12 RMS:-20:-22", 0, QNTtlReply::kMeterIn,
       [](const QNTtlReply& r) {
         // The key is spelled PEEK in this protocol and PEAK is refused, so the spelling must not
         // be corrected. Both pairs are needed, with the left value before the right.
         EXPECT_EQ(3, r.meter.channel);
         EXPECT_EQ(-10, r.meter.peakLeft);
         EXPECT_EQ(-12, r.meter.peakRight);
         EXPECT_EQ(-20, r.meter.rmsLeft);
         EXPECT_EQ(-22, r.meter.rmsRight);
       }},
      {"MTR OCH 1 PEEK:0:0 RMS:0:0", 0, QNTtlReply::kMeterOut, none},
      {"MTR OCH 1 PEAK:0:0 RMS:0:0", kTlUnknownKey, QNTtlReply::kMeterOut, none},
      {"MTR OCH 1 PEEK:0 RMS:0:0", kTlSyntax, QNTtlReply::kMeterOut, none},
      {"MTR OCH 1 PEEK:0:0", kTlUnknownKey, QNTtlReply::kMeterOut, none},
      {"MTR OCH 1x PEEK:0:0 RMS:0:0", kTlSyntax, QNTtlReply::kMeterOut, none},
      {"MTR OCH 1 PEEK::0 RMS:0:0", kTlNoDigits, QNTtlReply::kMeterOut, none},
      {"MTR XCH 1", kTlUnknownKey, 0, none},
      {"VER TLRP:1.2 DEVN:\"Main board\" SYSV:3.1 NSRC:4/0 NDST:4 NGPI:2 NGPO:2", 0,
       QNTtlReply::kVersion,
       [](const QNTtlReply& r) {
         EXPECT_STREQ("1.2", r.version.protocol);
         EXPECT_STREQ("Main board", r.version.device);
         EXPECT_STREQ("3.1", r.version.system);
         EXPECT_EQ(4, r.version.sources);
         // NSRC holds the sources and, behind the slash, their channels; a channel count of 0 is
         // read as 2, whereas 8/8 further down keeps its 8.
         EXPECT_EQ(2, r.version.sourceChannels);
         EXPECT_EQ(4, r.version.destinations);
         EXPECT_EQ(2, r.version.gpiPorts);
         EXPECT_EQ(2, r.version.gpoPorts);
       }},
      {"VER DEVN:\"<Box \"A\">\" TLRP:<1.0> NGPO:2", 0, QNTtlReply::kVersion,
       [](const QNTtlReply& r) {
         // The quote before A does not end the text, since it is not the closing one. The brackets
         // go because they enclose the whole value; in the next row "<Box> A" keeps them.
         EXPECT_STREQ("Box \"A\"", r.version.device) << "brackets inside quotes";
         EXPECT_STREQ("1.0", r.version.protocol);
         EXPECT_EQ(2, r.version.gpoPorts);
       }},
      {"VER DEVN:\"<Box> A\"", 0, QNTtlReply::kVersion,
       [](const QNTtlReply& r) { EXPECT_STREQ("<Box> A", r.version.device); }},
      {"VER SYSV:1 SVER:2 NSRC:8/8", 0, QNTtlReply::kVersion,
       [](const QNTtlReply& r) {
         // SYSV and SVER fill the same field, and the later one in the line wins.
         EXPECT_STREQ("2", r.version.system);
         EXPECT_EQ(8, r.version.sourceChannels);
       }},
      {"VER NSRC:4/", kTlNoDigits, QNTtlReply::kVersion, none},
      {"VER TLRP:1 COLOR:red", kTlUnknownKey, QNTtlReply::kVersion, none},
      {"VER TLRP:1234567890", kTlTextTooLong, QNTtlReply::kVersion, none},
      {"VER TLRP:1 ", 0, QNTtlReply::kVersion, none},
      {"VER TLRP:\"1\"x", kTlSyntax, QNTtlReply::kVersion, none},
      {"VER NGPI:", kTlNoDigits, QNTtlReply::kVersion, none},
      {"VER NGPI:2a", kTlSyntax, QNTtlReply::kVersion, none},
      {"SRC 1 PSNM:\"Studio 1\" RTPE:1 RTPA:\"239.192.0.5:5004 <note a>\" INGN:-2 LABL:<L 1> "
       "NCHN:2 CTRL:\"x y\" TXTO:5 RTPP:240",
       0, QNTtlReply::kSource,
       [](const QNTtlReply& r) {
         EXPECT_EQ(1, r.source.number);
         EXPECT_STREQ("Studio 1", r.source.name);
         EXPECT_EQ(1, r.source.rtpEnabled);
         // The address is in host order: 0xEF, 0xC0, 0, 5 is 239.192.0.5. Port and note come from
         // the same quoted text, the port behind the colon and the note behind the blank, without
         // its brackets.
         EXPECT_EQ(0xEFC00005u, r.source.address);
         EXPECT_EQ(5004, r.source.addressPort);
         EXPECT_STREQ("note a", r.source.addressNote);
         EXPECT_EQ(-2, r.source.inputGain);
         EXPECT_STREQ("L 1", r.source.label);
         EXPECT_EQ(2, r.source.channels);
         // The line also carries CTRL and TXTO, which are accepted though this check reads nothing
         // from them; a key that is not known, such as NOPE, fails the line.
         EXPECT_EQ(240, r.source.packetTime);
       }},
      {"SRC 2 RTPA:\"239.193.0.5 plain\"", 0, QNTtlReply::kSource,
       [](const QNTtlReply& r) {
         EXPECT_EQ(0xEFC10005u, r.source.address);
         // Without a colon the port is 0, and the note needs no brackets.
         EXPECT_EQ(0, r.source.addressPort);
         EXPECT_STREQ("plain", r.source.addressNote);
       }},
      {"SRC 1 RTPE:2", kTlBadRtpe, QNTtlReply::kSource, none},
      {"SRC 1 RTPE:01", kTlBadRtpe, QNTtlReply::kSource, none},
      {"SRC 1 NOPE:2", kTlUnknownKey, QNTtlReply::kSource, none},
      {"SRC 1 PSNM:\"seventeen chars!!\"", kTlTextTooLong, QNTtlReply::kSource, none},
      {"SRC 1 LABL:elevenchars", kTlTextTooLong, QNTtlReply::kSource, none},
      {"SRC 1 RTPA:\"239.192.0.1:\"", kTlNoDigits, QNTtlReply::kSource, none},
      {"SRC 1 RTPA:\"239.192.0.1 a-note-of-thirty-characters!!!\"", kTlTextTooLong,
       QNTtlReply::kSource, none},
      {"SRC x PSNM:a", kTlNoDigits, QNTtlReply::kSource, none},
      {"SRC 1", kTlSyntax, QNTtlReply::kSource, none},
      {"SRC 1 PSNM:\"open", kTlSyntax, QNTtlReply::kSource, none},
      {"DST 1 NAME:\"Far end\" ADDR:\"239.193.0.9:5004\" INGN:0 NCHN:2", 0,
       QNTtlReply::kDestination,
       [](const QNTtlReply& r) {
         EXPECT_EQ(1, r.destination.number);
         EXPECT_STREQ("Far end", r.destination.name);
         EXPECT_EQ(0xEFC10009u, r.destination.address);
         EXPECT_EQ(5004, r.destination.addressPort);
         EXPECT_EQ(1, r.destination.addressPresent);
         EXPECT_EQ(2, r.destination.channels);
       }},
      {"DST 2 ADDR:\"0.0.0.0\"", 0, QNTtlReply::kDestination,
       [](const QNTtlReply& r) { EXPECT_EQ(0, r.destination.addressPresent); }},
      {"DST 2 ADDR:", 0, QNTtlReply::kDestination,
       [](const QNTtlReply& r) { EXPECT_EQ(0u, r.destination.address); }},
      {"DST 2 RTPE:1", kTlUnknownKey, QNTtlReply::kDestination, none},
      {"ERROR 17", 0, QNTtlReply::kError,
       [](const QNTtlReply& r) { EXPECT_EQ(17, r.errorNumber); }},
      {"ERROR what", 0, QNTtlReply::kError,
       [](const QNTtlReply& r) { EXPECT_EQ(0, r.errorNumber); }},
      {"CFG GPO 1 SRCA:\"10.0.0.7/3\" NAME:\"Desk\"", 0, QNTtlReply::kGpoConfig,
       [](const QNTtlReply& r) {
         // The port number may be missing, as in the next row, and then reads as 0.
         EXPECT_EQ(1, r.gpoConfig.port);
         EXPECT_STREQ("10.0.0.7/3", r.gpoConfig.source);
         EXPECT_STREQ("Desk", r.gpoConfig.name);
       }},
      {"CFG GPO SRCA:17", 0, QNTtlReply::kGpoConfig,
       [](const QNTtlReply& r) {
         // SRCA:17 follows GPO directly, so the parser has to see that this is a key and not a
         // malformed port, unlike 2x below, which is an error.
         EXPECT_EQ(0, r.gpoConfig.port);
         EXPECT_STREQ("17", r.gpoConfig.source);
       }},
      {"CFG GPO 2x SRCA:17", kTlSyntax, QNTtlReply::kGpoConfig, none},
      {"BEGIN", 0, QNTtlReply::kBegin, none},
      {"END of it", 0, QNTtlReply::kEnd, none},
      {"SET NGPI:2", 0, QNTtlReply::kSet, none},
      {"IP 10.0.0.1", 0, QNTtlReply::kIp, none},
      {"ver TLRP:1", kTlUnknownReply, 0, none},
      {"HELLO", kTlUnknownReply, 0, none},
      {"", kTlUnknownReply, 0, none},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.line);
    QNTtlReply r;
    // Fills the record with a pattern that is not zero, so a field expected to be 0, such as a
    // missing port, passes only if parseLine() set it itself.
    std::memset(&r, 0x5A, sizeof r);
    EXPECT_EQ(c.result, QNTtlDriverBase::parseLine(r, c.line));
    // Compared for refused lines too, because the kind has to be valid even when a field failed.
    EXPECT_EQ(c.kind, r.kind);
    if (c.result == 0) {
      c.check(r);
    } else {
      // Needed to report what was refused, since the parsed fields do not give back the text.
      EXPECT_STREQ(c.line, r.errorLine) << "the line is in the record";
    }
  }
}

TEST(QNTtlDriver, ErrorRecordKeepsTheFirst199Characters) {
  // 11 + 300 = 311 characters, so the record has to cut the line: it keeps the head and 188 of the
  // letters and still ends with a zero, as the comparison below reads it as a C string.
  const std::string line = "SRC 1 PSNM:" + std::string(300, 'n');
  QNTtlReply r;
  EXPECT_EQ(kTlTextTooLong, QNTtlDriverBase::parseLine(r, line.c_str()));
  EXPECT_EQ(line.substr(0, 199), r.errorLine);
}

}  // namespace
