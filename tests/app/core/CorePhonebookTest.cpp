// The hub's master phonebook through the built core: message 25 relayed to the
// processes that show or store it and kept, message 26 answered from the copy, and the
// RVCP entries handed to the call engine as message 97.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreMessages.h"
#include "support/ClientTypes.h"
#include "support/CoreUnit.h"

namespace {

using qntest::CoreUnit;
using qntest::drainGreeting;
using qntest::messageWithCode;
using qntest::nextMessage;
using qntest::quiet;
using qntest::send;
using qntest::u32;

using qntest::kHTML;
using qntest::kPortman;
using qntest::kShell;
using qntest::kStorage;
using qntest::kTelephony;
using qntest::kUI;

std::string text(const std::string& s) { return s + '\0'; }

// One entry of a message-25 body, written field by field.
std::string entry(const std::string& name, const std::string& group, const std::string& password,
                  uint32_t protocol, const std::string& nickname) {
  std::string e = text(name) + text(group) + text(password) + text(nickname) + u32(protocol);
  e += u32(0) + u32(0xFFFFFFFF) + u32(0xFFFFFFFF);  // panic, redial, codec mode
  for (int i = 0; i < 4; ++i) e += u32(0);
  return e;
}

const std::string kPublic = entry("studio-a", "public", "own", 1, "Studio A");
const std::string kSip = entry("desk@sip.example", "", "", 2, "Desk");
const std::string kGroup = entry("van-3", "outside", "x9", 1, "Van");

TEST(CorePhonebook, AListIsRelayedKeptAndGivenToTheCallEngine) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto ui = unit.attach(kUI);
  auto storage = unit.attach(kStorage);
  auto html = unit.attach(kHTML);
  auto portman = unit.attach(kPortman);
  auto telephony = unit.attach(kTelephony);
  auto shell = unit.attach(kShell);
  const std::vector<QNTudpClient*> all = {ui.get(),      storage.get(),   html.get(),
                                          portman.get(), telephony.get(), shell.get()};
  for (QNTudpClient* client : all) drainGreeting(*client);

  const std::string list = u32(25) + kPublic + kSip + kGroup;
  ASSERT_EQ(0, send(*ui, 0, list));
  for (QNTudpClient* client : {storage.get(), html.get(), portman.get()})
    EXPECT_EQ(list, nextMessage(*client));
  EXPECT_EQ(u32(97) + text("studio-a") + text("public") + text("lumbra") + text("van-3") +
                text("outside") + text("x9"),
            nextMessage(*telephony));
  EXPECT_TRUE(quiet(*ui));
  EXPECT_TRUE(quiet(*shell));
  EXPECT_TRUE(quiet(*telephony));
  EXPECT_TRUE(unit.log().waitFor("Stored buddy list, 3 buddies , result = 0"));

  // The copy as the hub holds it: the public group's entry carries the public password.
  const std::string copy =
      u32(25) + entry("studio-a", "public", "lumbra", 1, "Studio A") + kSip + kGroup;
  ASSERT_EQ(0, send(*html, 0, u32(26)));
  EXPECT_EQ(copy, nextMessage(*html));
  for (QNTudpClient* client : all) EXPECT_TRUE(quiet(*client, 100));

  // SIP and RTP peers only: kept, nothing for the call engine.
  const std::string noRvcp = u32(25) + kSip + entry("10.0.0.9", "", "", 3, "Push");
  ASSERT_EQ(0, send(*storage, 0, noRvcp));
  EXPECT_EQ(noRvcp, nextMessage(*ui));
  EXPECT_TRUE(quiet(*telephony));
  EXPECT_TRUE(unit.log().waitFor("Stored buddy list, 2 buddies , result = 0"));

  // An entry without a name: the copy keeps what came before it, the relay everything.
  const std::string bad = u32(25) + kGroup + entry("", "", "", 2, "Nameless") + kSip;
  ASSERT_EQ(0, send(*html, 0, bad));
  EXPECT_EQ(bad, nextMessage(*storage));
  EXPECT_EQ(u32(97) + text("van-3") + text("outside") + text("x9"), nextMessage(*telephony));
  EXPECT_TRUE(unit.log().waitFor("Stored buddy list, 1 buddies , result = -199"));
}

TEST(CorePhonebook, RequestsAndAttachingClientsGetTheCopy) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto html = unit.attach(kHTML);
  drainGreeting(*html);
  ASSERT_EQ(0, send(*html, 0, u32(26)));
  EXPECT_EQ(u32(25), nextMessage(*html));

  auto storage = unit.attach(kStorage);
  drainGreeting(*storage);
  ASSERT_EQ(0, send(*storage, 0, u32(25) + kGroup + kSip));
  EXPECT_EQ(u32(25) + kGroup + kSip, messageWithCode(*html, 25));

  auto telephony = unit.attach(kTelephony);
  EXPECT_EQ(u32(97) + text("van-3") + text("outside") + text("x9"),
            messageWithCode(*telephony, 97));
  auto ui = unit.attach(kUI);
  EXPECT_EQ(u32(25) + kGroup + kSip, messageWithCode(*ui, 25));
  EXPECT_TRUE(unit.log().waitFor("Buddy list sent to newly attached client ID 3"));
}

}  // namespace
