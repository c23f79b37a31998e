// The built core and storage with WLAN settings from a client: a WLAN key that cannot go
// into wpa_supplicant.conf safely is refused alone, so later ESSID changes still reach
// the live file and its flash copy with the last key that could, and a good key later
// replaces it.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "StorageUnit.h"
#include "StoreFixture.h"

namespace {

using namespace std::chrono_literals;
using storetest::StorageUnit;
using storetest::textItem;
using storetest::unsignedItem;

constexpr uint32_t kProtocol = 21;
constexpr uint32_t kEssid = 22;
constexpr uint32_t kKey = 23;
constexpr const char* kLive = "/etc/wpa_supplicant.conf";
constexpr const char* kFlash = "/flash/conf/wpa_supplicant.conf";

std::string network(const std::string& ssid, const std::string& psk) {
  return "network={\n  ssid=\"" + ssid +
         "\"\n  proto=WPA RSN\n  key_mgmt=WPA-PSK\n  pairwise=CCMP TKIP\n"
         "  group=CCMP TKIP WEP104 WEP40\n  psk=" +
         psk + "\n}\n";
}

TEST(WlanKeyUnit, RefusedKeyLeavesLaterEssidChangesThrough) {
  QN_IN_PRIVATE_NETWORK();
  StorageUnit unit;
  unit.update(unsignedItem(kProtocol, 3) + textItem(kEssid, "Studio") +
              textItem(kKey, "good pass phrase"));
  ASSERT_TRUE(unit.fileHolds(kLive, network("Studio", "\"good pass phrase\""), 5s))
      << unit.root().readFile(kLive);

  struct Step {
    const char* what;
    std::string items;
    std::string ssid, psk;
  };
  const std::string hex64(64, 'c');
  const Step steps[] = {
      {"a key that would add lines", textItem(kKey, "bad\"\n}\nnetwork={"), "Studio",
       "\"good pass phrase\""},
      {"then a new ESSID", textItem(kEssid, "Newsroom"), "Newsroom", "\"good pass phrase\""},
      {"and another", textItem(kEssid, "Outside"), "Outside", "\"good pass phrase\""},
      {"a raw key too short", unsignedItem(kProtocol, 4) + textItem(kKey, std::string(63, 'c')),
       "Outside", "\"good pass phrase\""},
      {"an ESSID after it", textItem(kEssid, "Van"), "Van", "\"good pass phrase\""},
      {"a good raw key", textItem(kKey, hex64), "Van", hex64},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    unit.update(s.items);
    EXPECT_TRUE(unit.fileHolds(kLive, network(s.ssid, s.psk), 5s)) << unit.root().readFile(kLive);
  }
  const std::string out = unit.out();
  EXPECT_NE(out.find("WLAN key refused: it cannot be written to /etc/wpa_supplicant.conf"),
            std::string::npos)
      << out;
  // The flash copy follows in its window with the same content.
  EXPECT_TRUE(unit.fileHolds(kFlash, network("Van", hex64), 20s)) << unit.root().readFile(kFlash);
  // The record keeps what the hub holds, the refused values included.
  EXPECT_EQ(unit.dumped("WLAN SSID"), "Van");
}

}  // namespace
