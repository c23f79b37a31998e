// The JSON state and the command interface in-process: the open and checked documents,
// the force rule, the cached phonebook text, the escaped history, the call duration on a
// fixed clock, and the command answers that need no core link.
#include <string>

#include <gtest/gtest.h>

#include "WebAppFixture.h"
#include "app/common/CallHistoryBase.h"
#include "html/server/HttpCmd.h"

namespace qntest {
namespace {

// Asks the server for JSON documents and commands and compares header and body with the expected
// text. The tests set the state directly in webVars(), such as the phonebook, the call's start
// tick and the dirty mark, then read it back through a request. That state is put back at the end
// of a test, since a cached text or a clock left behind would reach later requests. The reboot
// test takes two requests, the first to ask for the reboot and the second for the page that
// announces it.
constexpr const char* kOkJson =
    "HTTP/1.0 200 OK\r\nServer: QNhttpServer/1.0\r\nContent-Type: application/json\r\n";
// A checked document without credentials answers just as an unknown name does, so the answer does
// not tell which names exist.
constexpr const char* kNotFoundJson =
    "HTTP/1.0 404 Not Found\r\nServer: QNhttpServer/1.0\r\nContent-Type: application/json\r\n";

using JsonState = WebAppTest;

// Makes a phonebook entry for the tests. A failed setRvcp marks the test as failed, but the entry
// is still returned.
Buddy rvcp(const char* name, const char* group, const char* alias) {
  Buddy buddy;
  buddy.clear();
  EXPECT_EQ(0, buddy.setRvcp(name, group));
  buddy.nickname = alias;
  return buddy;
}

TEST_F(JsonState, OpenAndCheckedResources) {
  struct Case {
    const char* target;
    bool withCredentials;
    const char* header;
    bool emptyBody;
  };
  // With credentials, /json/peersX still gets the peers, so the name is matched by its beginning;
  // an unknown name gets 200 with an empty body instead of 404.
  const Case cases[] = {
      {"/json/connection_stats", false, kOkJson, false},
      {"/json/bitrates", false, kOkJson, false},
      {"/json/profiles", false, kOkJson, false},
      {"/json/peers", false, kNotFoundJson, true},
      {"/json/history", false, kNotFoundJson, true},
      {"/json/other", false, kNotFoundJson, true},
      {"/json/peers", true, kOkJson, false},
      {"/json/peersX", true, kOkJson, false},
      {"/json/other", true, kOkJson, true},
  };
  for (const Case& c : cases) {
    const Answer answer = ask("GET", c.target, c.withCredentials ? credentials() : "");
    EXPECT_EQ(0u, answer.header.find(c.header)) << c.target << "\n" << answer.header;
    EXPECT_EQ(c.emptyBody, answer.body.empty()) << c.target << "\n" << answer.body;
  }
}

TEST_F(JsonState, ThePeersTextIsRebuiltOnlyWhenChangedOrForcedByTrue) {
  HVmanager& vars = webVars();
  vars.buddies.clear();
  ASSERT_EQ(0, vars.buddies.add(rvcp("studio", "grp", "Say \"hi\" <b>")));
  // The mark makes the next request build the text anew, and that request sets it back to 0.
  vars.peersDirty = 1;
  const std::string first = ask("GET", "/json/peers", credentials()).body;
  // Here the quotes are escaped for JSON only and the tag stays as it is, unlike in the history.
  EXPECT_NE(std::string::npos, first.find("\"alias\": \"Say \\\"hi\\\" <b>\"")) << first;
  EXPECT_NE(std::string::npos, first.find("\"protocol\": \"rvcp\"")) << first;
  EXPECT_EQ(0, vars.peersDirty);
  // Adding an entry here does not set the mark, so the cached text keeps being served.
  ASSERT_EQ(0, vars.buddies.add(rvcp("other", "grp", "Other")));
  // Only the exact lower-case word true forces a rebuild.
  for (const char* force : {"", "?force=TRUE", "?force=1", "?force=yes"}) {
    EXPECT_EQ(first, ask("GET", std::string("/json/peers") + force, credentials()).body) << force;
  }
  const std::string forced = ask("GET", "/json/peers?force=true", credentials()).body;
  EXPECT_NE(std::string::npos, forced.find("\"alias\": \"Other\"")) << forced;
  vars.buddies.clear();
  // Without the mark, the cached text would go on showing the entries just cleared.
  vars.peersDirty = 1;
}

TEST_F(JsonState, TheHistoryIsEscapedForHtmlAndThenForJson) {
  // The file keeps the peer; the alias comes from the phonebook.
  CallHistoryBase fixture;
  ASSERT_EQ(1, fixture.add(rvcp("dev<1>", "g\"r", ""), true, true));
  HVmanager& vars = webVars();
  vars.buddies.clear();
  // Name and group equal those of the history entry, which is how its alias is found.
  ASSERT_EQ(0, vars.buddies.add(rvcp("dev<1>", "g\"r", "A \"q\" <i>")));
  const std::string text = ask("GET", "/json/history?force=true", credentials()).body;
  EXPECT_NE(std::string::npos, text.find("\"direction\": \"out\"")) << text;
  // The HTML step has already turned the quotes into entities, so the JSON step finds none left to
  // escape.
  EXPECT_NE(std::string::npos, text.find("\"alias\": \"A &quot;q&quot; &lt;i&gt;\"")) << text;
  EXPECT_NE(std::string::npos, text.find("\"name\": \"dev&lt;1&gt;\"")) << text;
  EXPECT_NE(std::string::npos, text.find("\"group\": \"g&quot;r\"")) << text;
  vars.buddies.clear();
}

TEST_F(JsonState, TheCallDurationOnAFixedClock) {
  HVmanager& vars = webVars();
  int64_t now = 0;
  // The clock reads now by reference, so it moves with each assignment; it must be removed before
  // now goes out of scope.
  vars.setTickClock([&] { return now; });
  struct Case {
    int64_t seconds;
    const char* text;
  };
  const Case cases[] = {{5, "5"}, {65, "1:05"}, {3605, "1:00:05"}, {90061, "1-01:01:01"}};
  vars.connectTick = 1'000'000;
  for (const Case& c : cases) {
    // Ticks are microseconds, and the extra 999'999 must be cut off, not rounded up. For 65
    // seconds the difference is 65'999'999, which shows as 1:05; 90061 seconds are one day, one
    // hour, one minute and one second.
    now = 1'000'000 + c.seconds * 1'000'000 + 999'999;
    const std::string text = ask("GET", "/json/connection_stats").body;
    EXPECT_NE(std::string::npos, text.find(std::string("\"duration\": \"") + c.text + "\""))
        << text;
  }
  // A start tick of 0 means no call, so the duration is empty and not 0.
  vars.connectTick = 0;
  vars.callIdle = 1;
  const std::string idle = ask("GET", "/json/connection_stats").body;
  EXPECT_NE(std::string::npos, idle.find("\"duration\": \"\",")) << idle;
  EXPECT_NE(std::string::npos, idle.find("\"idle\": true")) << idle;
  vars.callIdle = 0;
  vars.setTickClock(nullptr);
}

using Commands = WebAppTest;

TEST_F(Commands, AnswersWithoutACoreLink) {
  const Answer refused = ask("GET", "/cmd/call/disconnect");
  EXPECT_EQ(0u, refused.header.find("HTTP/1.0 401 Authorization Required\r\n")) << refused.header;
  // Without this header a browser does not open its login window for a command.
  EXPECT_EQ(std::string::npos, refused.header.find("WWW-Authenticate"));
  EXPECT_NE(std::string::npos, refused.header.find("Content-Type: text/plain\r\n"));
  EXPECT_EQ("401 Authorization Required\n", refused.body);
  // The credentials are accepted now, but no core client has been set, so the command itself
  // fails.
  const Answer noCore = ask("GET", "/cmd/call/disconnect", credentials());
  EXPECT_EQ(0u, noCore.header.find("HTTP/1.0 500 Internal Server Error\r\n")) << noCore.header;
  EXPECT_EQ("500 Internal Server Error\n", noCore.body);
}

using RebootPage = WebAppTest;

// With software in bank 1 the reboot request is sent on to the reboot page (no select
// loop here, so no reboot starts), which refreshes to the status page after 90 s.
TEST_F(RebootPage, FollowsARebootRequestOfABankWithSoftware) {
  // The running bank's version file, copied to the other bank, makes that bank count as holding
  // software; otherwise the redirect would lead to /update.
  root_.writeFile("/flash/alt/version.txt", root_.readFile("/flash/dovuvez/version.txt"));
  const Answer asked = ask("GET", "/reboot?sREBOOT=1", credentials());
  ASSERT_NE(std::string::npos, asked.header.find("\r\nLocation: /reboot\r\n")) << asked.header;
  // Asked without the field, so loading the page does not request another reboot.
  const Answer page = ask("GET", "/reboot", credentials());
  EXPECT_NE(std::string::npos,
            page.body.find("<meta http-equiv=\"refresh\" content=\"90; URL=/status\">"))
      << page.body;
  EXPECT_NE(std::string::npos,
            page.body.find("<BR>Rebooting now!<BR>The browser will reconnect in 90 seconds..."));
}

TEST(HttpCmdWords, TrueAndFalseWordsAreExact) {
  for (const char* word : {"true", "yes", "on"}) {
    EXPECT_TRUE(HttpCmd::isTrue(word)) << word;
    EXPECT_FALSE(HttpCmd::isFalse(word)) << word;
  }
  for (const char* word : {"false", "no", "off"}) {
    EXPECT_TRUE(HttpCmd::isFalse(word)) << word;
    EXPECT_FALSE(HttpCmd::isTrue(word)) << word;
  }
  // A word can be neither true nor false, so a caller cannot take a failed isTrue as a false.
  for (const char* word : {"TRUE", "Yes", "1", "", "0", "onx"}) {
    EXPECT_FALSE(HttpCmd::isTrue(word)) << word;
    EXPECT_FALSE(HttpCmd::isFalse(word)) << word;
  }
}

}  // namespace
}  // namespace qntest
