// Storing system variables: every id against the record model (offset, width, the
// compare and always rules), the side effects, the refused ids and type mismatches,
// and the initial set item by item.
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "app/common/SysvarTable.h"
#include "platform/netif/NetControl.h"

namespace {

using storetest::blockItem;
using storetest::signedItem;
using storetest::textItem;
using storetest::unsignedItem;

enum class R { compare, always };
struct Row {
  int32_t id;
  char letter;
  const char* field;  // the model's name
  const char* kind;   // u8 i8 u16 i16 u32 i32, s<width>, b8
  R rule;
};

constexpr R C = R::compare;
constexpr R A = R::always;

const Row kRows[] = {
    {0, 's', "PASSWD", "s31", C},       {2, 's', "DEVNAME", "s31", A},
    {6, 'u', "ETH0DNS", "u32", C},      {11, 'u', "ETH1DNS", "u32", C},
    {14, 's', "NTPSERVER", "s31", C},   {15, 'u', "SCREENTIMO", "u32", C},
    {16, 's', "TAVIXSERVER", "s51", A}, {17, 'u', "AUTOANSWER", "u32", C},
    {18, 'u', "SOUNDS", "u32", C},      {19, 's', "TAVIXGROUP", "s31", A},
    {20, 's', "TAVIXPASSWD", "s31", A}, {21, 'u', "WIFIPROTO", "u8", A},
    {22, 's', "WIFIESSID", "s35", A},   {23, 's', "WIFIKEY", "s65", A},
    {24, 'u', "PUSHPORT", "u32", C},    {25, 'u', "RECIRTP1", "u8", C},
    {26, 'u', "RECIRTP2", "u8", C},     {27, 'u', "RECIRTP3", "u8", C},
    {28, 'l', "STREAMIFC", "u8", C},    {29, 'l', "TAVIXLISTEN", "u16", C},
    {30, 'b', "sPPINPUT", "b8", A},     {31, 'b', "sPPOUTPUT", "b8", A},
    {32, 'u', "VISIBILITY", "u8", C},   {33, 's', "SIPUSER", "s51", C},
    {34, 's', "SIPPASSWD", "s51", C},   {35, 'u', "SIPPORT", "u16", C},
    {36, 's', "SIPSERVER", "s51", C},   {37, 's', "SIPDOMAIN", "s51", C},
    {38, 'u', "AUTOREDIAL", "u16", C},  {39, 'l', "CONTRAST", "u16", C},
    {41, 'l', "INLEVELL", "u8", C},     {42, 'l', "INLEVELR", "u8", C},
    {43, 'l', "MICINGAINL", "i8", C},   {44, 'l', "MICINGAINR", "i8", C},
    {45, 'l', "INSRC", "u8", C},        {46, 'l', "TLXMT", "i32", C},
    {47, 'l', "TLRCV", "i32", C},       {48, 'u', "AUTOBACKF", "u8", C},
    {49, 'u', "UMTSCTRY", "u16", C},    {50, 's', "UMTSDIALN", "s21", C},
    {51, 's', "UMTSPIN", "s21", C},     {52, 'u', "UMTSPROTO", "u16", C},
    {53, 's', "UMTSACCNAM", "s21", C},  {54, 's', "UMTSACCPWD", "s21", C},
    {55, 's', "UMTSACCURL", "s61", C},  {56, 'u', "sENCMODE", "u32", C},
    {57, 'u', "sMINBR", "u32", C},      {58, 'u', "sMAXBR", "u32", C},
    {59, 'l', "TXMODE", "u8", C},       {60, 'u', "MCASTTTL", "u16", C},
    {61, 'l', "LAYER2PT", "i16", C},    {62, 'u', "V62", "u32", C},
    {63, 'u', "V63", "u32", C},         {64, 'u', "V64", "u32", C},
    {65, 'u', "V65", "u32", C},         {66, 'u', "V66", "u32", C},
    {67, 'u', "V67", "u32", C},         {68, 'u', "V68", "u32", C},
    {69, 'u', "V69", "u32", C},         {70, 'u', "V70", "u32", C},
    {71, 'u', "V71", "u32", C},         {72, 'u', "V72", "u32", C},
    {73, 'u', "V73", "u32", C},         {74, 'u', "V74", "u32", C},
    {75, 'u', "V75", "u32", C},         {76, 'u', "sPROFILE", "u16", C},
    {77, 's', "GPIOSRC1", "s31", C},    {78, 's', "GPIOSRC2", "s31", C},
    {79, 'l', "WIZARD", "u16", C},      {80, 's', "TLSRCNAME", "s17", C},
    {81, 's', "TLDSTNAME", "s17", C},   {82, 'l', "BADTHRESH", "i16", C},
    {83, 'u', "DEFSTATUS", "u16", C},   {84, 'l', "HTTPPORT", "i32", C},
    {85, 'u', "AESMODE", "u8", C},      {87, 'l', "LINEINGAINL", "u8", C},
    {88, 'l', "LINEINGAINR", "u8", C},  {89, 'l', "V89", "u8", C},
    {90, 'u', "V90", "u8", C},
};

constexpr uint32_t kProbe = 0x876581FF;  // overflows every narrow field

// What the model reads back after the probe: the low bits that fit, signed as the field.
std::string expectedNumber(const std::string& kind) {
  if (kind == "u8") return std::to_string(kProbe & 0xFF);
  if (kind == "i8") return std::to_string(static_cast<int8_t>(kProbe & 0xFF));
  if (kind == "u16") return std::to_string(kProbe & 0xFFFF);
  if (kind == "i16") return std::to_string(static_cast<int16_t>(kProbe & 0xFFFF));
  if (kind == "i32") return std::to_string(static_cast<int32_t>(kProbe));
  return std::to_string(kProbe);
}

std::string probeText(int32_t id) { return "T" + std::to_string(id) + std::string(70, 'x'); }

std::string itemFor(const Row& r) {
  switch (r.letter) {
    case 's': return textItem(r.id, probeText(r.id));
    case 'b': return blockItem(r.id, "\x01\x02\x03\x04\x05\x06\x07\x08");
    case 'l': return signedItem(r.id, static_cast<int32_t>(kProbe));
    default: return unsignedItem(r.id, kProbe);
  }
}

// The same item with another type letter (a block of 7 bytes for blocks).
std::string mismatchFor(const Row& r) {
  switch (r.letter) {
    case 's': return unsignedItem(r.id, 1);
    case 'b': return blockItem(r.id, "1234567");
    case 'l': return unsignedItem(r.id, 1);
    default: return signedItem(r.id, 1);
  }
}

class StoreVarTest : public storetest::StoreFixture {};

TEST_F(StoreVarTest, EveryIdLandsInItsFieldWithItsRule) {
  for (const Row& r : kRows) {
    SCOPED_TRACE("id " + std::to_string(r.id) + " " + r.field);
    makeStore();
    std::remove(root.real("/flash/conf/dovuvez.conf").c_str());
    store->readConfig();
    store->writeIfDirty();
    ASSERT_EQ(store->configChangedAt(), 0);
    now = 5'000'000 + r.id;
    EXPECT_EQ(apply(itemFor(r)), 1);
    const std::string kind = r.kind;
    std::string expected;
    if (kind[0] == 's')
      expected = probeText(r.id).substr(0, std::stoul(kind.substr(1)) - 1);
    else if (kind[0] == 'b')
      expected = "0102030405060708";
    else
      expected = expectedNumber(kind);
    EXPECT_EQ(fieldOf(r.field), expected);
    EXPECT_EQ(store->configChangedAt(), now);
    // The same value again: compare fields see no change, always fields do.
    store->writeIfDirty();
    ASSERT_EQ(store->configChangedAt(), 0);
    // (The stored value as read back, widened as the field's sign says.)
    std::string again = itemFor(r);
    if (kind[0] == 's') again = textItem(r.id, expected);
    if (kind[0] == 'u' || kind[0] == 'i') {
      const auto widened = static_cast<uint32_t>(std::stoll(expected));
      again = r.letter == 'l' ? signedItem(r.id, static_cast<int32_t>(widened))
                              : unsignedItem(r.id, widened);
    }
    EXPECT_EQ(apply(again), 1);
    EXPECT_EQ(store->configChangedAt() != 0, r.rule == R::always);
    // Another type letter ends the message, the items behind it stay unapplied.
    lines.clear();
    EXPECT_EQ(apply(mismatchFor(r) + unsignedItem(15, 77)), -1);
    EXPECT_TRUE(logged("Variable type mismatch with ID " + std::to_string(r.id)));
    EXPECT_EQ(fieldOf("SCREENTIMO"), r.id == 15 ? expectedNumber("u32") : "3");
  }
}

// The record keeps every variable of its rows with the type of the shared table: a text
// in a text field, a block in a block field, a number in a number field; and the rows
// above, which store each id with their letter, give the table's letter.
TEST(StoreVarSlots, EverySlotHasTheTypeOfTheSharedTable) {
  using Kind = ConfigRecord::Kind;
  int slots = 0;
  for (int32_t id = 0; id < QNNsysvar::kCount; ++id) {
    SCOPED_TRACE("id " + std::to_string(id));
    const ConfigRecord::Field* field = MyStore::recordField(id);
    if (field == nullptr) continue;
    ++slots;
    const char type = sysvarType(id);
    if (type == 's')
      EXPECT_EQ(field->kind, Kind::text);
    else if (type == 'b')
      EXPECT_EQ(field->kind, Kind::block);
    else
      EXPECT_TRUE(field->kind != Kind::text && field->kind != Kind::block);
  }
  // Every row of the table above has a slot, and the letter the row stores with.
  for (const Row& r : kRows) {
    SCOPED_TRACE("row of id " + std::to_string(r.id));
    EXPECT_NE(MyStore::recordField(r.id), nullptr);
    EXPECT_EQ(r.letter, sysvarType(r.id));
  }
  EXPECT_GE(slots, static_cast<int>(std::size(kRows)));
  // The network settings, the serial number, the routing and loop modes live elsewhere.
  for (int32_t id : {QNNsysvar::ETH0IP, QNNsysvar::ETH1DHCP, QNNsysvar::SERIALNUM,
                     QNNsysvar::ROUTING, QNNsysvar::LOOPMODE})
    EXPECT_EQ(MyStore::recordField(id), nullptr) << id;
}

TEST_F(StoreVarTest, RefusedAndUnstoredIdsCostOnlyTheirItem) {
  store->readConfig();
  for (int32_t id : {13, 91, 500, -1}) {
    SCOPED_TRACE(id);
    lines.clear();
    EXPECT_EQ(apply(signedItem(id, 1) + unsignedItem(15, 40 + id)), 1);
    EXPECT_TRUE(logged("Can't store variable ID " + std::to_string(id)));
    EXPECT_EQ(fieldOf("SCREENTIMO"), std::to_string(40 + id));
  }
  EXPECT_EQ(fieldOf("ROUTING"), "0");
  lines.clear();
  EXPECT_EQ(apply(signedItem(40, 1) + unsignedItem(15, 9)), 1);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(fieldOf("SCREENTIMO"), "9");
  // A message that fails in the middle keeps what came before.
  makeStore();
  store->readConfig();
  lines.clear();
  store->applyVariables(*[] {
    static QNTudpcommMsg m(8, 4000);
    const std::string b = unsignedItem(15, 11) + unsignedItem(14, 1) + unsignedItem(24, 5);
    m.setPayload(b.data(), static_cast<int>(b.size()));
    return &m;
  }());
  EXPECT_TRUE(logged("Variable type mismatch with ID 14"));
  EXPECT_TRUE(logged("Updating variables returned error -1"));
  EXPECT_EQ(fieldOf("SCREENTIMO"), "11");
  EXPECT_EQ(fieldOf("PUSHPORT"), "9150");
}

TEST_F(StoreVarTest, SideEffects) {
  store->readConfig();
  // Time zone: the clock keeper decides whether it changed.
  store->writeIfDirty();
  EXPECT_EQ(apply(signedItem(1, -300)), 1);
  EXPECT_EQ(store->configChangedAt(), 0);
  EXPECT_EQ(apply(signedItem(1, 60)), 1);
  EXPECT_EQ(fieldOf("TIMEZONE"), "60");
  EXPECT_EQ(store->ntp().timezone(), 60);
  EXPECT_NE(store->configChangedAt(), 0);
  // Device name and group renew the WLAN DHCP name.
  EXPECT_EQ(apply(textItem(19, "studios")), 1);
  EXPECT_EQ(store->netConfig().dhcpName(NetConfig::kWlan0), "ORVANE_studios_wifi");
  EXPECT_TRUE(logged("Wifi/WLAN DHCP name set to <ORVANE_studios_wifi>"));
  EXPECT_EQ(apply(textItem(2, "Truck 4")), 1);
  EXPECT_EQ(store->netConfig().dhcpName(NetConfig::kWlan0), "Truck 4_studios_wifi");
  // NTP server: only a change tells the clock keeper.
  EXPECT_EQ(apply(textItem(14, "ntp.example.org")), 1);
  EXPECT_TRUE(logged("New NTP server: [ntp.example.org]"));
  EXPECT_EQ(store->ntp().server(), "ntp.example.org");
  lines.clear();
  EXPECT_EQ(apply(textItem(14, "ntp.example.org")), 1);
  EXPECT_FALSE(logged("New NTP server"));
  // Streaming interface names.
  EXPECT_EQ(apply(signedItem(28, 2)), 1);
  EXPECT_TRUE(logged("Streaming device changed to: Wifi"));
  EXPECT_EQ(apply(signedItem(28, 3)), 1);
  EXPECT_TRUE(logged("Streaming device changed to: UMTS/EVDO"));
  // WLAN values also go to the network settings of wlan0.
  EXPECT_EQ(apply(unsignedItem(21, 3) + textItem(22, "Studio") + textItem(23, "passphrase")), 3);
  EXPECT_EQ(store->netConfig().wlanProtocol(NetConfig::kWlan0), 3u);
  EXPECT_EQ(store->netConfig().essid(NetConfig::kWlan0), "Studio");
  // A 40-character password keeps 30.
  EXPECT_EQ(apply(textItem(0, std::string(40, 'p'))), 1);
  EXPECT_EQ(fieldOf("PASSWD"), std::string(30, 'p'));
}

TEST_F(StoreVarTest, NetworkIdsChangeOnlyTheNetworkSettings) {
  store->readConfig();
  store->writeIfDirty();
  const std::string before = root.readFile("/flash/conf/dovuvez.conf");
  lines.clear();
  QNTudpcommMsg m(8, 4000);
  const std::string b = unsignedItem(3, 0x0A000005) + unsignedItem(4, 0xFFFFFF00) +
                        unsignedItem(5, 0x0A000001) + signedItem(7, 0) +
                        unsignedItem(8, 0x0A010005) + unsignedItem(9, 0xFFFF0000) +
                        unsignedItem(10, 0x0A010001) + signedItem(12, 5);
  m.setPayload(b.data(), static_cast<int>(b.size()));
  store->applyVariables(m);
  EXPECT_EQ(store->configChangedAt(), 0);
  const NetConfig& n = store->netConfig();
  EXPECT_EQ(n.address(0), 0x0A000005u);
  EXPECT_EQ(n.netmask(0), 0xFFFFFF00u);
  EXPECT_EQ(n.gateway(0), 0x0A000001u);
  EXPECT_EQ(n.dhcp(0), 0);
  EXPECT_EQ(n.address(1), 0x0A010005u);
  EXPECT_EQ(n.netmask(1), 0xFFFF0000u);
  EXPECT_EQ(n.gateway(1), 0x0A010001u);
  EXPECT_EQ(n.dhcp(1), 1);
  // The live files at the end of the message, the flash copies later.
  EXPECT_TRUE(logged("IP/WPA settings updated"));
  EXPECT_NE(
      root.readFile("/etc/network/interfaces").find("iface eth0 inet static\n  address 10.0.0.5\n"),
      std::string::npos);
  EXPECT_EQ(root.readFile("/flash/conf/interfaces"), "");
}

TEST_F(StoreVarTest, SerialNumberGoesToTheEeprom) {
  // The simulated usb0 EEPROM: a file of 64 bytes under the unit root.
  root.writeFile(platform::simEepromPath("usb0"), std::string(64, '\0'));
  makeStore();
  EXPECT_EQ(store->serialNumber(), "");
  EXPECT_EQ(apply(textItem(86, "SN-1234")), 1);
  EXPECT_EQ(store->serialNumber(), "SN-1234");
  makeStore();
  EXPECT_EQ(store->serialNumber(), "SN-1234");
  EXPECT_EQ(store->configChangedAt(), 0);
  // Too long for the EEPROM: the old value stays, so sending it again retries.
  EXPECT_EQ(apply(textItem(86, "SERIAL-TOO-LONG-FOR-IT")), 1);
  EXPECT_TRUE(logged("Cannot write serial number to EEPROM, error "));
  EXPECT_EQ(store->serialNumber(), "SN-1234");
  lines.clear();
  EXPECT_EQ(apply(textItem(86, "SERIAL-TOO-LONG-FOR-IT")), 1);
  EXPECT_TRUE(logged("Cannot write serial number to EEPROM, error "));
}

// ---- the initial set --------------------------------------------------------

struct Item {
  int32_t id;
  uint32_t letter;
  uint32_t number;
  std::string text;
};

std::vector<Item> decodeItems(QNTudpcommMsg& m) {
  std::vector<Item> items;
  while (m.remaining() > 0) {
    Item it{};
    uint32_t id = 0;
    if (!m.getU32(id) || !m.getU32(it.letter)) break;
    it.id = static_cast<int32_t>(id);
    if (it.letter == 's') {
      const char* p = m.getStringPtr();
      if (p == nullptr) break;
      it.text = p;
    } else if (it.letter == 'b') {
      int32_t n = 0;
      m.getI32(n);
      it.text.assign(reinterpret_cast<const char*>(m.getBlockPtr(n)), static_cast<size_t>(n));
    } else {
      m.getU32(it.number);
    }
    items.push_back(it);
  }
  return items;
}

TEST_F(StoreVarTest, InitialSetItemByItem) {
  store->readConfig();
  QNTudpcommMsg m(8, 4000);
  store->encodeAll(m);
  const auto items = decodeItems(m);
  const int32_t order[] = {0,  1,  2,  3,  4,  5,  7,  8,  9,  10, 6,  11, 12, 21, 22, 23, 14, 15,
                           16, 19, 20, 17, 18, 56, 57, 58, 24, 36, 33, 34, 35, 59, 28, 29, 41, 42,
                           43, 44, 45, 46, 47, 30, 31, 32, 62, 63, 64, 65, 68, 69, 70, 71, 66, 67,
                           72, 73, 74, 75, 76, 50, 51, 49, 52, 53, 54, 55, 60, 38, 77, 78, 61, 39,
                           79, 80, 81, 82, 83, 84, 25, 26, 27, 85, 86, 87, 88, 89, 90, 48, 37};
  ASSERT_EQ(items.size(), std::size(order));
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].id, order[i]) << i;
  // Each item's letter and value against the model's reading of the same record.
  const std::string fields = modelFields();
  auto model = [&](const std::string& name) {
    const size_t at = ("\n" + fields).find("\n" + name + "=");
    const size_t start = at + name.size() + 1;
    return fields.substr(start, fields.find('\n', start) - start);
  };
  for (const Item& it : items) {
    SCOPED_TRACE(it.id);
    for (const Row& r : kRows) {
      if (r.id != it.id) continue;
      EXPECT_EQ(it.letter, static_cast<uint32_t>(r.letter));
      if (r.letter == 's') {
        EXPECT_EQ(it.text, model(r.field));
      } else if (r.letter == 'b') {
        EXPECT_EQ(it.text, std::string(8, '\0'));
      } else {
        const std::string kind = r.kind;
        const bool isSigned = kind[0] == 'i';
        EXPECT_EQ(
            isSigned ? std::to_string(static_cast<int32_t>(it.number)) : std::to_string(it.number),
            model(r.field));
      }
    }
  }
  auto find = [&](int32_t id) {
    for (const Item& it : items) {
      if (it.id == id) return it;
    }
    return Item{-1, 0, 0, ""};
  };
  EXPECT_EQ(find(2).text, "ORVANE");
  EXPECT_EQ(find(19).text, "public");
  EXPECT_EQ(find(24).number, 9150u);
  EXPECT_EQ(find(84).number, 80u);
  EXPECT_EQ(static_cast<int32_t>(find(1).number), -300);
  EXPECT_EQ(find(76).number, 1u);
  // Network values from the defaults of an unreadable interfaces file.
  EXPECT_EQ(find(3).number, 0xC0A800F1u);
  EXPECT_EQ(find(3).letter, static_cast<uint32_t>('u'));
  EXPECT_EQ(find(7).letter, static_cast<uint32_t>('l'));
  EXPECT_EQ(find(7).number, 1u);
  EXPECT_EQ(find(86).letter, static_cast<uint32_t>('s'));
  EXPECT_TRUE(logged("All vars result in length " + std::to_string(m.length() + 8)));
}

}  // namespace
