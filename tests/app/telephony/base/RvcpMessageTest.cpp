// Signalling datagrams: building, the header acceptance of load, the field search and
// the getters on short and overlong fields, the size limit; the keystream against the
// published ISAAC (Math::Random::ISAAC in Perl) and the whole datagram against the
// independent python3 reader/writer in tests/peers/rvcp.
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/base/IsaacGenerator.h"
#include "support/UnitRoot.h"
#include "tests/app/telephony/TelephonyUnit.h"

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kPeerDir = std::string(QN_SOURCE_DIR) + "/tests/peers/rvcp";

std::string hex(const uint8_t* data, size_t length) { return qntest::hexText(data, length); }

std::string hex(const Bytes& b) { return hex(b.data(), b.size()); }

// Takes two digits at a time; an odd last character, such as a line break, is dropped.
Bytes unhex(const std::string& text) {
  Bytes out;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
  return out;
}

// Runs body after a prologue that imports the peer module and sets C to the scrambler constant, so
// scripts can use both. A failed script is a non-fatal failure that prints its output, and the
// caller goes on with whatever text came back.
std::string python(const std::string& body) {
  int status = -1;
  std::string out =
      qntest::pythonOutput("import sys\nsys.path.insert(0, '" + kPeerDir + "')\nimport rvcp\n" +
                               "C = " + std::to_string(rvcp::kScramblerConstant) + "\n" + body,
                           &status);
  EXPECT_EQ(0, status) << out;
  return out;
}

// A 16-byte header: two fixed lead bytes, the sequence 0xA9DB (43483), the magic, the ssrc
// 0x01020304, flags, the reserved byte and the type, high byte first. With the defaults load
// accepts it, so a test can spoil one byte and know what caused a refusal.
Bytes header(uint8_t flags = 0, uint8_t reserved = 0, uint16_t type = rvcp::kBye) {
  return {0x00,
          0x7F,
          0xA9,
          0xDB,
          'R',
          'V',
          'C',
          'P',
          1,
          2,
          3,
          4,
          flags,
          reserved,
          static_cast<uint8_t>(type >> 8),
          static_cast<uint8_t>(type)};
}

// Appends a field by hand, bypassing the message's own builder, so that the length can be wrong. A
// declared value of 0 or more replaces the length bytes but not the data: 200 with four data bytes
// writes 00 C8 and then just those four.
void addRaw(Bytes& d, const char* tag, const Bytes& data, int declared = -1) {
  const uint16_t length =
      static_cast<uint16_t>(declared < 0 ? static_cast<int>(data.size()) : declared);
  d.push_back(static_cast<uint8_t>(tag[0]));
  d.push_back(static_cast<uint8_t>(tag[1]));
  d.push_back(static_cast<uint8_t>(length >> 8));
  d.push_back(static_cast<uint8_t>(length));
  d.insert(d.end(), data.begin(), data.end());
}

void buildQuery(CIpRvcpMessage& m) {
  // sizeof counts the literal's closing NUL, so each name is terminated: 6 + 8 + 4 = 18 bytes.
  static const char kCodecs[] = "G.722\0MPEG L2\0PCM";
  m.init(rvcp::kQuery, 0x12345678u, true);
  m.setTag(rvcp::kTagDT);
  // The device type and version go in without a NUL, the group and names below with one (8 bytes
  // for "Studios"). The python side makes the same split by passing bytes or str.
  m.addField(rvcp::kDeviceType, 8);
  m.setTag(rvcp::kTagDV);
  m.addField("4.5.6", 5);
  m.setTag(rvcp::kTagSL);
  m.addField(kCodecs, sizeof kCodecs);
  m.setTag(rvcp::kTagRL);
  m.addField(kCodecs, sizeof kCodecs);
  m.setTag(rvcp::kTagDG);
  m.addField("Studios", 8);
  m.setTag(rvcp::kTagDN);
  m.addField("Studio 3", 9);
  m.setTag(rvcp::kTagPF);
  m.addField("Studio 3", 9);
  // Scrambling comes last because it has to cover every field; 1 means it was applied.
  EXPECT_EQ(1, m.scramble());
}

TEST(RvcpMessage, QueryIsByteIdenticalToThePythonWriter) {
  CIpRvcpMessage m;
  buildQuery(m);
  // Field order, type and ssrc must stay in step with buildQuery, since the comparison is byte for
  // byte. No sequence is passed, so the writer's default has to match 43483 as well.
  const std::string theirs = python(
      "codecs = rvcp.names('G.722', 'MPEG L2', 'PCM')\n"
      "d = rvcp.write(5002, 0x12345678, [rvcp.field('DT', b'IP Codec'), rvcp.field('DV', "
      "b'4.5.6'),\n"
      "    rvcp.field('SL', codecs), rvcp.field('RL', codecs), rvcp.field('DG', 'Studios'),\n"
      "    rvcp.field('DN', 'Studio 3'), rvcp.field('PF', 'Studio 3')], C)\n"
      "print(d.hex())\n");
  EXPECT_EQ(theirs, hex(m.data(), m.length()));
  EXPECT_EQ(0xA9, m.data()[2]);  // 43483
  EXPECT_EQ(0xDB, m.data()[3]);
  EXPECT_EQ(0x80, m.data()[12]);
}

TEST(RvcpMessage, EveryFreshMessageCarriesTheSameSequence) {
  for (uint16_t type : {rvcp::kBye, rvcp::kCall, rvcp::kFwdQuery}) {
    CIpRvcpMessage m;
    m.init(type, 7, false);
    EXPECT_EQ(16u, m.length());
    EXPECT_EQ(43483, (m.data()[2] << 8) | m.data()[3]);
    EXPECT_EQ(type, m.type());
    // A message set up as plain is left alone: scramble returns 0 and the flag byte stays clear.
    EXPECT_EQ(0, m.scramble());
    EXPECT_EQ(0, m.data()[12]);
  }
}

TEST(RvcpMessage, BuildersWriteTagLengthAndData) {
  CIpRvcpMessage m;
  m.init(rvcp::kCall, 0xA1B2C3D4u, false);
  // The builders return the size of the current field so far, its 4-byte tag and length included:
  // 4 after the tag, then 4 + 4 = 8 for a 32-bit value, 4 + 2 = 6 for a 16-bit one and 4 + 3 = 7
  // for "abc".
  EXPECT_EQ(4, m.setTag(rvcp::kTagRQ));
  EXPECT_EQ(8, m.addUlong(0x01020304u));
  m.setTag(rvcp::kTagPT);
  EXPECT_EQ(6, m.addU16(9000));
  m.setTag(rvcp::kTagSF);
  EXPECT_EQ(7, m.addField("abc", 3));
  // First the header, ending in type 0x138c (5004), then each field as tag, length and data, high
  // byte first; 9000 appears as 2328.
  EXPECT_EQ(
      "007fa9db52564350a1b2c3d40000138c"
      "5251000401020304"
      "50540002"
      "2328"
      "5346000361626"
      "3",
      hex(m.data(), m.length()));
}

TEST(RvcpMessage, ScramblingTwiceScramblesOnceAndLoadUnscrambles) {
  CIpRvcpMessage m;
  m.init(rvcp::kCall, 99, true);
  m.setTag(rvcp::kTagSF);
  m.addField("12345", 1);  // body of 5 bytes: two keystream results
  const Bytes plain(m.data(), m.data() + m.length());
  EXPECT_EQ(1, m.scramble());
  const Bytes once(m.data(), m.data() + m.length());
  // The keystream is its own inverse, so a second pass would restore the plain body. The call
  // returns -1 and leaves the bytes as they are.
  EXPECT_EQ(-1, m.scramble());
  EXPECT_EQ(once, Bytes(m.data(), m.data() + m.length()));
  EXPECT_NE(plain, once);

  CIpRvcpMessage r;
  ASSERT_TRUE(r.load(once.data(), once.size()));
  EXPECT_EQ(0x80, r.data()[12]);
  EXPECT_EQ(Bytes(plain.begin() + 16, plain.end()), Bytes(r.data() + 16, r.data() + r.length()));
  EXPECT_EQ(1, r.unscramble());  // the flag stays set: a second pass applies the stream again
  char text[4] = {};
  // The extra pass above scrambled r's body again, so the field is read from a fresh load.
  CIpRvcpMessage again;
  ASSERT_TRUE(again.load(once.data(), once.size()));
  uint32_t length = 0;
  ASSERT_TRUE(again.getField(rvcp::kTagSF, text, &length, sizeof text));
  EXPECT_EQ(1u, length);
  EXPECT_EQ('1', text[0]);
}

TEST(RvcpMessage, LoadAcceptsOnlyTheHeaderItKnows) {
  struct Case {
    const char* what;
    Bytes datagram;
    bool accepted;
  };
  // Each bad header below differs from a valid one in a single respect, so a refusal points to
  // that check.
  Bytes badLead = header();
  badLead[1] = 0x7E;
  Bytes badFirst = header();
  badFirst[0] = 0x01;
  Bytes badMagic = header();
  badMagic[7] = 'Q';
  Bytes otherSequence = header();
  // The sequence is an input of the keystream, not a fixed mark, so load takes any value.
  otherSequence[2] = 0;
  otherSequence[3] = 1;
  const std::vector<Case> cases = {
      {"16 bytes, no fields", header(), true},
      {"flags 0x80", header(0x80), true},
      {"flags 0x81", header(0x81), false},
      {"flags 0x01", header(0x01), false},
      {"reserved byte 1", header(0, 1), false},
      {"byte 1 not 0x7F", badLead, false},
      {"byte 0 not 0", badFirst, false},
      {"magic", badMagic, false},
      {"short input",
       [] {
         Bytes d = header();
         // One byte less than the header.
         d.resize(15);
         return d;
       }(),
       false},
      {"another sequence", otherSequence, true},
      {"1500 bytes",
       [] {
         Bytes d = header();
         // resize fills up with zero bytes; 1500 is the largest size that loads.
         d.resize(1500);
         return d;
       }(),
       true},
      {"1501 bytes",
       [] {
         Bytes d = header();
         d.resize(1501);
         return d;
       }(),
       false},
  };
  for (const Case& c : cases) {
    CIpRvcpMessage m;
    EXPECT_EQ(c.accepted, m.load(c.datagram.data(), c.datagram.size())) << c.what;
  }
  CIpRvcpMessage m;
  EXPECT_FALSE(m.load(nullptr, 20));
  // The temporary vector is gone once this statement ends, so the getters below rely on the
  // message holding its own copy.
  ASSERT_TRUE(m.load(header().data(), 16));
  EXPECT_FALSE(m.hasField(rvcp::kTagRQ));
  EXPECT_EQ(0x01020304u, m.ssrc());
  EXPECT_EQ(rvcp::kBye, m.type());
}

TEST(RvcpMessage, FieldSearchWrapsAndFindsTheFirstDuplicateAtTheCursor) {
  Bytes d = header();
  // The order matters: one RQ before CT and one after, with different values, so the value read
  // shows which of them the search reached.
  addRaw(d, "RQ", {0, 0, 0, 1});
  addRaw(d, "CT", {'x', 0});
  addRaw(d, "RQ", {0, 0, 0, 2});
  CIpRvcpMessage m;
  ASSERT_TRUE(m.load(d.data(), d.size()));
  uint32_t value = 0;
  char text[8] = {};
  uint32_t length = 0;
  // Finding CT moves the cursor beyond the first RQ, which is why the next lookup returns 2 and
  // not 1.
  ASSERT_TRUE(m.getField(rvcp::kTagCT, text, &length, sizeof text));
  EXPECT_EQ(2u, length);
  ASSERT_TRUE(m.getUlong(rvcp::kTagRQ, &value));
  EXPECT_EQ(2u, value);  // the duplicate after the cursor
  ASSERT_TRUE(m.getUlong(rvcp::kTagRQ, &value));
  EXPECT_EQ(1u, value);                                               // wrapped to the first field
  ASSERT_TRUE(m.getField(rvcp::kTagCT, text, &length, sizeof text));  // wraps again
  EXPECT_TRUE(m.hasField(rvcp::kTagRQ));
  EXPECT_FALSE(m.hasField(rvcp::kTagSF));
  value = 77;
  // A failed getter leaves the caller's variable untouched, so a default set beforehand survives.
  EXPECT_FALSE(m.getUlong(rvcp::kTagSF, &value));
  EXPECT_EQ(77u, value);
}

TEST(RvcpMessage, GetIntIsSignedBigEndian) {
  // The first case settles the byte order: 00 00 00 80 is 128 with the high byte first, but would
  // be INT32_MIN the other way round. The other two settle the sign.
  for (const auto& [bytes, expected] : std::vector<std::pair<Bytes, int32_t>>{
           {{0, 0, 0, 0x80}, 128}, {{0xFF, 0xFF, 0xFF, 0xFE}, -2}, {{0x80, 0, 0, 0}, INT32_MIN}}) {
    Bytes d = header();
    addRaw(d, "UC", bytes);
    CIpRvcpMessage m;
    ASSERT_TRUE(m.load(d.data(), d.size()));
    int32_t value = 0;
    ASSERT_TRUE(m.getInt(rvcp::kTagUC, &value));
    EXPECT_EQ(expected, value);
  }
}

TEST(RvcpMessage, ShortAndOverlongFieldsCountAsMissing) {
  // The three flags are the results expected from getUlong, getU16 and getField on the same RQ
  // field. A number getter needs at least its own width, so three bytes serve getU16 but not
  // getUlong, while getField also finds an empty field.
  struct Case {
    const char* what;
    Bytes datagram;
    bool u32;
    bool u16;
    bool field;
  };
  auto with = [](const Bytes& data, int declared) {
    Bytes d = header();
    addRaw(d, "RQ", data, declared);
    return d;
  };
  const std::vector<Case> cases = {
      {"four bytes", with({1, 2, 3, 4}, -1), true, true, true},
      {"three bytes", with({1, 2, 3}, -1), false, true, true},
      {"one byte", with({1}, -1), false, false, true},
      {"empty", with({}, -1), false, false, true},
      {"length past the end", with({1, 2, 3, 4}, 200), false, false, false},
      {"cut field header",
       [] {
         Bytes d = header();
         // Three of the four bytes of a field header, so there is no complete length to read.
         d.push_back('R');
         d.push_back('Q');
         d.push_back(0);
         return d;
       }(),
       false, false, false},
  };
  for (const Case& c : cases) {
    CIpRvcpMessage m;
    // Even the broken fields load: load judges the header and the size, and a bad field only shows
    // when a getter looks for it.
    ASSERT_TRUE(m.load(c.datagram.data(), c.datagram.size())) << c.what;
    uint32_t u32 = 5;
    uint16_t u16 = 5;
    // Smaller than the four-byte field on purpose; getField still succeeds with a cut copy.
    uint8_t small[2] = {9, 9};
    uint32_t length = 0;
    EXPECT_EQ(c.u32, m.getUlong(rvcp::kTagRQ, &u32)) << c.what;
    EXPECT_EQ(c.u16, m.getU16(rvcp::kTagRQ, &u16)) << c.what;
    EXPECT_EQ(c.field, m.getField(rvcp::kTagRQ, small, &length, sizeof small)) << c.what;
    if (!c.u32) {
      EXPECT_EQ(5u, u32) << c.what;
    }
  }
  // A copy stops at the destination's size; the field's length is still reported.
  Bytes d = with({1, 2, 3, 4}, -1);
  CIpRvcpMessage m;
  ASSERT_TRUE(m.load(d.data(), d.size()));
  // The third byte is a guard: the call is told the size is 2, so 0xEE must survive.
  uint8_t small[3] = {0, 0, 0xEE};
  uint32_t length = 0;
  ASSERT_TRUE(m.getField(rvcp::kTagRQ, small, &length, 2));
  EXPECT_EQ(4u, length);
  EXPECT_EQ(0xEE, small[2]);
}

TEST(RvcpMessage, AFieldThatDoesNotFitRefusesTheDatagram) {
  static uint8_t host[2048];
  CIpRvcpMessage m;
  m.init(rvcp::kDecInfo, 1, true);
  m.setTag(rvcp::kTagDD);
  // 2048 bytes exceed the limit by themselves. The whole datagram is refused and its length drops
  // to 0, so no partly built message is left to send.
  EXPECT_EQ(0, m.addField(host, sizeof host));
  EXPECT_TRUE(m.refused());
  EXPECT_EQ(0u, m.length());

  CIpRvcpMessage full;
  full.init(rvcp::kDecInfo, 1, true);
  full.setTag(rvcp::kTagDD);
  // 16 header bytes + 4 for tag and length + 1480 of data = 1500; the return value counts the
  // field alone, 1484.
  EXPECT_EQ(1484, full.addField(host, 1480));  // exactly 1500
  EXPECT_EQ(1500u, full.length());
  full.setTag(rvcp::kTagRQ);
  // Even an empty field needs 4 bytes for tag and length. Going over the limit costs the whole
  // datagram, including the 1500 bytes that were valid before.
  EXPECT_EQ(0, full.addField(host, 0));
  EXPECT_EQ(0u, full.length());
}

TEST(RvcpMessage, PublishedIsaacAgreesWithPerl) {
  for (const std::vector<uint32_t>& seed : std::vector<std::vector<uint32_t>>{
           {}, {1, 2, 3}, {0xFFFFFFFFu, 0x80000000u, 12345, 42, 7, 0, 99, 1000000007}}) {
    IsaacGenerator g;
    // The seed fills the first result slots and seededInit then mixes from there. The list covers
    // no seed at all, a short one, and one with the largest value and a zero in the middle.
    for (size_t i = 0; i < seed.size(); ++i) g.results()[i] = seed[i];
    g.seededInit(false);
    std::ostringstream ours;
    // Line breaks go between the numbers only, as perl's join writes them, so the texts compare
    // directly.
    for (int i = 0; i < 1000; ++i) ours << (i ? "\n" : "") << g.next();
    std::vector<std::string> argv = {"perl", "-MMath::Random::ISAAC", "-e",
                                     "my $r = Math::Random::ISAAC->new(@ARGV); print join(\"\\n\", "
                                     "map { $r->irand() } 1..1000);"};
    for (uint32_t s : seed) argv.push_back(std::to_string(s));
    int status = -1;
    EXPECT_EQ(qntest::commandOutput(argv, &status), ours.str());
    EXPECT_EQ(0, status);
    std::string args;
    for (uint32_t s : seed) args += "," + std::to_string(s);
    // Each seed number in args starts with a comma. The leading 0 makes the list valid python and
    // [1:] removes it again: ",1,2,3" becomes [0,1,2,3][1:], and no seed becomes [0][1:], an empty
    // list.
    EXPECT_EQ(python("g = rvcp.Isaac(seed=[0" + args +
                     "][1:])\nprint('\\n'.join(str(g.next()) for _ in range(1000)))"),
              ours.str());
  }
}

TEST(RvcpMessage, ScramblerAgreesWithPythonBothWays) {
  // A fixed seed gives the same twelve cases on every run, so a failure can be repeated.
  std::mt19937 random(31);
  std::ostringstream cases;
  std::vector<Bytes> plain;
  std::vector<Bytes> ourScrambled;
  for (int i = 0; i < 12; ++i) {
    const uint32_t ssrc = random();
    const uint16_t sequence = static_cast<uint16_t>(random());
    // At most 1199 bytes, which with the header stays under the 1500 that load accepts. Lengths
    // that are not a multiple of four also test a partly used last keystream word.
    Bytes body(random() % 1200);
    for (uint8_t& b : body) b = static_cast<uint8_t>(random());
    // The keystream is its own inverse: loading a plain body flagged as scrambled yields
    // the scrambled body for any sequence number.
    Bytes d = header(0x80);
    d[2] = static_cast<uint8_t>(sequence >> 8);
    d[3] = static_cast<uint8_t>(sequence);
    // Writes the ssrc high byte first: the shift runs 24, 16, 8, 0 for bytes 8 to 11. It has to
    // match the number given to python, because the keystream depends on it.
    for (int k = 0; k < 4; ++k) d[8 + k] = static_cast<uint8_t>(ssrc >> (24 - 8 * k));
    d.insert(d.end(), body.begin(), body.end());
    CIpRvcpMessage m;
    ASSERT_TRUE(m.load(d.data(), d.size()));
    ourScrambled.emplace_back(m.data() + 16, m.data() + m.length());
    plain.push_back(body);
    // Collected as python tuples so that one interpreter run handles all cases; python accepts the
    // comma after the last one. The output has one line per case, in the same order.
    cases << "(" << ssrc << "," << sequence << ",'" << hex(body) << "'),";
  }
  const std::string out =
      python("for s, q, b in [" + cases.str() +
             "]:\n"
             "    print(rvcp.keystream_xor(bytes.fromhex(b), s, q, C).hex())\n");
  std::istringstream lines(out);
  for (size_t i = 0; i < plain.size(); ++i) {
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(hex(ourScrambled[i]), line) << i;
  }
}

TEST(RvcpMessage, PythonDatagramsLoadAndReadBack) {
  const std::string out = python(
      "print(rvcp.write(2005, 0xCAFEBABE, [rvcp.u32('RQ', 17), rvcp.u32('IP', 0x0A000001), "
      "rvcp.u16('PT', 5004),\n"
      "    rvcp.u32('UC', -3), rvcp.field('DN', 'Remote')], C, sequence=513).hex())\n");
  // Sequence 513 differs from the 43483 this unit sends, so reading the fields back shows that
  // load takes the sequence from the datagram when it unscrambles.
  const Bytes d = unhex(out);
  CIpRvcpMessage m;
  ASSERT_TRUE(m.load(d.data(), d.size()));
  EXPECT_EQ(rvcp::kSrvCall, m.type());
  EXPECT_EQ(0xCAFEBABEu, m.ssrc());
  uint32_t rq = 0, ip = 0;
  uint16_t port = 0;
  int32_t up = 0;
  char name[16] = {};
  uint32_t length = 0;
  ASSERT_TRUE(m.getUlong(rvcp::kTagRQ, &rq));
  ASSERT_TRUE(m.getUint(rvcp::kTagIP, &ip));
  ASSERT_TRUE(m.getU16(rvcp::kTagPT, &port));
  ASSERT_TRUE(m.getInt(rvcp::kTagUC, &up));
  ASSERT_TRUE(m.getField(rvcp::kTagDN, name, &length, sizeof name));
  EXPECT_EQ(17u, rq);
  EXPECT_EQ(0x0A000001u, ip);
  EXPECT_EQ(5004, port);
  EXPECT_EQ(-3, up);
  // Six letters and the NUL that the writer adds to a str.
  EXPECT_EQ(7u, length);
  EXPECT_STREQ("Remote", name);

  // And the other way: what this unit sends, read by the python reader.
  CIpRvcpMessage q;
  buildQuery(q);
  // f[4] is the fifth field, DG; its value shows that the NUL buildQuery counted in really travels
  // with the text.
  const std::string read =
      python("h, f = rvcp.read(bytes.fromhex('" + hex(q.data(), q.length()) +
             "'), C)\nprint(h['sequence'], h['type'], hex(h['ssrc']), [t for t, _ in f], f[4][1])");
  EXPECT_EQ("43483 5002 0x12345678 ['DT', 'DV', 'SL', 'RL', 'DG', 'DN', 'PF'] b'Studios\\x00'",
            read);
}

}  // namespace
