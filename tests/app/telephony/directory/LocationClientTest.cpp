// The location client against a recording handler: the request, its repeats, the
// reply unpacked from notification 23 by python3's struct module, decimal numbers
// under a locale with a decimal comma, error and unknown replies, and replies that come
// when no request waits.
#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/telephony/directory/CIpServComm_LocationClient.h"
#include "support/UnitRoot.h"
#include "tests/app/telephony/DirectoryClientFixture.h"
#include "tests/app/telephony/TelephonyUnit.h"

namespace {

using Client = CIpServComm_LocationClient;
using qntest::Datagram;

// Given to the fixture as a template argument, so it has to be a compile-time constant; the
// replies built below carry the same value.
constexpr uint32_t kSsrc = 0x10CA7105;
constexpr uint32_t kAddress = 0xCB007107;  // 203.0.113.7

// The array bound of 3 admits just two characters and their NUL, so a tag literal of another
// length does not compile.
constexpr uint16_t tag(const char (&t)[3]) { return rvcp::tag(t[0], t[1]); }

// Selects a locale with a decimal comma for the test's lifetime: an installed one, or one
// compiled with localedef into a private directory (LOCPATH) when none is installed.
class CommaLocale {
 public:
  CommaLocale() {
    // With a null name setlocale only queries. The result is copied because later setlocale calls
    // may overwrite the string it points to.
    previous_ = std::setlocale(LC_ALL, nullptr);
    if (trySelect()) return;
    int status = -1;
    qntest::commandOutput(
        {"localedef", "-i", "de_DE", "-f", "UTF-8", root_.real("/tmp/de_DE.UTF-8")}, &status, {},
        true);
    // When localedef fails, active_ stays false and the environment is untouched; the test asks
    // active() and skips.
    if (status != 0) return;
    // The old value is copied before setenv, which may invalidate the pointer from getenv.
    // hadLocPath_ tells an unset variable from one set to an empty text, so that the destructor
    // can bring back either.
    const char* before = std::getenv("LOCPATH");
    if (before != nullptr) previousLocPath_ = before;
    hadLocPath_ = before != nullptr;
    setenv("LOCPATH", root_.real("/tmp").c_str(), 1);
    setLocPath_ = true;
    // The compiled directory bears the first name trySelect looks for, and LOCPATH now leads the C
    // library to it.
    trySelect();
  }
  // The locale goes back first, then LOCPATH, and that only if the constructor changed it. root_
  // is destroyed after this body, so it outlives the use of the locale compiled into it.
  ~CommaLocale() {
    std::setlocale(LC_ALL, previous_.c_str());
    if (!setLocPath_) return;
    if (hadLocPath_) {
      setenv("LOCPATH", previousLocPath_.c_str(), 1);
    } else {
      unsetenv("LOCPATH");
    }
  }
  bool active() const { return active_; }

 private:
  bool trySelect() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_CH.UTF-8"}) {
      if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',') {
        active_ = true;
        return true;
      }
    }
    // A candidate may have been selected and then turned down for its decimal point, so the
    // earlier locale is put back before reporting failure.
    std::setlocale(LC_ALL, previous_.c_str());
    return false;
  }
  qntest::UnitRoot root_;
  std::string previous_;
  std::string previousLocPath_;
  bool hadLocPath_ = false;
  bool setLocPath_ = false;
  bool active_ = false;
};

class LocationClient : public qntest::DirectoryClientFixture<Client, kSsrc> {
 protected:
  Datagram reply(uint32_t address, const std::string& lat, const std::string& lon,
                 const std::string& city) {
    Datagram d(Client::kLocationReply, kSsrc);
    // The coordinates travel as text, which lets a test send overlong numbers as easily as valid
    // ones.
    d.u32(tag("IP"), address).text(tag("LT"), lat).text(tag("LG"), lon);
    d.text(tag("CO"), "Switzerland").text(tag("CA"), "CH").text(tag("RG"), "Zurich");
    d.text(tag("CT"), city);
    return d;
  }
  // python3's reading of a notification 23 block: address, latitude, longitude, city.
  static std::string unpacked(const std::string& block) {
    int status = -1;
    // The block goes into the script as hex, so its NUL bytes survive. '<Idd' is little-endian
    // without padding: 4 + 8 + 8 = 20 bytes, so the city starts at offset 20. With "Winterthur"
    // the city is 11 bytes with its NUL and the block 21 + 11 - 1 = 31.
    const std::string out = qntest::pythonOutput(
        "import struct\n"
        "b = bytes.fromhex('" +
            qntest::hexText(block.data(), block.size()) +
            "')\n"
            "ip, lat, lon = struct.unpack_from('<Idd', b)\n"
            "city = b[20:]\n"
            "assert city.endswith(b'\\0') and len(b) == 21 + len(city) - 1\n"
            "print('%x %r %r %s' % (ip, lat, lon, city[:-1].decode()))\n",
        &status);
    // A failed script or assertion yields a text that equals no expected reading, so the
    // comparison fails and shows the output.
    return status == 0 ? out : "python3 failed: " + out;
  }
};

TEST_F(LocationClient, ReplyForTheAddressAskedForIsReported) {
  ASSERT_EQ(0, client->onLocation(h(), kAddress));
  ASSERT_EQ(1u, handler->datagrams.size());
  EXPECT_EQ(11009, handler->datagrams[0].type());
  EXPECT_EQ(kAddress, handler->datagrams[0].u32(tag("IP")));
  ASSERT_EQ(1, feed(reply(kAddress, "47.5", "-8.25", "Winterthur")));
  EXPECT_EQ(Client::IDLE, client->state);
  const auto notes = handler->notificationsOf(Client::kNotifyLocation);
  ASSERT_EQ(1u, notes.size());
  EXPECT_EQ("cb007107 47.5 -8.25 Winterthur", unpacked(notes[0].dataText()));
}

TEST_F(LocationClient, DecimalPointWhateverTheLocale) {
  // The locale lasts as long as this object, so it must stay in scope until the reply has been fed
  // and parsed.
  CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma can be had";
  ASSERT_EQ(',', std::localeconv()->decimal_point[0]);
  EXPECT_EQ(47.0, std::strtod("47.5", nullptr));  // what a locale-bound parse would make of it
  ASSERT_EQ(0, client->onLocation(h(), kAddress));
  ASSERT_EQ(1, feed(reply(kAddress, "47.5", "-8.25", "Winterthur")));
  const auto notes = handler->notificationsOf(Client::kNotifyLocation);
  ASSERT_EQ(1u, notes.size());
  EXPECT_EQ("cb007107 47.5 -8.25 Winterthur", unpacked(notes[0].dataText()));
}

// Leading blanks, a sign and an exponent are accepted, and parsing stops at the first character
// that does not fit: "47,5" gives 47. A text with no number gives 0. The values are exact in
// binary, so plain equality is enough.
TEST_F(LocationClient, DegreesTexts) {
  struct Case {
    const char* text;
    double value;
  };
  for (const Case& c : {Case{"47.5", 47.5}, Case{"-8.25", -8.25}, Case{" +12", 12.0},
                        Case{"1e2", 100.0}, Case{"47,5", 47.0}, Case{"", 0.0}, Case{"east", 0.0}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value, Client::parseDegrees(c.text));
  }
}

TEST_F(LocationClient, ReplyForAnotherAddressEndsTheRequestSilently) {
  ASSERT_EQ(0, client->onLocation(h(), kAddress));
  // The reply is for 203.0.113.8. It counts as handled (1) and frees the client, but the host is
  // told nothing.
  ASSERT_EQ(1, feed(reply(kAddress + 1, "1.0", "2.0", "Elsewhere")));
  EXPECT_EQ(Client::IDLE, client->state);
  EXPECT_TRUE(handler->notificationsOf(Client::kNotifyLocation).empty());
}

TEST_F(LocationClient, LateReplyStartsNoRequest) {
  ASSERT_EQ(1, feed(reply(kAddress, "47.5", "-8.25", "Winterthur")));
  EXPECT_EQ(Client::IDLE, client->state);
  EXPECT_TRUE(handler->datagrams.empty());
  EXPECT_TRUE(handler->notifications.empty());
}

TEST_F(LocationClient, ErrorRepliesEndTheRequestAndUnknownRepliesAnyState) {
  struct Case {
    bool asked;  // a request waits when the reply comes
    uint16_t type;
    size_t errors;  // notifications 18
  };
  for (const Case& c :
       {Case{true, Client::kLocationError, 1}, Case{false, Client::kLocationError, 0},
        Case{true, 4711, 0}, Case{false, 4711, 0}}) {
    SCOPED_TRACE(std::to_string(c.type) + (c.asked ? " asked" : " idle"));
    // A new client and handler for each case, so that no state or notification of the case before
    // is counted.
    TearDown();
    SetUp();
    if (c.asked) {
      ASSERT_EQ(0, client->onLocation(h(), kAddress));
    }
    // Taken after the request, so it is 1 when asked and 0 when idle; an unchanged count shows
    // that the reply made the client send nothing.
    const size_t sent = handler->datagrams.size();
    ASSERT_EQ(1,
              feed(Datagram(c.type, kSsrc).u16(tag("RC"), 5).text(tag("MS"), "no such address")));
    EXPECT_EQ(Client::IDLE, client->state);
    EXPECT_EQ(sent, handler->datagrams.size());
    const auto errors = handler->notificationsOf(18);
    ASSERT_EQ(c.errors, errors.size());
    if (c.errors != 0) {
      // The reply carries the code in 16 bits, the notification in 4 bytes of host order, followed
      // by the text and a NUL: 4 + 15 + 1 = 20 bytes here.
      const uint32_t code = 5;
      const std::string text = "no such address";
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&code), 4) + text + '\0',
                errors[0].dataText());
    }
  }
  // The error names the address at the end of its text: the host gets all of it, with a
  // NUL behind it also when the field has none.
  for (bool withNul : {true, false}) {
    SCOPED_TRACE(withNul ? "with its NUL" : "without a NUL");
    TearDown();
    SetUp();
    ASSERT_EQ(0, client->onLocation(h(), kAddress));
    const std::string text = "No location for 10.99.0.2";
    ASSERT_EQ(1, feed(Datagram(Client::kLocationError, kSsrc)
                          .u16(tag("RC"), 103)
                          .text(tag("MS"), text, withNul)));
    const auto errors = handler->notificationsOf(18);
    ASSERT_EQ(1u, errors.size());
    const uint32_t code = 103;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&code), 4) + text + '\0',
              errors[0].dataText());
  }
  // An error reply without its message changes nothing.
  ASSERT_EQ(0, client->onLocation(h(), kAddress));
  // The last loop pass left the client idle, so the request above is a new one. Without the MS
  // field the reply is refused with -1 and the request goes on waiting.
  EXPECT_EQ(-1, feed(Datagram(Client::kLocationError, kSsrc).u16(tag("RC"), 5)));
  EXPECT_EQ(Client::LOCATION_STATE, client->state);
}

TEST_F(LocationClient, MissingFieldKeepsTheRequestAndOverlongTextsStayInTheirFields) {
  ASSERT_EQ(0, client->onLocation(h(), kAddress));
  Datagram partial(Client::kLocationReply, kSsrc);
  // Longitude and the place names are left out.
  partial.u32(tag("IP"), kAddress).text(tag("LT"), "47.5");
  EXPECT_EQ(-1, feed(partial));
  EXPECT_EQ(Client::LOCATION_STATE, client->state);
  const std::string longCity(300, 'c');
  ASSERT_EQ(1, feed(reply(kAddress, std::string(40, '4'), "8", longCity)));
  // Overlong texts are cut, not refused: 300 characters of city become 127 and 40 of latitude
  // become 15.
  EXPECT_EQ(std::string(127, 'c'), client->city);
  EXPECT_EQ(15u, std::string(client->latitude).size());
  const auto notes = handler->notificationsOf(Client::kNotifyLocation);
  ASSERT_EQ(1u, notes.size());
  // 20 bytes of address and coordinates, 127 of city and its NUL make 148. The single notification
  // also shows that the partial reply raised none.
  EXPECT_EQ(21u + 127u, notes[0].data.size());
}

TEST_F(LocationClient, UnansweredRequestIsSentAgainEveryTwoSeconds) {
  ASSERT_EQ(0, client->onLocation(h(), kAddress));
  for (int i = 1; i <= 8; ++i) {
    // The timeout is called by hand, so no time passes. After step i there are i repeats plus the
    // first request, and the wait is set anew each time.
    client->onTimedout(h());
    ASSERT_EQ(static_cast<size_t>(i + 1), handler->datagrams.size());
    EXPECT_EQ(Client::kResendWait, client->wait);
  }
  client->reset();
  // After reset the client is idle and a timeout sends nothing: the count stays at 1 + 8 = 9.
  client->onTimedout(h());
  EXPECT_EQ(9u, handler->datagrams.size());
  EXPECT_EQ(Client::IDLE, client->state);
}

}  // namespace
