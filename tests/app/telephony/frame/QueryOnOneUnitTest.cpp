// One unit with its call engine, the codec stand-in and python3 peer units on the loopback
// range of the unit's network: a QUERY of a new peer is answered with READY carrying the
// unit's codec lists, a second caller is told "Busy", and datagrams that are refused (no
// RVCP datagram, a QUERY without a field, a server message from a host that is no
// directory server) change nothing. The peers write and read datagrams with the
// independent module under tests/peers/rvcp.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/common/tracelog/TelephonyLogReader.h"
#include "app/telephony/base/RvcpProtocol.h"
#include "support/CoreUnit.h"
#include "support/NetUnit.h"
#include "support/StandIn.h"
#include "support/UnitRoot.h"

namespace {

using namespace std::chrono_literals;

const std::string kPeerDir = std::string(QN_SOURCE_DIR) + "/tests/peers/rvcp";
constexpr const char* kUnit = "('127.0.0.1', 9150)";
constexpr const char* kPeerA = "('127.0.0.5', 6001)";
constexpr const char* kPeerB = "('127.0.0.6', 6002)";
constexpr const char* kNotAServer = "('127.0.0.7', 24308)";
constexpr uint32_t kSsrcA = 0x1A2B3C4D;
constexpr uint32_t kSsrcB = 0x5E6F7081;

// One datagram as the peer reported it: source, header values and fields (hex) in order.
struct Reply {
  std::string from;
  std::map<std::string, std::string> header;
  std::vector<std::pair<std::string, std::string>> fields;
  std::string field(const std::string& tag) const {
    for (const auto& [name, value] : fields)
      if (name == tag) return qntest::fromHex(value);
    return "<none>";
  }
  size_t count(const std::string& tag) const {
    size_t n = 0;
    for (const auto& item : fields) n += item.first == tag;
    return n;
  }
};

std::vector<Reply> parseReplies(const std::string& text) {
  std::vector<Reply> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("from=", 0) != 0) continue;
    Reply reply;
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      const size_t eq = word.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
      if (key == "from")
        reply.from = value;
      else if (key == "type" || key == "ssrc" || key == "seq" || key == "flags")
        reply.header[key] = value;
      else
        reply.fields.emplace_back(key, value);
    }
    out.push_back(reply);
  }
  return out;
}

std::string hex32(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", v);
  return text;
}

class QueryOnOneUnit : public testing::Test {
 protected:
  // Runs the python3 lines (with rvcp, peer and the scrambler constant C at hand) inside
  // the unit's network; what the peer reported.
  std::vector<Reply> peer(const std::string& lines) {
    qntest::UnitNamespace::Scope in(unit.space());
    int status = -1;
    const std::string out = qntest::pythonOutput(
        "import sys\nsys.path.insert(0, '" + kPeerDir +
            "')\nimport rvcp, peer\nC = " + std::to_string(rvcp::kScramblerConstant) + "\n" + lines,
        &status);
    EXPECT_EQ(0, status) << out;
    return parseReplies(out);
  }
  // A QUERY exchange: send, then report what arrives within listen seconds (at most
  // count datagrams). lists: the python SL and RL lists.
  std::vector<Reply> query(const std::string& from, uint32_t ssrc, const std::string& name,
                           const std::string& extra = "", int count = 1,
                           const std::string& lists = "['G.722'], ['AAC-LD']") {
    return peer("q = peer.query(" + std::to_string(ssrc) + ", C, '" + name + "', 'east', " + lists +
                extra + ")\n" + "for r in peer.exchange(" + from + ", " + kUnit +
                ", [q], C, listen=1.5, count=" + std::to_string(count) +
                "):\n    print(peer.describe(r))\n");
  }
  // Log lines of the call engine that arrived within the wait.
  std::vector<std::string> logLines(std::chrono::milliseconds wait = 300ms) {
    std::vector<std::string> out;
    const auto limit = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < limit) {
      const int n = reader.poll(50);
      if (n > 0) out.emplace_back(reinterpret_cast<const char*>(reader.received()), n);
    }
    return out;
  }
  bool logged(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  void startUnit() {
    ASSERT_TRUE(unit.start(
        {"--text", "AAC-LD/48000/2", "--text", "G.722/16000/1", "--text", "AAC-LD/32000/1"},
        qntest::NetUnit::Engine::real))
        << unit.failure();
    ASSERT_TRUE(unit.codec().waitFor({{"dir", "\"tx\""}, {"code", "95"}, {"dest", "6"}}));
    qntest::UnitNamespace::Scope in(unit.space());
    reader.setWatchKeyboard(false);
    EXPECT_EQ(0, reader.open(0));
    ASSERT_EQ(0, reader.connect("127.0.0.1", 9111, 2000));
  }
  // The codec stand-in's lines that say a datagram for the directory server was dropped.
  size_t serverDrops() {
    return unit.codec()
        .find({{"event", "\"log\""},
               {"text", "\"dropped datagram for the directory server: no server known\""}})
        .size();
  }

  qntest::NetUnit unit;
  TelephonyLogReader reader;
};

TEST_F(QueryOnOneUnit, NewPeerGetsReadyWithTheUnitsCodecLists) {
  QN_IN_PRIVATE_NETWORK();
  startUnit();
  const std::vector<Reply> replies = query(kPeerA, kSsrcA, "Studio A", ", profile='Studio A'");
  ASSERT_EQ(1u, replies.size());
  const Reply& ready = replies[0];
  EXPECT_EQ("127.0.0.1:9150", ready.from);
  EXPECT_EQ("5003", ready.header.at("type"));
  EXPECT_EQ(hex32(kSsrcA), ready.header.at("ssrc"));
  EXPECT_EQ("128", ready.header.at("flags"));
  EXPECT_EQ(std::to_string(rvcp::kSequenceStart + 1), ready.header.at("seq"));
  // Fields in their order; DT and DV without NUL; each list made once from the texts of
  // message 95 (a name repeated in the texts is listed once).
  std::vector<std::string> tags;
  for (const auto& item : ready.fields) tags.push_back(item.first);
  EXPECT_EQ((std::vector<std::string>{"DT", "DV", "SL", "RL", "DG", "DN"}), tags);
  EXPECT_EQ("IP Codec", ready.field("DT"));
  EXPECT_EQ(qntest::CoreUnit::kVersion, ready.field("DV"));
  const std::string lists("AAC-LD\0G.722\0", 13);
  EXPECT_EQ(lists, ready.field("SL"));
  EXPECT_EQ(lists, ready.field("RL"));
  EXPECT_EQ(0u, ready.count("PF"));
  // The unit's own group and name: an unregistered unit is in "public" and has no name yet.
  EXPECT_EQ(std::string("public\0", 7), ready.field("DG"));
  EXPECT_EQ(std::string("\0", 1), ready.field("DN"));
}

TEST_F(QueryOnOneUnit, RefusedDatagramsChangeNothingAndASecondCallerIsBusy) {
  QN_IN_PRIVATE_NETWORK();
  startUnit();
  // A QUERY without RL is refused: no answer, no call.
  EXPECT_TRUE(query(kPeerA, kSsrcA, "Studio A", ", with_rl=False").empty());
  EXPECT_TRUE(logged(logLines(), "Error: Client message corrupted: no device version"));
  // Datagrams that pass the codec's look at them but are no RVCP datagram: too short for
  // a header, and a header with a flag bit that is never set.
  EXPECT_TRUE(peer("bad = [b'\\x00\\x7f\\xaa\\xdbRVCP\\x00\\x00\\x00\\x01',\n"
                   "       rvcp.write(5002, 7, [rvcp.field('DT', b'IP Codec')], C)[:12] + "
                   "b'\\x81\\x00\\x13\\x8a']\n"
                   "for r in peer.exchange(" +
                   std::string(kPeerA) + ", " + kUnit +
                   ", bad, C, listen=1.0):\n    print(peer.describe(r))\n")
                  .empty());
  // A server's SRV_QUERY from a host that is no directory server: no FWD_READY leaves for
  // the server and no call is taken.
  const size_t dropsBefore = serverDrops();
  EXPECT_TRUE(peer("q = peer.srv_query(0x99, C, 'Intruder', 'west', ['G.722'], ['AAC-LD'])\n"
                   "for r in peer.exchange(" +
                   std::string(kNotAServer) + ", " + kUnit +
                   ", [q], C, listen=1.0):\n    print(peer.describe(r))\n")
                  .empty());
  EXPECT_EQ(dropsBefore, serverDrops());
  logLines();

  // Nothing above took a call: the first caller is answered with READY.
  std::vector<Reply> replies = query(kPeerA, kSsrcA, "Studio A");
  ASSERT_EQ(1u, replies.size());
  EXPECT_EQ("5003", replies[0].header.at("type"));
  EXPECT_EQ(hex32(kSsrcA), replies[0].header.at("ssrc"));
  logLines();

  // A second caller during the call: REJECT "Busy" with cause 1, to its own SSRC.
  replies = query(kPeerB, kSsrcB, "Studio B");
  ASSERT_EQ(1u, replies.size());
  const Reply& reject = replies[0];
  EXPECT_EQ("127.0.0.1:9150", reject.from);
  EXPECT_EQ("5007", reject.header.at("type"));
  EXPECT_EQ(hex32(kSsrcB), reject.header.at("ssrc"));
  EXPECT_EQ(std::string("\0\0\0\1", 4), reject.field("CC"));
  EXPECT_EQ(std::string("Busy\0", 5), reject.field("CT"));
  logLines();

  // The first call is as it was: its caller's repeated QUERY is answered from the call
  // that waits for CALL.
  replies = query(kPeerA, kSsrcA, "Studio A");
  ASSERT_EQ(1u, replies.size());
  EXPECT_EQ("5003", replies[0].header.at("type"));
  EXPECT_EQ(hex32(kSsrcA), replies[0].header.at("ssrc"));
  EXPECT_TRUE(logged(logLines(), "CIpTelephony_PrepCallRSD::onQuery: Send Ready again"));
}

TEST_F(QueryOnOneUnit, NoCommonCodecIsRejectedTwiceAndLeavesTheUnitFree) {
  QN_IN_PRIVATE_NETWORK();
  startUnit();
  std::vector<Reply> replies = query(kPeerA, kSsrcA, "Studio A", "", 2, "['MP2'], ['PCM']");
  ASSERT_EQ(2u, replies.size());
  const char* texts[] = {"Encoder not ok", "Decoder not ok"};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(texts[i]);
    EXPECT_EQ("5007", replies[i].header.at("type"));
    EXPECT_EQ(hex32(kSsrcA), replies[i].header.at("ssrc"));
    EXPECT_EQ(std::string(texts[i]) + '\0', replies[i].field("CT"));
    // Both carry cause 1: the encoder check has not succeeded.
    EXPECT_EQ(std::string("\0\0\0\1", 4), replies[i].field("CC"));
  }
  // The unit went idle: the next caller is answered.
  replies = query(kPeerB, kSsrcB, "Studio B");
  ASSERT_EQ(1u, replies.size());
  EXPECT_EQ("5003", replies[0].header.at("type"));
  EXPECT_EQ(hex32(kSsrcB), replies[0].header.at("ssrc"));
}

}  // namespace
