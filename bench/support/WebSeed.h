// What the web benchmarks give their web unit before they measure: the password
// "s3cret" (kAuthHeader carries it) and a phonebook of numbered RVCP entries ("s0000",
// nickname "S0", ...), sent through the hub as a shell client, then waited for until
// /json/peers lists the last entry. Needs qn_common and qnft_corelink.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "app/common/BuddyList.h"
#include "bench/support/LoadRun.h"
#include "support/WebUnit.h"

namespace webseed {

inline constexpr const char* kHtml = "http://127.0.0.1:80";
inline constexpr const char* kAuthHeader = "Authorization: Basic YWRtaW46czNjcmV0";  // admin:s3cret

// A GET of html with the password: the body as it came.
inline std::string fetch(const std::string& path) {
  return loadrun::run(
      {"curl", "-s", "--max-time", "5", "-H", kAuthHeader, std::string(kHtml) + path});
}

// The entry name of the phonebook's entry i.
inline std::string entryName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "s%04d", i);
  return name;
}

// The password and a phonebook of entries; "" once html serves both, else why not.
inline std::string seed(qntest::WebUnit& unit, int entries) {
  constexpr uint32_t kSysvarUpdate = 15, kBuddyList = 25;
  std::unique_ptr<QNTudpClient> shell = unit.attach(5);
  QNTudpcommMsg password(8, 100);
  password.putU32(kSysvarUpdate).putU32(0).putU32('s').putString("s3cret");
  BuddyList phonebook;
  for (int i = 0; i < entries; ++i) {
    Buddy buddy;
    buddy.clear();
    (void)buddy.setRvcp(entryName(i).c_str(), "bc");
    buddy.nickname = (std::string("S") + std::to_string(i)).c_str();
    (void)phonebook.add(buddy);
  }
  QNTudpcommMsg message(8, QNTudpcommMsg::kMaxPayload);
  message.putU32(kBuddyList);
  phonebook.encode(message);
  const int first = shell ? shell->sendMsg(password, 0) : -1;
  const int second = shell ? shell->sendMsg(message, 0) : -1;
  if (first != 0 || second != 0)
    return "cannot reach the hub: " + std::to_string(first) + " " + std::to_string(second) + ", " +
           std::to_string(message.length()) + " bytes";
  const std::string last = entryName(entries - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (fetch("/json/peers?force=true").find(last) != std::string::npos) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // polling html's state
  }
  return "html did not serve the phonebook of " + std::to_string(entries) + " entries\n" +
         unit.htmlOut();
}

}  // namespace webseed
