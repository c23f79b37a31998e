// The JSON state and the command interface of a running web unit, through curl and jq,
// with core-link clients playing the front panel and the call control; the parked
// directory query captured raw by a python3 socket client.
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "WebAppUnit.h"
#include "app/common/CallHistoryBase.h"
#include "support/ClientTypes.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;

// These codes travel as the first four bytes of a message. The tests send some of them to html as
// state or answers, and wait for others that a web command should cause.
constexpr uint32_t kTelQuality = 27, kModeStatus = 28, kModeStatus2 = 29, kCodecQuality = 34;
constexpr uint32_t kCall = 39, kBuddyList = 25, kClearHistory = 120;
constexpr uint32_t kConnName = 73, kDisconnect = 74, kConnStatus = 33;
constexpr uint32_t kGroupQuery = 94, kBrowseDevices = 96;
constexpr uint32_t kClientList = 7, kPeerRejected = 10, kGroupList = 13;
constexpr const char* kParkedScript = QN_SOURCE_DIR "/tests/app/html/unit/parked_query.py";

// The NUL is part of the returned string and counts in its size, so text0("far") is four bytes
// long. Bodies are built by joining such pieces with u32 words and single bytes.
std::string text0(const std::string& text) { return text + '\0'; }

// The body (behind the code) of the next message with that code, others skipped; "<none>"
// when none comes in time.
std::string waitCode(QNTudpClient& client, uint32_t code, int timeoutMs = 3000) {
  // One deadline covers the whole search, so a stream of other messages cannot extend it. Skipped
  // messages are consumed, not kept, and a later waitCode cannot find them. Tests therefore have
  // to wait for codes in the order in which they expect them.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    const std::string message = nextMessage(client, 200);
    if (message.size() >= 4 && readU32(message) == code) return message.substr(4);
  }
  return "<none>";
}

// Bytes go out one by one with no terminator added, so a body may contain NULs or deliberately end
// without one. A failed ASSERT leaves only this helper, not the test that called it.
void sendTo(QNTudpClient& client, uint32_t code, const std::string& body) {
  QNTudpcommMsg& message = client.newMsg();
  message.putU32(code);
  for (char c : body) message.putU8(static_cast<uint8_t>(c));
  ASSERT_EQ(0, client.sendMsg(message, 0));
}

// With -r a string result is printed without quotes, but jq still ends it with a newline. That is
// why expected values carry "\n", and why an id has to be trimmed before it goes into a URL.
std::string jq(const std::string& filter, const std::string& json) {
  return commandOutput({"jq", "-r", filter}, nullptr, json);
}

// The complete texts of a query summary, compact.
std::string texts(const std::string& summary) {
  return commandOutput({"jq", "-c", ".texts"}, nullptr, summary);
}

// Whether jq -e holds for the document.
bool jqHolds(const std::string& filter, const std::string& json) {
  // With -e the exit status is 0 only if the last result is neither false nor null, so a filter
  // that yields false and one that cannot run both count as not holding.
  int status = -1;
  (void)commandOutput({"jq", "-e", filter}, &status, json);
  return status == 0;
}

class JsonCmd : public WebApp {
 protected:
  // The clients attach after start() because they need the running unit. A test that calls only
  // start() leaves both pointers null and must not use them.
  void startWithClients() {
    start();
    telephony_ = unit_->attach(kTelephony);
    ui_ = unit_->attach(kUI);
  }
  std::unique_ptr<QNTudpClient> telephony_;
  std::unique_ptr<QNTudpClient> ui_;
};

TEST_F(JsonCmd, ResourcesContentTypesAndTheAccessCheck) {
  QN_IN_PRIVATE_NETWORK();
  start();
  struct Case {
    const char* path;
    bool withCredentials;
    const char* code;
    bool emptyBody;
  };
  // Three documents are open to anyone. Other paths give 404 without credentials, whether they
  // exist or not, and with credentials an unknown name gives 200 and an empty body. "/json/peersX"
  // still has a body, so the expected match is on the beginning of the name.
  const Case cases[] = {
      {"/json/connection_stats", false, "200", false},
      {"/json/bitrates", false, "200", false},
      {"/json/profiles", false, "200", false},
      {"/json/peers", false, "404", true},
      {"/json/history", false, "404", true},
      {"/json/anything", false, "404", true},
      {"/json/peers", true, "200", false},
      {"/json/peersX", true, "200", false},
      {"/json/history?force=true", true, "200", false},
      {"/json/anything", true, "200", true},
  };
  for (const Case& c : cases) {
    const Reply reply = curl(c.path, c.withCredentials ? kAuth : std::vector<std::string>{});
    EXPECT_EQ(c.code, reply.code) << c.path;
    EXPECT_NE(std::string::npos, reply.header.find("Content-Type: application/json\r\n"))
        << c.path << "\n"
        << reply.header;
    EXPECT_EQ(c.emptyBody, reply.body.empty()) << c.path << "\n" << reply.body;
  }
  // Both tables are objects keyed by the number as a string, hence ["3"] and not [3].
  EXPECT_TRUE(
      jqHolds("(.mono | length) == 14 and (.stereo | length) == 14 and "
              ".mono[\"3\"].optbr == 128 and (.stereo[\"3\"].bitrates | type) == \"array\"",
              curl("/json/bitrates").body));
  // The length test is needed because all() is true for an empty list.
  EXPECT_TRUE(
      jqHolds("length > 0 and all(.[]; (.name | type) == \"string\" and "
              "(.codec | type) == \"number\")",
              curl("/json/profiles").body));
}

TEST_F(JsonCmd, TheStatisticsDocumentAfterStatisticsMessages) {
  QN_IN_PRIVATE_NETWORK();
  start();
  UnitDriver& driver = unit_->driver();
  // Transmit: mode 3 at 48 kHz stereo, 128 kbit/s; receive: an unknown mode 99.
  ASSERT_TRUE(driver.send(kModeStatus, u32(3) + u32(48000) + u32(2) + u32(128), kHTML));
  // This second, separate state uses a mode outside the known ones, so the golden text also fixes
  // what is printed for an unknown mode.
  ASSERT_TRUE(driver.send(kModeStatus2, u32(99) + u32(32000) + u32(1) + u32(0), kHTML));
  ASSERT_TRUE(driver.send(
      kTelQuality, u32(0) + u32(1) + u32(2) + u32(3) + u32(4) + u32(500) + u32(0) + u32(6), kHTML));
  // The sixth word of each quality message, 500 above and 900 here, is the one that the wait below
  // finds again as "total". The two differ so that each message can be recognised.
  ASSERT_TRUE(driver.send(
      kCodecQuality,
      u32(0) + u32(7) + u32(8) + u32(9) + u32(10) + u32(900) + u32(0) + u32(11) + u32(64), kHTML));
  std::string text;
  ASSERT_TRUE(waitUntil(
      "the statistics in html",
      [&] {
        // The text is kept outside the lambda so that the comparison below uses the very document
        // that met the condition, and a timeout prints the last one seen.
        text = curl("/json/connection_stats").body;
        return text.find("\"total\": 900") != std::string::npos &&
               text.find("\"total\": 500") != std::string::npos;
      },
      5s))
      << text;
  // The time changes with each run, so it is replaced by the T that the golden file holds. The
  // pattern wants a non-zero first digit, so a timestamp of 0 stays as it is and fails the
  // comparison.
  const std::string stamped =
      std::regex_replace(text, std::regex("\"timestamp\": [1-9][0-9]*"), "\"timestamp\": T");
  std::ifstream golden(QN_SOURCE_DIR "/tests/app/html/unit/golden/connection_stats.json");
  const std::string expected((std::istreambuf_iterator<char>(golden)),
                             std::istreambuf_iterator<char>());
  // EXPECT lets the test go on after a mismatch, so the next line still writes the actual document
  // for a comparison with the golden file. A golden file that cannot be opened reads as empty and
  // fails here.
  EXPECT_EQ(expected, stamped);
  std::ofstream(QN_BINARY_DIR "/connection_stats.actual.json") << stamped;
}

TEST_F(JsonCmd, TheHistoryFromItsFileWithEscapedTexts) {
  QN_IN_PRIVATE_NETWORK();
  start();
  // The alias comes from the phonebook, the peer from the history file.
  ASSERT_EQ("OK",
            curl("/cmd/peers/add?addr=rvcp:dev1@grp&alias=Say%20%22hi%22%20%3Cb%3E", kAuth).body);
  {
    // The inner block ends the history object's life before html is asked for the list. The peer
    // gets no alias here, so the one in the answer has to come from the phonebook.
    CallHistoryBase history;
    Buddy peer;
    peer.clear();
    ASSERT_EQ(0, peer.setRvcp("dev1", "grp"));
    ASSERT_EQ(1, history.add(peer, false, true));
  }
  const std::string text = curl("/json/history?force=true", kAuth).body;
  // The query's %22 and %3C were decoded to a quote and "<" when the peer was added. The history
  // gives them as &quot; and &lt;, while the peers document below gives the same alias unescaped.
  EXPECT_EQ("in|Say &quot;hi&quot; &lt;b&gt;|rvcp|dev1|grp\n",
            jq(".[0] | [.direction, .peer.alias, .peer.protocol, .peer.name, .peer.group] | "
               "join(\"|\")",
               text))
      << text;
  EXPECT_EQ("Say \"hi\" <b>\n",
            jq(".[] | select(.name == \"dev1\") | .alias", curl("/json/peers", kAuth).body));
}

TEST_F(JsonCmd, CallsPhonebookAndHistoryCommands) {
  QN_IN_PRIVATE_NETWORK();
  startWithClients();
  struct Case {
    const char* path;
    bool withCredentials;
    const char* code;
    const char* body;
  };
  // An unknown id alone is answered just like a missing parameter, and an empty addr like an
  // absent one. Bad parameters still come back as 200 with the reason in the body, so a client has
  // to read the text and not only the code.
  const Case answers[] = {
      {"/cmd/call/connect", true, "200", "Must supply 'addr' or 'id' parameter\n"},
      {"/cmd/call/connect?id=77", true, "200", "Must supply 'addr' or 'id' parameter\n"},
      {"/cmd/call/other", true, "404", "404 Not Found\n"},
      {"/cmd/other", true, "404", "404 Not Found\n"},
      {"/cmd/history", true, "404", "404 Not Found\n"},
      {"/cmd/call/disconnect", false, "401", "401 Authorization Required\n"},
      {"/cmd/peers/add", true, "200", "Address field (addr) is required\n"},
      {"/cmd/peers/add?addr=", true, "200", "Address field (addr) is required\n"},
      {"/cmd/peers/add?addr=bogus", true, "200", "Cannot make peer from 'bogus'\n"},
  };
  for (const Case& c : answers) {
    const Reply reply = curl(c.path, c.withCredentials ? kAuth : std::vector<std::string>{});
    EXPECT_EQ(c.code, reply.code) << c.path;
    EXPECT_EQ(c.body, reply.body) << c.path;
    EXPECT_NE(std::string::npos, reply.header.find("Content-Type: text/plain\r\n")) << c.path;
    // The 401 must come without this header, which would make a browser open its own login dialog.
    EXPECT_EQ(std::string::npos, reply.header.find("WWW-Authenticate")) << c.path;
  }

  // storage starts the unit with a phonebook of its own.
  const int initial = std::stoi(jq("length", curl("/json/peers", kAuth).body));
  // A call by address, then by id (an unknown id first is skipped).
  EXPECT_EQ("OK", curl("/cmd/call/connect?addr=rvcp%3Afar%40grp", kAuth).body);
  EXPECT_EQ(text0("far") + text0("grp"), waitCode(*telephony_, kConnName).substr(0, 8));
  EXPECT_EQ("OK", curl("/cmd/call/disconnect", kAuth).body);
  EXPECT_NE("<none>", waitCode(*telephony_, kDisconnect));
  sendTo(*telephony_, kConnStatus, u32(0) + u32(0));  // the call control is idle again

  EXPECT_EQ("OK",
            curl("/cmd/peers/add?addr=rvcp:studio@grp&alias=Studio&panic=2&redial=1", kAuth).body);
  // Taking this message off the socket also keeps it from satisfying the later waits for the same
  // code, which are meant for later commands.
  EXPECT_NE("<none>", waitCode(*ui_, kBuddyList));
  const std::string peers = curl("/json/peers", kAuth).body;
  const std::string id = jq(".[] | select(.alias == \"Studio\") | .id", peers);
  // jq prints nothing when no entry matches. Stopping here also protects the size() - 1 below from
  // an empty string.
  ASSERT_FALSE(id.empty()) << peers;
  EXPECT_EQ("rvcp studio grp 2 1\n",
            jq(".[] | select(.alias == \"Studio\") | \"\\(.protocol) \\(.name) \\(.group) "
               "\\(.panic) \\(.redial)\"",
               peers));
  // Drops the newline that jq added, since the id goes into URLs from here on.
  const std::string idText = id.substr(0, id.size() - 1);
  EXPECT_EQ("OK", curl("/cmd/call/connect?id=77&id=" + idText, kAuth).body);
  // "studio" and "grp" with their NULs take 7 + 4 = 11 bytes.
  EXPECT_EQ(text0("studio") + text0("grp"), waitCode(*telephony_, kConnName).substr(0, 11));

  // Update keeps the id; with "history" it adds a new entry; "codec" takes the settings.
  EXPECT_EQ("OK",
            curl("/cmd/peers/add?addr=rvcp:studio2@grp&alias=Renamed&id=" + idText, kAuth).body);
  EXPECT_NE("<none>", waitCode(*ui_, kBuddyList));
  EXPECT_EQ(idText + "\n",
            jq(".[] | select(.alias == \"Renamed\") | .id", curl("/json/peers", kAuth).body));
  EXPECT_EQ(
      "OK",
      curl("/cmd/peers/add?addr=rvcp:again@grp&alias=Again&history=1&codec=yes&id=" + idText, kAuth)
          .body);
  EXPECT_NE("<none>", waitCode(*ui_, kBuddyList));
  const std::string after = curl("/json/peers", kAuth).body;
  // Two entries more than at the start: the renamed one, which was updated in place, and "Again",
  // which was added although the request named an existing id.
  EXPECT_EQ(std::to_string(initial + 2) + "\n", jq("length", after)) << after;
  EXPECT_NE(idText + "\n", jq(".[] | select(.alias == \"Again\") | .id", after));
  // The address is already in the phonebook, so a new alias does not make it acceptable. Only the
  // fixed 19 characters are compared, and the reason behind them is left open.
  EXPECT_EQ("Error adding peer: ",
            curl("/cmd/peers/add?addr=rvcp:again@grp&alias=Other", kAuth).body.substr(0, 19));

  // storage keeps the phonebook through a kill of all three programs.
  ASSERT_TRUE(waitUntil(
      "the phonebook file",
      [&] {
        // The restart must not come before storage has written the newest entry, or its absence
        // afterwards would prove nothing.
        return unit_->root().readFile("/flash/conf/buddies2.conf").find("Again") !=
               std::string::npos;
      },
      10s));
  unit_->restart();
  // The test has to send the password again after the restart, and the credentials are refused
  // until html has taken it. The wait below polls a protected page for that reason.
  ASSERT_TRUE(unit_->driver().send(kSysvarUpdate, textItem(0, "s3cret")));
  ASSERT_TRUE(waitUntil(
      "the password in html", [] { return curl("/system", kAuth).code == "200"; }, 10s));
  ASSERT_TRUE(waitUntil(
      "the phonebook in html",
      [&] {
        // An empty or unfinished answer gives a different jq output, so the poll simply goes on
        // until the full count is back.
        return jq("length", curl("/json/peers", kAuth).body) == std::to_string(initial + 2) + "\n";
      },
      10s));
  // The restarted unit needs newly attached clients. Each assignment attaches the new client first
  // and destroys the old one afterwards.
  telephony_ = unit_->attach(kTelephony);
  ui_ = unit_->attach(kUI);

  // Delete by alias and by id; an alias nobody has still sends the phonebook.
  EXPECT_EQ("OK", curl("/cmd/peers/delete?alias=Again", kAuth).body);
  EXPECT_NE("<none>", waitCode(*ui_, kBuddyList));
  // This id was read before the restart, so the deletion also shows that ids survive it.
  EXPECT_EQ("OK", curl("/cmd/peers/delete?id=" + idText, kAuth).body);
  EXPECT_NE("<none>", waitCode(*ui_, kBuddyList));
  EXPECT_EQ(std::to_string(initial) + "\n", jq("length", curl("/json/peers", kAuth).body));
  EXPECT_EQ("OK", curl("/cmd/peers/delete?alias=Nobody", kAuth).body);
  EXPECT_NE("<none>", waitCode(*ui_, kBuddyList));

  EXPECT_EQ("OK", curl("/cmd/history/clear", kAuth).body);
  EXPECT_EQ("", waitCode(*ui_, kClearHistory));
}

// One raw directory query running in the background; its summary once it ends.
class RawQuery {
 public:
  // The client starts at once and runs beside the test, which can then play the other side. Its
  // summary goes to the file named by out and its own output to the same name with ".log".
  RawQuery(const std::string& target, const std::string& out, std::vector<std::string> extra = {})
      : out_(out) {
    std::vector<std::string> argv{"python3", kParkedScript, "80", target, "admin:s3cret", out};
    argv.insert(argv.end(), extra.begin(), extra.end());
    pid_ = spawn(argv, (out + ".log").c_str(), true);
  }
  // Reaps the client if summary() was never called. A query that goes out of scope can therefore
  // hold the test until the client ends, for up to 30 s.
  ~RawQuery() {
    if (pid_ > 0) (void)waitChild(pid_, 30s);
  }
  // The summary as JSON text once the client ended.
  std::string summary(std::chrono::milliseconds deadline = 25s) {
    EXPECT_EQ(0, waitChild(pid_, deadline));
    pid_ = -1;
    std::ifstream in(out_);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  std::string out_;
  pid_t pid_ = -1;
};

// Fills with spaces to 1999 bytes and adds a newline, which makes exactly 2000. A header longer
// than 1999 bytes would be cut.
std::string padded(const std::string& header) {
  std::string block = header;
  block.resize(1999, ' ');
  return block + '\n';
}

constexpr const char* kAnswerHeader =
    "HTTP/1.0 200 OK\r\nConnection: close\r\nCache-Control: no-cache\r\n"
    "Access-Control-Allow-Origin: *\r\nContent-Type: text/plain\r\n\r\n";
constexpr const char* kErrorHeader = "HTTP/1.0 500 Internal Server Error\r\n\r\n";

TEST_F(JsonCmd, TheParkedDirectoryQuery) {
  QN_IN_PRIVATE_NETWORK();
  startWithClients();
  const std::string dir = unit_->root().real("/tmp");
  struct FilterCase {
    const char* target;
    uint32_t code;
    std::string body;
  };
  // The filter "ab" gets a "*" appended, while "ab%" and "x*" already hold a wildcard and pass
  // unchanged. Without a filter the query asks for "*". The device query also carries the group
  // and its password, each with its NUL.
  const FilterCase filters[] = {
      {"/cmd/server/group?filter=ab", kGroupQuery, text0("ab*") + u32(0xFFFFFFFF)},
      {"/cmd/server/group?filter=ab%25", kGroupQuery, text0("ab%") + u32(0xFFFFFFFF)},
      {"/cmd/server/group", kGroupQuery, text0("*") + u32(0xFFFFFFFF)},
      {"/cmd/server/device?filter=x*&group=g1&grpwd=pw", kBrowseDevices,
       text0("x*") + text0("g1") + text0("pw") + u32(0xFFFFFFFF)},
  };
  for (const FilterCase& f : filters) {
    // The query object dies at the end of each round, so the client has ended before the next
    // round starts one that writes the same file.
    RawQuery query(f.target, dir + "/filter.json", {"--limit", "3"});
    EXPECT_EQ(f.body, waitCode(*telephony_, f.code, 5000)) << f.target;
  }

  // Two answers streamed, then an error answer ends the stream.
  {
    RawQuery query("/cmd/server/group?filter=a", dir + "/groups.json");
    // Answers may be sent only once the query has reached telephony. Before that there is no
    // waiting request that they could belong to.
    ASSERT_NE("<none>", waitCode(*telephony_, kGroupQuery, 5000));
    sendTo(*telephony_, kGroupList, text0("alpha") + text0("a<b>\""));
    // The status byte is signed: 0x01 is shown as 1 and 0xff as -1.
    sendTo(*telephony_, kClientList,
           text0("dev1") + text0("alpha") + std::string(1, '\x01') + text0("dev2") +
               text0("alpha") + std::string(1, '\xff'));
    sendTo(*telephony_, kPeerRejected, "");
    const std::string summary = query.summary();
    // Taking 2000 bytes leaves out the newline that jq adds after the header.
    EXPECT_EQ(padded(kAnswerHeader), jq(".header", summary).substr(0, 2000));
    // Each message becomes one JSON array of its own, in the order sent. The "<b>" stays as it is
    // and only the quote is escaped, unlike in the history document.
    EXPECT_EQ(
        "[[{\"name\":\"alpha\"},{\"name\":\"a<b>\\\"\"}],[{\"name\":\"dev1\",\"group\":"
        "\"alpha\",\"status\":1},{\"name\":\"dev2\",\"group\":\"alpha\",\"status\":-1}]]\n",
        texts(summary))
        << summary;
    // The empty tail shows that the late error closed the connection without adding anything to
    // the stream.
    EXPECT_EQ("true|\n", jq("\"\\(.closed)|\\(.tail)\"", summary));
  }

  // An error first: the error header padded to 2000 bytes, then the end.
  {
    RawQuery query("/cmd/server/device", dir + "/error.json");
    ASSERT_NE("<none>", waitCode(*telephony_, kBrowseDevices, 5000));
    sendTo(*telephony_, kPeerRejected, "");
    const std::string summary = query.summary();
    // The 2000 bytes are the padded header alone, with no text behind it.
    EXPECT_EQ("2000|true|0\n", jq("\"\\(.total)|\\(.closed)|\\(.texts | length)\"", summary));
    EXPECT_EQ(padded(kErrorHeader) + "\n", jq(".header", summary));
  }

  // A second query ends the first without another byte.
  {
    RawQuery first("/cmd/server/group", dir + "/first.json");
    ASSERT_NE("<none>", waitCode(*telephony_, kGroupQuery, 5000));
    RawQuery second("/cmd/server/group", dir + "/second.json");
    // Seeing this second message proves that the second query has taken over before the first
    // one's summary is read.
    ASSERT_NE("<none>", waitCode(*telephony_, kGroupQuery, 5000));
    // Zero bytes means that the first client did not even get a header, which is sent only with
    // the first answer or error.
    EXPECT_EQ("0|true\n", jq("\"\\(.total)|\\(.closed)\"", first.summary()));
    // A last name without its NUL: the names before it are answered, html goes on (it
    // answers a page at once, long before the query's answer time-out).
    const auto answersLogged = [&] {
      // html's output only grows, so the test compares counts and does not look for the mere
      // presence of the line. The count has to be taken before the answer is sent.
      const std::string out = unit_->htmlOut();
      size_t count = 0;
      for (size_t at = out.find("Send string, len ="); at != std::string::npos;
           at = out.find("Send string, len =", at + 1))
        ++count;
      return count;
    };
    const size_t earlier = answersLogged();
    sendTo(*telephony_, kGroupList, text0("one") + text0("two") + "three");
    ASSERT_TRUE(waitUntil(
        "the answer logged", [&] { return answersLogged() > earlier; }, 5s));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ("200", curl("/status?sUPDATE=1").code);
    // A process blocked by the broken list would hold this page until the query's time-out of
    // about ten seconds, so 3 s separates the two cases clearly.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);
    sendTo(*telephony_, kPeerRejected, "");
    const std::string summary = second.summary();
    // The unterminated "three" is dropped, and the closing error adds no second text.
    EXPECT_EQ("[[{\"name\":\"one\"},{\"name\":\"two\"}]]\n", texts(summary)) << summary;
  }
}

TEST_F(JsonCmd, AQueryWithoutAnswerEndsAfterTenSeconds) {
  QN_IN_PRIVATE_NETWORK();
  startWithClients();
  // The clock starts before the client does, so the measured time includes the start of python.
  // The bounds of 9 s and 15 s leave room for that around the ten seconds.
  const auto start = std::chrono::steady_clock::now();
  RawQuery query("/cmd/server/group", unit_->root().real("/tmp/silent.json"));
  ASSERT_NE("<none>", waitCode(*telephony_, kGroupQuery, 5000));
  const std::string summary = query.summary();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GT(took, 9s);
  EXPECT_LT(took, 15s);
  // Silence ends the same way as an error in first place: the padded error header and then the
  // close.
  EXPECT_EQ("2000|true\n", jq("\"\\(.total)|\\(.closed)\"", summary));
  EXPECT_EQ(padded(kErrorHeader) + "\n", jq(".header", summary));
}

TEST_F(JsonCmd, AReaderThatStopsNeverGetsACutText) {
  QN_IN_PRIVATE_NETWORK();
  startWithClients();
  RawQuery query("/cmd/server/device", unit_->root().real("/tmp/slow.json"),
                 {"--stall", "4", "--limit", "20"});
  ASSERT_NE("<none>", waitCode(*telephony_, kBrowseDevices, 5000));
  // Each device takes 13 + 4 + 1 = 18 bytes, so a message has 14,400 bytes and the whole run
  // 1,728,000, sent towards a client that stops reading for a while.
  constexpr int kMessages = 120, kDevices = 800;
  for (int m = 0; m < kMessages; ++m) {
    std::string body;
    for (int d = 0; d < kDevices; ++d) {
      char name[32];
      // The fixed widths matter to the jq filter below, which cuts the message number from
      // characters 4 to 6 and the device number from character 8 on. "dev-007-0042" belongs to
      // message 7 and is device 42.
      std::snprintf(name, sizeof name, "dev-%03d-%04d", m, d);
      body += text0(name) + text0("grp") + std::string(1, '\x01');
    }
    sendTo(*telephony_, kClientList, body);
    usleep(2000);  // paces the datagrams, orders nothing
  }
  const std::string summary = query.summary(30s);
  // Every text is the whole list of one message, the messages in order (the hub may drop
  // a datagram under load); at most the last text is cut, and only where the stream ended.
  EXPECT_TRUE(
      jqHolds("([.texts[] | type == \"array\" and length == 800 and "
              "([.[].name[4:7]] | unique | length) == 1 and "
              "[.[].name[8:]] == [range(800) | (\"000\" + tostring)[-4:]]] | all) and "
              "([.texts[] | .[0].name[4:7] | tonumber] as $n | $n == ($n | unique))",
              summary))
      << summary.substr(0, 400);
  const std::string shape = jq("\"\\(.closed)|\\(.texts | length)|\\(.tail | length)\"", summary);
  // A connection that is still open must have nothing left over after its last complete text,
  // while one that was closed may have a cut tail. Testing the prefix first also keeps substr from
  // a text shorter than three characters.
  const bool whole = shape.rfind("false|", 0) == 0 && shape.substr(shape.size() - 3) == "|0\n";
  const bool ended = shape.rfind("true|", 0) == 0;
  EXPECT_TRUE(whole || ended) << shape;
  // The stalled reader must not have blocked html for other requests.
  EXPECT_EQ("200", curl("/status?sUPDATE=1").code);
}

}  // namespace
}  // namespace qntest
