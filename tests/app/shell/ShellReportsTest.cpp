// The reports the shell prints while verbose is on, from payloads packed field by field.
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/print/QNToutStreamMem.h"
#include "QNFTlib/print/QNTprint.h"
#include "app/shell/console/ShellReports.h"

namespace {
// Runs one payload through the report printer into memory and returns the text; known, if given,
// receives whether the code was taken as a report.
std::string printed(const std::string& payload, bool* known = nullptr) {
  QNToutStreamMem out;
  QNTprint printer(&out);
  const bool k = ShellReports::print(printer, reinterpret_cast<const uint8_t*>(payload.data()),
                                     static_cast<int>(payload.size()));
  if (known != nullptr) *known = k;
  return out.c_str();
}

// Copies the value's bytes as they lie in memory, low byte first on a little-endian machine.
std::string u32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string u16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
// Appends the zero byte that ends a name in the payload.
std::string s(const std::string& text) { return text + std::string(1, '\0'); }
}  // namespace

TEST(ShellReports, EachCodeAndItsCutForms) {
  const std::string alert = u32(5) + s("studio") + s("public") + u32(0x0100A8C0) + u16(5004);
  const std::string list =
      u32(7) + s("a") + s("g1") + std::string(1, '\3') + s("bb") + s("g2") + std::string(1, '\x7f');
  // Here the address is printed from its high byte down, so 0xC0A80102 gives 192.168.1.2. The last
  // field is not printed, yet the report needs it: one byte less and nothing appears.
  const std::string data = u32(11) + s("x") + s("grp") + u32(0xC0A80102) + u32(9);
  const std::string reg = u32(159) + s("one") + s("two") + s("three") + u32(0x0A000001) + u16(80) +
                          u32(0x7F000001) + u16(443) + u32(4000000000u);
  // A cut alert, data or reg payload prints nothing at all, while a cut list keeps its heading and
  // each complete entry. Control characters in names come out as '?', so they cannot drive the
  // terminal.
  struct Case {
    const char* name;
    std::string payload;
    const char* text;
  } cases[] = {
      {"alert", alert,
       "User Alert: studio@public at ip: 192.168.0.1=16820416:5004 ; type at to accept\n"},
      {"alert cut", alert.substr(0, alert.size() - 1), ""},
      {"list", list, "Clients online:\n   3 a@g1\n 127 bb@g2\n"},
      {"list cut in a name", list.substr(0, list.size() - 4), "Clients online:\n   3 a@g1\n"},
      {"list without its last status", list.substr(0, list.size() - 1),
       "Clients online:\n   3 a@g1\n"},
      {"list of fewer than 3 bytes", u32(7) + "ab", "Clients online:\n"},
      {"data", data, "   x@grp, ip=192.168.1.2\n"},
      {"data cut", data.substr(0, data.size() - 1), ""},
      {"reg", reg, "one, two, three, 10.0.0.1, 80, 127.0.0.1, 443, 4000000000\n"},
      {"reg cut", reg.substr(0, reg.size() - 2), ""},
      {"control characters", u32(11) + s("\x1b[2Jx") + s("g\tr") + u32(1) + u32(0),
       "?[2Jx@g?r, ip=0.0.0.1\n"},
      {"unterminated name", u32(11) + "abc", ""},
  };
  for (const Case& k : cases) EXPECT_EQ(printed(k.payload), k.text) << k.name;
}

TEST(ShellReports, OtherCodesAreNotReports) {
  // Starts as true, so the false below must come from the call.
  bool known = true;
  EXPECT_EQ(printed(u32(8) + s("x"), &known), "");
  EXPECT_FALSE(known);
  // Two bytes are too short to hold the four-byte code.
  EXPECT_EQ(printed("ab", &known), "");
  EXPECT_FALSE(known);
  // The list code with no entries is still a report and prints its heading alone.
  EXPECT_EQ(printed(u32(7), &known), "Clients online:\n");
  EXPECT_TRUE(known);
}
