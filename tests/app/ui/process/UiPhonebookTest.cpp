// The phonebook kept and used on the panel against the built core, storage and ui, with
// test clients as the call engine and the SIP process: a buddy typed in with the keys
// reaches storage and is there again after the core and storage restart, a removal
// likewise, and a call typed on the panel goes through the call manager and stays in
// the call history over a restart of ui. Every screen reached is kept as a picture.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "UiUnit.h"
#include "support/ClientTypes.h"
#include "support/CoreUnit.h"
#include "support/UnitDriver.h"
#include "support/Wait.h"

namespace uitest {
namespace {

constexpr const char* kPhonebookFile = "/flash/conf/buddies2.conf";
constexpr const char* kHistoryFile = "/flash/conf/history.conf";
constexpr int kPress = 14;
constexpr int kEsc = 15;
constexpr int kDialKey = 17;

// The next message of the client with that code, skipping others; empty at the deadline.
std::string nextWithCode(QNTudpClient& client, uint32_t code, int timeoutMs = 10'000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    const std::string msg = qntest::nextMessage(client, 200);
    if (msg.size() >= 4 && qntest::readU32(msg) == code) return msg;
  }
  return {};
}

class PhonebookUnit {
 public:
  PhonebookUnit() : u_(std::make_unique<UiUnit>()) {
    telephony = u_->unit.attach(qntest::kTelephony);
    sip = u_->unit.attach(qntest::kSIP);
    EXPECT_TRUE(u_->firstPoll());
  }
  UiUnit& u() { return *u_; }
  qntest::PanelDriver& panel() { return *u_->panel; }

  // Keys one after another.
  void keys(const std::vector<int>& codes) {
    for (int code : codes) ASSERT_TRUE(panel().use(code)) << code;
  }
  // The knob, one step at a time, each step waited for on the picture.
  void turn(int steps) {
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
      const std::string before = picture();
      panel().turnMain(steps < 0 ? -1 : 1);
      ASSERT_TRUE(u_->until(
          "the knob's step", [&] { return picture() != before; }, 10s));
    }
  }
  // The picture kept once the screen is shown.
  void keep(const std::string& screen, const std::function<bool()>& shown) {
    ASSERT_TRUE(u_->until(screen, shown, 10s)) << screen;
    EXPECT_NE(panel().keepScreen(screen), "");
  }
  std::string picture() const {
    std::string p;
    for (int y = 0; y < 64; y += 2) p += std::to_string(litPixels(0, y, 256, 2));
    return p;
  }
  bool fileHas(const char* path, const std::string& bytes) {
    return u_->unit.root().readFile(path).find(bytes) != std::string::npos;
  }
  // Kills the core, starts it again and a new storage, with the call engine attached
  // before storage sends its phonebook.
  void restartCoreAndStorage() {
    u_->storage.reset();
    u_->unit.restartCore();
    telephony = u_->unit.attach(qntest::kTelephony);
    sip = u_->unit.attach(qntest::kSIP);
    u_->storage = std::make_unique<qntest::Program>(qntest::programPath("storage"),
                                                    std::vector<std::string>{"-log", "conso"},
                                                    u_->unit.root().real("/var/log/storage.out"));
  }
  void restartUi() {
    u_->ui.reset();
    u_->ui = startUi(u_->unit.root());
    ASSERT_TRUE(u_->outputHas("Connected to server", 30s)) << u_->output();
    ASSERT_TRUE(u_->until("the main menu", mainMenuShown, 30s));
  }
  // From the main menu to the contacts page.
  void openContacts() {
    ASSERT_TRUE(u_->until("the main menu", mainMenuShown, 30s));
    ASSERT_TRUE(turnUntil(panel(), kPhonebook));
    const std::string before = picture();
    keys({kPress});
    keep("contacts", [&] { return picture() != before && !mainMenuShown(); });
  }

  std::unique_ptr<QNTudpClient> telephony;
  std::unique_ptr<QNTudpClient> sip;

 private:
  std::unique_ptr<UiUnit> u_;
};

// The phonebooks the call engine hears (message 97) within the time, each as received.
std::vector<std::string> engineLists(QNTudpClient& telephony, int timeoutMs) {
  std::vector<std::string> lists;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    const std::string msg = qntest::nextMessage(telephony, 200);
    if (msg.size() >= 4 && qntest::readU32(msg) == 97) lists.push_back(msg);
  }
  return lists;
}

// Whether one of the lists holds the RVCP buddy of the public group.
bool anyHas(const std::vector<std::string>& lists, const char* name) {
  for (const std::string& list : lists)
    if (list.find(std::string(name) + '\0' + "public" + '\0') != std::string::npos) return true;
  return false;
}

TEST(UiPhonebook, ABuddyTypedInIsStoredAndRemoved) {
  QN_IN_PRIVATE_NETWORK();
  PhonebookUnit p;
  p.openContacts();
  p.turn(4);  // "Manual add"
  std::string before = p.picture();
  p.keys({kPress});
  p.keep("editor-new", [&] { return p.picture() != before; });
  // Device name "ad": the entry opened, key 2 five times, key 3 five times, closed.
  p.keys({kPress, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, kPress});
  p.turn(3);  // the screen name
  // "Gj": key 4 twice, key 5 five times.
  p.keys({kPress, 4, 4, 5, 5, 5, 5, 5, kPress});
  p.keep("editor-filled", [] { return true; });
  p.turn(4);  // page 1 and on to "SAVE"
  before = p.picture();
  p.keys({kPress});
  p.keep("contacts-saved", [&] { return p.picture() != before; });

  // Storage writes it after its pause; the call engine hears the phonebook.
  ASSERT_TRUE(qntest::waitUntil(
      "the phonebook file with the buddy",
      [&] { return p.fileHas(kPhonebookFile, std::string("ad\0", 3)); }, 15s));
  EXPECT_TRUE(anyHas(engineLists(*p.telephony, 3000), "ad"));

  p.restartCoreAndStorage();
  EXPECT_TRUE(anyHas(engineLists(*p.telephony, 10'000), "ad")) << "the buddy is back from storage";

  // ui ended with the core; a new one removes the buddy, the second of three in the list.
  p.restartUi();
  p.openContacts();
  p.turn(1);
  p.keys({kPress, 13, kPress});
  p.turn(1);  // "Remove!"
  p.keep("contacts-before-removal", [] { return true; });
  p.keys({kPress});
  ASSERT_TRUE(qntest::waitUntil(
      "the phonebook file without the buddy",
      [&] { return !p.fileHas(kPhonebookFile, std::string("ad\0", 3)); }, 15s));
  p.keep("contacts-removed", [] { return true; });
  p.restartCoreAndStorage();
  const std::vector<std::string> after = engineLists(*p.telephony, 10'000);
  EXPECT_TRUE(anyHas(after, "euroline")) << "storage's phonebook went out";
  EXPECT_FALSE(anyHas(after, "ad"));
}

TEST(UiPhonebook, ACallTypedInGoesOutAndStaysInTheHistory) {
  QN_IN_PRIVATE_NETWORK();
  PhonebookUnit p;
  p.keys({kDialKey});
  p.keep("manual-dial", [] { return litPixels(0, 0, 70, 48) > 0 && !mainMenuShown(); });
  // "123" into the name, then SIP as the call type, then "Call !".
  p.keys({kPress, 1, 2, 3, kPress});
  p.turn(2);
  p.keys({kPress, 13, kPress});
  p.keep("manual-dial-sip", [] { return true; });
  p.turn(1);
  p.keys({kPress});
  const std::string request = nextWithCode(*p.sip, 163);
  EXPECT_EQ(request, qntest::u32(163) + qntest::u32(1) + std::string("123\0", 4));
  p.keep("after-call", [] { return true; });

  // The call manager's state 4 is in the history and its file.
  ASSERT_TRUE(qntest::waitUntil(
      "the call in the history file",
      [&] { return p.fileHas(kHistoryFile, std::string("123\0\0\x02\0\0\0\x01", 10)); }, 10s));
  // A new ui (on a new core, since the core keeps the place of the one it saw last).
  p.restartCoreAndStorage();
  p.restartUi();
  ASSERT_TRUE(turnUntil(p.panel(), kHistory));
  p.keys({kPress});
  p.keep("history-after-restart", [] { return litPixels(100, 3, 140, 10) > 20; });

  // Cleared elsewhere: message 120 from a shell through the core's relay.
  p.u().shell = std::make_unique<qntest::UnitDriver>();
  ASSERT_TRUE(p.u().toUi(120, ""));
  ASSERT_TRUE(qntest::waitUntil(
      "the history file emptied",
      [&] { return p.u().unit.root().readFile(kHistoryFile) == qntest::u32(1); }, 10s));
  // No text on the list's face, whether it is lit (focused) or dark.
  p.keep("history-cleared", [] {
    const int lit = litPixels(100, 3, 140, 10);
    return lit == 0 || lit == 140 * 10;
  });
}

}  // namespace
}  // namespace uitest
