// The control accessor and the AES/EBU operations on the tests' sound card (its control
// plugin with the receiver model), checked where possible with amixer; and the rate
// codes of the interface as tables.
#include <cerrno>
#include <cstring>
#include <string>

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include "QNFTlib/alsa/QNFaesebu.h"
#include "QNFTlib/alsa/QNTalsaCtl.h"
#include "support/AlsaStandIn.h"
#include "support/UnitRoot.h"

namespace {

using qntest::AlsaStandIn;
using namespace QNNaesebu;

constexpr const char* kDeviceText = "qnstand:0,1";

class AlsaCtlTest : public ::testing::Test {
 protected:
  void SetUp() override { card_.set("aes_lock_delay_ms", 0); }

  int readInteger(const char* name) {
    QNTalsaCtlRecord r;
    EXPECT_EQ(0, ctl_.read(&r, name, QNTalsaCtlRecord::kInteger)) << name;
    return r.asInteger();
  }

  qntest::UnitRoot root_;
  AlsaStandIn card_;
  QNTalsaCtl ctl_;
};

TEST_F(AlsaCtlTest, OfSeveralElementsHoldingTheTextTheLastListedIsTaken) {
  ASSERT_EQ(0, ctl_.open(kDeviceText));
  EXPECT_STREQ(kDeviceText, ctl_.device());
  ASSERT_EQ(0, ctl_.write(QNTalsaCtlRecord::integer(100), "Line In Capture Volume"));
  ASSERT_EQ(0, ctl_.write(QNTalsaCtlRecord::integer(2), "Line In Level"));
  ASSERT_EQ(0, ctl_.write(QNTalsaCtlRecord::integer(7), kRxProcessing));
  // "Line In" names three elements; "Line In Level Capture Volume" is listed last.
  EXPECT_EQ(2, readInteger("Line In"));
  EXPECT_STREQ("Line In", ctl_.elementName());
  EXPECT_EQ(100, readInteger("Line In Capture Volume"));
  // "Capture RXP" ends at the processing state, not the status or the lock change.
  EXPECT_EQ(7, readInteger("Capture RXP"));
  EXPECT_EQ(AlsaStandIn::controlValues("Line In Level Capture Volume"), "2,0");
  EXPECT_EQ(AlsaStandIn::controlValues(kRxProcessing), "7");
}

TEST_F(AlsaCtlTest, IntegersAndIec958BlocksAreWrittenAndReadBack) {
  ASSERT_EQ(0, ctl_.open(kDeviceText));
  ASSERT_EQ(0, ctl_.write(QNTalsaCtlRecord::integer(0x14), kTxSpdif));
  EXPECT_EQ(AlsaStandIn::controlValues(kTxSpdif), "20");
  QNTalsaCtlRecord block = QNTalsaCtlRecord::iec958(0xC1);
  block.value[5] = 0x5A;
  block.value[23] = 0xA5;
  ASSERT_EQ(0, ctl_.write(block, kTxChannel));
  QNTalsaCtlRecord back;
  ASSERT_EQ(0, ctl_.read(&back, kTxChannel, QNTalsaCtlRecord::kIec958));
  EXPECT_EQ(QNTalsaCtlRecord::kIec958, back.kind);
  EXPECT_EQ(0, std::memcmp(block.value.data(), back.value.data(), 24));
  EXPECT_EQ(0, std::memcmp(back.value.data(), ctl_.record().value.data(), 24));
  // An element that cannot take the value: ALSA's code and text.
  EXPECT_EQ(-EINVAL, ctl_.write(QNTalsaCtlRecord::integer(300), kTxState));
  EXPECT_STREQ(snd_strerror(-EINVAL), ctl_.errorText());
}

TEST_F(AlsaCtlTest, BoundValuesAreWrittenThroughTheirSlots) {
  ASSERT_EQ(0, ctl_.open(kDeviceText));
  const char* const texts[] = {"TXC SPdif", "No such element", "TXC State"};
  EXPECT_EQ(2, ctl_.bind(texts, 3));
  ASSERT_EQ(0, ctl_.write(QNTalsaCtlRecord::integer(0x80), "TXC SPdif", 0));
  ASSERT_EQ(0, ctl_.write(QNTalsaCtlRecord::integer(1), "TXC State", 2));
  EXPECT_EQ(AlsaStandIn::controlValues(kTxSpdif), "128");
  EXPECT_EQ(AlsaStandIn::controlValues(kTxState), "1");
  // The slot of the missing element holds nothing; a released slot neither.
  EXPECT_EQ(-2, ctl_.write(QNTalsaCtlRecord::integer(1), "No such element", 1));
  ctl_.releaseFirstCached();
  EXPECT_EQ(-2, ctl_.write(QNTalsaCtlRecord::integer(0x14), "TXC SPdif", 0));
  EXPECT_EQ(AlsaStandIn::controlValues(kTxSpdif), "128");
}

TEST_F(AlsaCtlTest, SearchAndReadErrorsGiveTheirTextsAndCodes) {
  struct Case {
    bool open;
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {false, kRxStatus, "Could not allocate memory ("},
      {true, "", "No control available"},
      {true, nullptr, "No control available"},
      {true, "Nothing of that name", "No control available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QNTalsaCtl ctl;
    if (c.open) {
      ASSERT_EQ(0, ctl.open(kDeviceText));
    }
    QNTalsaCtlRecord r;
    EXPECT_EQ(-2, ctl.read(&r, c.name, QNTalsaCtlRecord::kInteger));
    EXPECT_EQ(std::string(ctl.errorText()).rfind(c.text, 0), 0u) << ctl.errorText();
    EXPECT_EQ(-2, ctl.write(QNTalsaCtlRecord::integer(1), c.name));
  }
  // A found element whose read fails.
  card_.set("aes_read_fail", 1);
  ASSERT_EQ(0, ctl_.open(kDeviceText));
  QNTalsaCtlRecord r;
  EXPECT_EQ(-2, ctl_.read(&r, kRxStatus, QNTalsaCtlRecord::kInteger));
  EXPECT_STREQ("Could not read element", ctl_.errorText());
}

TEST_F(AlsaCtlTest, TheOpenDeviceIsKeptAndAnotherTextReopens) {
  ASSERT_EQ(0, ctl_.open(kDeviceText));
  ASSERT_EQ(0, ctl_.write(QNTalsaCtlRecord::integer(0x90), kTxSpdif));
  EXPECT_EQ(0x90, readInteger(kTxSpdif));
  // The same text: nothing is reopened, the last record stays.
  EXPECT_EQ(0, ctl_.open(kDeviceText));
  EXPECT_EQ(0x90, ctl_.record().asInteger());
  EXPECT_STREQ(kTxSpdif, ctl_.elementName());
  // Another text of the same card: a fresh accessor.
  EXPECT_EQ(0, ctl_.open("qnstand:0,0"));
  EXPECT_EQ(0, ctl_.record().asInteger());
  EXPECT_STREQ("", ctl_.elementName());
  EXPECT_EQ(0x90, readInteger(kTxSpdif));
  ctl_.close();
  EXPECT_FALSE(ctl_.isOpen());
  EXPECT_STREQ("", ctl_.device());
}

TEST_F(AlsaCtlTest, ATextWithoutCardAndDeviceOpensNothing) {
  for (const char* text : {"qnstand:0", "qnstand0,1", "", "hw"}) {
    SCOPED_TRACE(text);
    QNTalsaCtl ctl;
    EXPECT_EQ(QNTalsaCtl::kBadDeviceText, ctl.open(text));
    EXPECT_FALSE(ctl.isOpen());
    EXPECT_STREQ("", ctl.device());
    EXPECT_NE(std::string(ctl.errorText()).find(text), std::string::npos) << ctl.errorText();
  }
  // An open accessor given such a text is closed, not left on its old card.
  ASSERT_EQ(0, ctl_.open(kDeviceText));
  EXPECT_LT(ctl_.open("qnstand:0"), 0);
  EXPECT_FALSE(ctl_.isOpen());
  // A card that is not there: ALSA's code and text, and nothing kept.
  EXPECT_LT(ctl_.open("nosuchcard:0,1"), 0);
  EXPECT_FALSE(ctl_.isOpen());
  EXPECT_STREQ("", ctl_.device());
  EXPECT_STRNE("", ctl_.errorText());
}

TEST_F(AlsaCtlTest, TheTransmitterIsProgrammedForItsRate) {
  EXPECT_EQ(0, aesConfigureTx(ctl_, 32000, 32000, 0));
  EXPECT_FALSE(ctl_.isOpen());
  EXPECT_EQ(AlsaStandIn::controlValues(kTxSpdif), "20");
  EXPECT_EQ(AlsaStandIn::controlValues(kTxState), "1");
  EXPECT_EQ(AlsaStandIn::controlValues(kRxProcessing), "1");
  ASSERT_EQ(0, ctl_.open(kDeviceText));
  QNTalsaCtlRecord r;
  ASSERT_EQ(0, ctl_.read(&r, kTxChannel, QNTalsaCtlRecord::kIec958));
  EXPECT_EQ(0xC1, r.status(0));
  ASSERT_EQ(0, ctl_.read(&r, kTxDefault, QNTalsaCtlRecord::kIec958));
  EXPECT_EQ(0x01, r.status(0));
  ctl_.close();
  // Without a receive rate the receiver's own (32000 Hz, locked) gives the code; the
  // professional bit on top.
  EXPECT_EQ(0, aesConfigureTx(ctl_, 44100, 0, 1));
  EXPECT_EQ(AlsaStandIn::controlValues(kTxSpdif), "21");
  // No rate at all without the professional mode.
  EXPECT_EQ(-1, aesConfigureTx(ctl_, 0, 0, 0));
}

TEST_F(AlsaCtlTest, TheReceiverIsReadAndAFailedStatusReadIsNoLock) {
  ASSERT_EQ(0, aesConfigureTx(ctl_, 44100, 44100, 0));
  int rxRate = 0, csRate = 0, pro = 7, lock = 0;
  ASSERT_EQ(0, aesGetRxStatus(ctl_, &rxRate, &csRate, &pro, &lock));
  EXPECT_EQ(1, lock);
  EXPECT_EQ(44100, rxRate);
  EXPECT_EQ(44100, csRate);
  EXPECT_EQ(0, pro);
  int change = 0;
  EXPECT_EQ(0, aesGetLockChange(ctl_, &change, true));
  EXPECT_EQ(1, change);
  lock = 0;
  EXPECT_EQ(0, aesGetLock(ctl_, &lock));
  EXPECT_EQ(1, lock);
  card_.set("aes_cable", 0);
  EXPECT_EQ(0, aesGetLock(ctl_, &lock));
  EXPECT_EQ(0, lock);
  card_.set("aes_cable", 1);
  // A status that cannot be read is reported, never taken for the lock it had.
  card_.set("aes_read_fail", 1);
  lock = 1;
  EXPECT_EQ(-1, aesGetLock(ctl_, &lock));
  EXPECT_EQ(-1, aesGetRxStatus(ctl_, &rxRate, &csRate, &pro, &lock));
  EXPECT_FALSE(ctl_.isOpen());
  // Without a card the device cannot be opened.
  AlsaStandIn noCard(false);
  EXPECT_EQ(-1, aesGetLock(ctl_, &lock));
  EXPECT_EQ(-1, aesGetRxStatus(ctl_, &rxRate, &csRate, &pro, &lock));
  EXPECT_LT(aesGetLockChange(ctl_, &change, false), 0);
  EXPECT_EQ(-1, aesConfigureTx(ctl_, 32000, 32000, 0));
}

TEST(AesebuCodes, ReceiverStatusRates) {
  const struct {
    int32_t status;
    int rate;
  } cases[] = {{0x0E, 0},     {0x0F, 0},     {0x0C, 32000}, {0x0D, 32000}, {0x0A, 44100},
               {0x08, 48000}, {0x09, 48000}, {0x06, 88200}, {0x04, 96000}, {0x00, 1234},
               {0x02, 1234},  {0x03, 1234},  {0xF8, 48000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(c.rate, QNFaesReceiverRate(c.status, 1234));
  }
}

TEST(AesebuCodes, TransmitterCodesAndProfessionalByte) {
  const struct {
    int rate;
    int32_t code;
    uint8_t byte0;
  } cases[] = {{32000, 0x14, 0xC1}, {44100, 0x80, 0x41}, {48000, 0x00, 0x81}, {88200, 0x90, 0x01},
               {96000, 0x10, 0x01}, {22050, 0x00, 0x01}, {0, 0x00, 0x01}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(c.code, QNFaesTransmitterCode(c.rate));
    EXPECT_EQ(c.byte0, QNFaesProfessionalByte0(c.rate));
  }
}

TEST(AesebuCodes, ChannelStatusRatesInBothFormats) {
  const struct {
    uint8_t byte0, byte3;
    int rate;
  } cases[] = {
      // Professional: byte 0 alone.
      {0x81, 0x00, 48000},
      {0x41, 0x02, 44100},
      {0xC1, 0x00, 32000},
      {0x01, 0x02, 777},
      {0x85, 0x03, 48000},
      // Consumer: byte 3.
      {0x00, 0x02, 48000},
      {0x00, 0x00, 44100},
      {0x00, 0x03, 32000},
      {0x80, 0x02, 48000},
      {0x00, 0x08, 777},
      {0x00, 0xF3, 32000},
      {0x00, 0x0A, 777},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.byte0} << " " << int{c.byte3});
    uint8_t status[24] = {};
    status[0] = c.byte0;
    status[3] = c.byte3;
    EXPECT_EQ(c.rate, QNFaesChannelStatusRate(status, 777));
  }
}

}  // namespace
