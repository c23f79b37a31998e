// Melody texts and steps, and what the simulated console speaker records: tones with
// their frequencies, durations and times, silences, and nothing while the console is
// closed. The timing of blocking play is read from the action log's times.
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/beep/QNTlinuxBeep.h"
#include "support/UnitRoot.h"

namespace {

struct Step {
  uint32_t frequency, duration;
  // Lets gtest compare whole vectors of steps.
  bool operator==(const Step&) const = default;
};

std::vector<Step> stepsOf(const QNTlinuxBeep& beep) {
  std::vector<Step> out;
  // An index of -1 means that no melody is loaded, so the step list is not read.
  if (beep.stepIndex() < 0) return out;
  // A zero word ends the list. A pause does not end it, because its duration keeps the packed word
  // from being zero.
  for (const uint32_t* p = beep.steps(); *p; ++p)
    out.push_back({QNTlinuxBeep::stepFrequency(*p), QNTlinuxBeep::stepDuration(*p)});
  return out;
}

// The beeper lines of the action log: text before " at ", and the times in ms.
struct Record {
  std::vector<std::string> requests;
  std::vector<double> times;
};
Record beeperRecord(const qntest::UnitRoot& root) {
  Record r;
  for (const std::string& line : root.actions()) {
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a prefix test.
    if (line.rfind("beeper ", 0) != 0) continue;
    const size_t at = line.rfind(" at ");
    r.requests.push_back(line.substr(0, at));
    // Skips the four characters of " at "; atof ignores anything after the number.
    r.times.push_back(std::atof(line.c_str() + at + 4));
  }
  return r;
}

TEST(QNTlinuxBeep, MelodyTexts) {
  // Digit n gives 4000 / 2^n ms, cut to whole milliseconds: 4 is 250, 6 is 62 and 9 is 7. A
  // capital sounds at about four times the pitch of its small letter, as with a at 222 and A at
  // 888 Hz. '-' and y make pauses, while a digit 0 or a missing digit drops the note.
  const struct {
    const char* text;
    std::vector<Step> steps;
  } cases[] = {
      {"A5E5", {{888, 125}, {1118, 125}}},
      {"a4-4h4", {{222, 250}, {0, 250}, {332, 250}}},
      {"a0h4", {{332, 250}}},
      {"a4h", {{222, 250}}},
      {"y4Y4", {{0, 250}, {0, 250}}},
      {"a1b2c3d4e5f6g7h8i9",
       {{222, 2000},
        {235, 1000},
        {249, 500},
        {264, 250},
        {279, 125},
        {296, 62},
        {313, 31},
        {332, 15},
        {352, 7}}},
      {"j1k1l1m1n1o1p1q1r1s1t1u1v1w1x1",
       {{373, 2000},
        {395, 2000},
        {419, 2000},
        {444, 2000},
        {470, 2000},
        {498, 2000},
        {528, 2000},
        {559, 2000},
        {592, 2000},
        {627, 2000},
        {665, 2000},
        {704, 2000},
        {746, 2000},
        {791, 2000},
        {838, 2000}}},
      {"X9", {{3352, 7}}},
      {"zz", {}},
  };
  QNTlinuxBeep beep;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    beep.parse(c.text);
    // Holds for "zz" as well: a text without any valid note still counts as loaded, with only the
    // terminator in its list.
    EXPECT_EQ(0, beep.stepIndex());
    EXPECT_EQ(c.steps, stepsOf(beep));
  }
}

TEST(QNTlinuxBeep, EmptyAndNullLoadNothing) {
  QNTlinuxBeep beep;
  // The cast gives both entries the same type; a bare nullptr would keep the list type from being
  // deduced.
  for (const char* text : {static_cast<const char*>(nullptr), ""}) {
    beep.parse(text);
    EXPECT_EQ(-1, beep.stepIndex());
    EXPECT_EQ(0, beep.next());
  }
  beep.parse("zz");
  EXPECT_EQ(0, beep.next()) << "only the terminator";
  EXPECT_EQ(-1, beep.stepIndex());
  const uint32_t none[] = {0};
  beep.loadSteps(none);
  EXPECT_EQ(-1, beep.stepIndex());
  beep.loadSteps(nullptr);
  EXPECT_EQ(-1, beep.stepIndex());
  // A step packs frequency and duration into one word, and the list needs its closing 0.
  const uint32_t two[] = {QNTlinuxBeep::step(440, 100), QNTlinuxBeep::step(0, 50), 0};
  beep.loadSteps(two);
  EXPECT_EQ((std::vector<Step>{{440, 100}, {0, 50}}), stepsOf(beep));
  // next() returns the duration of the step it has just started, so the caller knows how long to
  // wait, and 0 at the end.
  EXPECT_EQ(100, beep.next());
  EXPECT_EQ(50, beep.next());
  EXPECT_EQ(0, beep.next());
}

TEST(QNTlinuxBeep, OpenClosedAndEmptyName) {
  qntest::UnitRoot root;
  QNTlinuxBeep beep;
  EXPECT_EQ(-1, beep.open()) << "no console in this root";
  EXPECT_EQ(0, beep.open("")) << "opens nothing";
  EXPECT_FALSE(beep.isOpen());
  beep.parse("a4h4");
  EXPECT_EQ(250, beep.next()) << "the timing runs without sound";
  EXPECT_EQ(250, beep.next());
  EXPECT_EQ(0, beep.next());
  beep.tone(440, 10, false);
  const auto before = std::chrono::steady_clock::now();
  beep.tone(440, 30, true);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30))
      << "a silent tone with wait still takes its duration";
  EXPECT_TRUE(beeperRecord(root).requests.empty()) << "nothing is played on a closed console";
}

TEST(QNTlinuxBeep, StepsTonesAndSilences) {
  qntest::UnitRoot root;
  // open() succeeds only because this file exists in the simulated root.
  root.writeFile("/dev/console", "");
  QNTlinuxBeep beep;
  ASSERT_EQ(0, beep.open());
  beep.parse("a4-4h4");
  EXPECT_EQ(250, beep.next());
  EXPECT_EQ(250, beep.next());
  EXPECT_EQ(250, beep.next());
  EXPECT_EQ(0, beep.next());
  // A tone with no frequency or no duration is dropped and leaves no line in the log.
  beep.tone(0, 100, false);
  beep.tone(100, 0, false);
  beep.sound(440);
  beep.sound(-3);
  beep.close();
  // The first silence comes from parse(), as open() alone logs nothing. The pause and the end of
  // the melody add no line, and the two closing silences come from sound(-3) and close().
  EXPECT_EQ((std::vector<std::string>{"beeper silence", "beeper tone 222 Hz 250 ms",
                                      "beeper tone 332 Hz 250 ms", "beeper sound 440 Hz",
                                      "beeper silence", "beeper silence"}),
            beeperRecord(root).requests);
}

TEST(QNTlinuxBeep, ToneValuesAreClampedToTheRequest) {
  qntest::UnitRoot root;
  root.writeFile("/dev/console", "");
  QNTlinuxBeep beep;
  ASSERT_EQ(0, beep.open());
  // The lowest frequency is 19 Hz: 1193180 / 19 is 62798 and fits, while 1193180 / 18 is 66287 and
  // does not.
  beep.tone(5, 100, false);       // 1193180 / 5 does not fit 16 bits
  beep.tone(1000, 70000, false);  // would wrap in the upper 16 bits
  // The division would give 0 here; the upper limit of 1193180 Hz keeps the divisor at 1.
  beep.tone(2000000, 20, false);  // above the timer clock
  beep.tone(440, 1, false);
  EXPECT_EQ((std::vector<std::string>{"beeper tone 19 Hz 100 ms", "beeper tone 1000 Hz 65535 ms",
                                      "beeper tone 1193180 Hz 20 ms", "beeper tone 440 Hz 1 ms"}),
            beeperRecord(root).requests);
}

TEST(QNTlinuxBeep, BlockingPlayTakesTheMelodysTime) {
  qntest::UnitRoot root;
  root.writeFile("/dev/console", "");
  QNTlinuxBeep beep;
  ASSERT_EQ(0, beep.open());
  beep.playBlocking("A6-6E6");  // 62 ms, a 62 ms pause, 62 ms
  EXPECT_EQ(-1, beep.stepIndex());
  beep.tone(100, 1, false);  // marks the end
  const Record r = beeperRecord(root);
  // Has to be an ASSERT, since the checks below index four times.
  ASSERT_EQ((std::vector<std::string>{"beeper silence", "beeper tone 888 Hz 62 ms",
                                      "beeper tone 1118 Hz 62 ms", "beeper tone 100 Hz 1 ms"}),
            r.requests);
  // Never shorter than the melody; a loaded machine may make a sleep longer.
  EXPECT_GE(r.times[2] - r.times[1], 122.0) << "the pause is slept too";
  // Entries 1 and 2 are the starts of the two notes, nominally 62 + 62 = 124 ms apart, with 100 ms
  // allowed for a slow machine.
  EXPECT_LT(r.times[2] - r.times[1], 124.0 + 100.0);
  EXPECT_GE(r.times[3] - r.times[2], 60.0);
  EXPECT_LT(r.times[3] - r.times[2], 62.0 + 100.0);
  const auto before = std::chrono::steady_clock::now();
  beep.tone(440, 30, true);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30))
      << "a tone with wait sleeps its duration";
  const uint32_t steps[] = {QNTlinuxBeep::step(500, 30), 0};
  beep.playStepsBlocking(steps);
  // Blocking play runs through the terminator, which unloads the list.
  EXPECT_EQ(-1, beep.stepIndex());
}

}  // namespace
