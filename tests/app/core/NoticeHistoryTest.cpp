// The hub's notice history and the debug lines it keeps per client.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/server/Debuglog.h"
#include "app/core/server/QNTmsgBuffer.h"
#include "support/HandTicks.h"

namespace {

// Keeps the buffer's own order, oldest entry first.
std::vector<std::string> texts(const QNTmsgBuffer& buffer) {
  std::vector<std::string> out;
  for (const QNTmsgBuffer::M& m : buffer.entries()) out.emplace_back(m.text.text());
  return out;
}

TEST(QNTmsgBuffer, KeepsTheRulesOfTheHistory) {
  struct Case {
    const char* name;
    std::vector<const char*> added;
    std::vector<std::string> kept;
  };
  // Only the newest entry counts for a repeat: in a, b, a the last a is compared with b and kept.
  const Case cases[] = {
      {"a repeat of the newest is kept once", {"a", "a"}, {"a"}},
      {"a repeat with another in between is kept twice", {"a", "b", "a"}, {"a", "b", "a"}},
      {"an empty text is never kept", {"", "a", ""}, {"a"}},
      {"texts differing in case are different", {"a", "A"}, {"a", "A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNTmsgBuffer buffer(20);
    // The two numbers are the same for every text, so only the text can decide what is kept.
    for (const char* text : c.added) buffer.add(text, 1, 0);
    EXPECT_EQ(c.kept, texts(buffer));
  }
}

TEST(QNTmsgBuffer, TheTwentyFirstPushesOutTheFirstAndARepeatKeepsTheOlderCodeAndTime) {
  QNTmsgBuffer buffer(20);
  for (int i = 1; i <= 21; ++i)
    buffer.add(std::to_string(i).c_str(), static_cast<uint64_t>(i), static_cast<uint32_t>(i));
  // 21 texts went into room for 20: "1" is gone, "2" is the oldest and "21" the newest.
  ASSERT_EQ(20u, buffer.entries().size());
  EXPECT_EQ("2", std::string(buffer.entries().front().text.text()));
  EXPECT_EQ("21", std::string(buffer.entries().back().text.text()));
  // Repeats the newest text with other numbers. The entry must still hold 21 and 21, not 99.
  buffer.add("21", 99, 99);
  EXPECT_EQ(21u, buffer.entries().back().time);
  EXPECT_EQ(21u, buffer.entries().back().code);
}

TEST(Debuglog, KeepsTwentyLinesAndPrintsThemInUtcWithMilliseconds) {
  qntest::HandTicks clock;
  Debuglog lines;
  for (int i = 1; i <= 21; ++i) {
    lines.add(("line " + std::to_string(i)).c_str());
    // A tick is thus 10 ms. The clock moves after each add, so neighbouring lines are 150 ticks
    // apart.
    clock.now += 150;  // 1.5 s
  }
  ASSERT_EQ(20u, lines.entries().size());
  EXPECT_EQ("line 2", std::string(lines.entries().front().text.text()));

  QNTastr printed("old text");
  lines.print(printed, true);
  const std::string text = printed.text();
  const std::regex line(R"((\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)\.(\d{3}):line (\d+)\n)");
  std::vector<long long> stamps;
  int expected = 2;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    EXPECT_EQ(std::to_string(expected++), m[8].str());
    // Milliseconds since midnight, with the date left out. From 23:59:59.500 to 00:00:01.000 the
    // difference is -86398500, and adding a day gives 1500.
    stamps.push_back((std::stoll(m[4]) * 3600 + std::stoll(m[5]) * 60 + std::stoll(m[6])) * 1000 +
                     std::stoll(m[7]));
  }
  // The iterator skips text that does not match the pattern, so a wrongly formatted line shows up
  // here or as a wrong number above.
  ASSERT_EQ(20u, stamps.size()) << text;
  // Each line's time is its receive time: 1.5 s apart (across midnight the hours wrap).
  for (size_t i = 1; i < stamps.size(); ++i)
    EXPECT_EQ(1500, (stamps[i] - stamps[i - 1] + 86'400'000) % 86'400'000);

  // Reuses the string that held the multi-line text: finding no line break also shows that print
  // replaces the old content.
  lines.print(printed, false);
  const std::string oneLine = printed.text();
  EXPECT_EQ(std::string::npos, oneLine.find('\n'));
  EXPECT_NE(std::string::npos, oneLine.find(":line 21 | "));
  // The separator also follows the last line.
  EXPECT_EQ(" | ", oneLine.substr(oneLine.size() - 3));
}

TEST(Debuglog, AnEmptyLogPrintsAnEmptyText) {
  Debuglog lines;
  // Starts with text in it, so a length of 0 proves that print cleared it.
  QNTastr printed("old text");
  lines.print(printed, true);
  EXPECT_EQ(0, printed.length());
}

}  // namespace
