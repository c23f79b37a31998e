// The printer into an older-generation string and the time text formatter; times are
// checked against python's datetime.
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/qnstring/QNTstrdevext.h"
#include "QNFTlib/qnstring/QNTstrstr.h"
#include "support/UnitRoot.h"

namespace {

// Built from the length instead of up to the first NUL, so a NUL stored in the string would make
// the comparison fail.
std::string text(const QNTstr& s) { return std::string(s.cstr(), static_cast<size_t>(s.length())); }

constexpr long long kSecond = 1000000;
// 2017-04-20 13:05:09.123456 UTC in microseconds since 1601.
constexpr long long kSample = 13137167109LL * kSecond + 123456;

TEST(QNTstrstr, PrintsNumbersTextsAndDropsNul) {
  QNTstrstr s;
  EXPECT_TRUE(s.isNull());
  // The NUL character is swallowed: it neither ends the text nor counts towards its length.
  s << 'x' << 42 << '\0';
  EXPECT_EQ("x42", text(s));
  s.clear();
  s.setWidth(6);
  s.setFill('0');
  s << 255;
  // Width and base hold for one item only: 255 is padded to "000255", but the blank and the
  // hexadecimal "ff" that follow are not padded, and the later long number is decimal again.
  s << ' ' << QNmHex << 255 << ' ';
  // A negative width pads on the right, so "ab" fills four places. The padding is blanks although
  // the fill was set to '0' earlier.
  s.setWidth(-4);
  s << "ab" << '|' << QNTstr("str") << 12345678901LL;
  EXPECT_EQ("000255 ff ab  |str12345678901", text(s));
  // "000255 " takes the positions 0 to 6, so the first 'f' is at 7.
  EXPECT_EQ(7, s.find(QNTstr("f")));
  s.clear();
  EXPECT_TRUE(s.isNull());
  s << "line";
  EXPECT_EQ("line", text(s.str()));
}

TEST(QNTstrstr, DeviceAppendsToAnyString) {
  QNTstr target("a");
  QNTstrdevext device(&target);
  EXPECT_EQ(1, device.putc('b'));
  // The length covers the NUL in the middle: it is dropped, and the 'd' behind it is still
  // appended. Success is 0 here and for puts, but 1 for putc.
  EXPECT_EQ(0, device.write("c\0d", 3));
  EXPECT_EQ(0, device.puts("ef"));
  EXPECT_FALSE(device.isFull());
  EXPECT_EQ("abcdef", text(target));
  // A device without a target takes no character and answers 0.
  QNTstrdevext none(nullptr);
  EXPECT_EQ(0, none.putc('x'));
}

TEST(QNTstrstr, TimeTextCases) {
  const long long duration = 90061 * kSecond + 500000;  // 1 d 1 h 1 min 1.5 s
  // In the flags, the low two bits order the date: 1 month first, 2 day first, 3 year first. 4
  // gives hours and minutes, 8 adds seconds, 12 gives minutes and seconds. 0x10 marks a duration,
  // 0x20 blanks the time separator in odd seconds, 0x40 shortens the year, 0x80 drops leading
  // zeros and 0x100 selects the 12-hour clock. So 0x18A is 0x100 + 0x80 + 8 + 2 and gives
  // "20.4.2017 1:05:09.12pm", where the minutes keep their zero.
  const struct {
    long long t;
    int flags;
    int digits;
    const char* dateSep;
    // A null separator selects the default of the form, while an empty one really joins the parts.
    // An empty time separator also drops the point before the fraction, as in "130509123".
    const char* dateTimeSep;
    const char* timeSep;
    const char* expected;
  } cases[] = {
      {kSample, 3, 0, nullptr, nullptr, nullptr, "2017-04-20"},
      {kSample, 0x43, 0, nullptr, nullptr, nullptr, "17-04-20"},
      {kSample, 1, 0, nullptr, nullptr, nullptr, "04/20/2017"},
      {kSample, 2, 0, nullptr, nullptr, nullptr, "20.04.2017"},
      {kSample, 0x0B, 3, nullptr, nullptr, nullptr, "2017-04-20 13:05:09.123"},
      {kSample, 0x0B, 3, "/", "T", "", "2017/04/20T130509123"},
      {kSample, 0x108, 0, nullptr, nullptr, nullptr, "01:05:09pm"},
      {kSample, 0x18A, 2, nullptr, nullptr, nullptr, "20.4.2017 1:05:09.12pm"},
      {kSample, 0x28, 0, nullptr, nullptr, nullptr, "13 05 09"},
      {kSample, 0x28, 0, nullptr, nullptr, "", "130509"},
      {kSample - 1 * kSecond, 0x28, 0, nullptr, nullptr, nullptr, "13:05:08"},
      {kSample, 4, 0, nullptr, nullptr, "h", "13h05"},
      {kSample, 12, 6, nullptr, nullptr, nullptr, "05:09"},
      {kSample, 8, 9, nullptr, nullptr, nullptr, "13:05:09.123456"},
      {duration, 0x13, 2, nullptr, nullptr, nullptr, "1-01:01:01.50"},
      {duration, 0x10, 0, nullptr, nullptr, nullptr, "90061"},
      {duration, 0x11, 0, nullptr, nullptr, nullptr, "1501:01"},
      {duration, 0x12, 0, nullptr, nullptr, nullptr, "25:01:01"},
      {duration, 0x14, 0, nullptr, nullptr, nullptr, "25:01"},
      {duration, 0x15, 0, "d ", nullptr, nullptr, "1d 01:01"},
      {duration, 0x00, 1, nullptr, nullptr, nullptr, "1-01:01:01.5"},
      {duration, 0x93, 0, nullptr, nullptr, nullptr, "1-1:1:1"},
      {duration, 0x33, 0, nullptr, nullptr, nullptr, "1-01 01 01"},
      {-duration, 0x13, 1, nullptr, nullptr, nullptr, "-1-01:01:01.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.expected) + " flags " + std::to_string(c.flags));
    // The old content must vanish: the formatter replaces the string and does not append to it.
    QNTstr out("old");
    timeText(out, &c.t, c.flags, c.digits, c.dateSep, c.dateTimeSep, c.timeSep);
    EXPECT_EQ(c.expected, text(out));
  }
  // Taking 13:05:09.123456 off the sample and adding 30 minutes gives 00:30:00 of the same day, an
  // hour that the 12-hour clock must show as 12.
  const long long midnight = kSample - (13 * 3600 + 5 * 60 + 9 - 30 * 60) * kSecond - 123456;
  QNTstr out;
  timeText(out, &midnight, 0x108, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ("12:30:00am", text(out));
  // A null time empties the string, which still holds the text of the call before.
  timeText(out, nullptr, 3, 0, nullptr, nullptr, nullptr);
  EXPECT_TRUE(out.isNull());
}

// Random points in time and durations in every flag form, formatted by python from
// datetime's calendar split.
TEST(QNTstrstr, TimeTextAgainstPythonDatetime) {
  // The fixed seed gives the same cases in each run, so a failure can be repeated.
  std::mt19937_64 rng(3102);
  const int pointForms[] = {1, 2, 3, 4, 8, 12, 5, 6, 7, 9, 10, 11, 13, 14, 15};
  // 0x00 belongs here because flags without any date or time bit are formatted as a duration. 0x16
  // has no layout of its own and takes the full one with days, hours, minutes and seconds.
  const int durationForms[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x00};
  // Must match SEPS in the script entry by entry, since the cases carry only indices into both
  // tables.
  const char* seps[] = {nullptr, "", "/", "::", " - "};
  struct Case {
    long long t;
    int flags;
    int digits;
    int dateSep, dateTimeSep, timeSep;
  };
  std::vector<Case> cases;
  // 1601 .. 9999 for points in time, up to 200 days for durations.
  const long long lastPoint = 262933996800LL * kSecond;  // 9933-12-31 approximately
  for (int n = 0; n < 800; ++n) {
    // Even cases are points in time, odd ones durations, so both get 400 of the 800.
    Case c{};
    const bool point = n % 2 == 0;
    if (point) {
      c.t = static_cast<long long>(rng() % static_cast<unsigned long long>(lastPoint));
      c.flags = pointForms[rng() % std::size(pointForms)];
    } else {
      c.t = static_cast<long long>(rng() % (200ULL * 86400 * kSecond));
      c.flags = durationForms[rng() % std::size(durationForms)];
    }
    // The shift puts the four random bits on 0x20, 0x40, 0x80 and 0x100, which leaves the form in
    // the low five bits untouched.
    c.flags |= static_cast<int>(rng() % 16) << 5;  // blink, two-digit year, no zeros, 12 h
    // Up to 7 digits, one more than microseconds have, so that the limit of 6 is reached too.
    c.digits = static_cast<int>(rng() % 8);
    c.dateSep = static_cast<int>(rng() % std::size(seps));
    c.dateTimeSep = static_cast<int>(rng() % std::size(seps));
    c.timeSep = static_cast<int>(rng() % std::size(seps));
    cases.push_back(c);
  }
  // The script works out the expected text on its own, in whole microseconds, so no rounding
  // enters: the fraction is cut, and 123456 with 2 digits gives "12". For points in time the
  // dropped zeros concern month, day and the leading time part only; for durations each part after
  // the first loses them. A change of the format has to be made here as well.
  std::string script =
      "import datetime\n"
      "SEPS = [None, '', '/', '::', ' - ']\n"
      "def two(v, nz): return str(v) if nz else '%02d' % v\n"
      "def frac(us, d, ts):\n"
      "  if d <= 0: return ''\n"
      "  d = min(d, 6)\n"
      "  return ('.' if ts != '' else '') + ('%0*d' % (d, us // 10 ** (6 - d)))\n"
      "def fmt(t, flags, d, ds, dts, ts):\n"
      "  nz = flags & 0x80\n"
      "  ts = ':' if ts is None else ts\n"
      "  dts = ' ' if dts is None else dts\n"
      "  if (flags & 0x10) or (flags & 0xF) == 0:\n"
      "    ds = '-' if ds is None else ds\n"
      "    days, rest = divmod(t, 86400 * 10**6)\n"
      "    h = rest // 3600000000; m = (t % 3600000000) // 60000000; s = (t % 60000000) // "
      "1000000\n"
      "    sep = ' ' if (flags & 0x20) and ts != '' and s % 2 else ts\n"
      "    f = flags & 0x1F\n"
      "    if f == 0x10: out = str(t // 10**6)\n"
      "    elif f == 0x11: out = str(t // 60000000) + sep + two(s, nz)\n"
      "    elif f == 0x12: out = str(t // 3600000000) + sep + two(m, nz) + sep + two(s, nz)\n"
      "    elif f == 0x14: out = str(t // 3600000000) + sep + two(m, nz)\n"
      "    elif f == 0x15: out = str(days) + ds + two(h, nz) + sep + two(m, nz)\n"
      "    else: out = str(days) + ds + two(h, nz) + sep + two(m, nz) + sep + two(s, nz)\n"
      "    return out + frac(t % 10**6, d, ts)\n"
      "  x = datetime.datetime(1601, 1, 1) + datetime.timedelta(microseconds=t)\n"
      "  out = ''\n"
      "  year = '%02d' % (x.year % 100) if flags & 0x40 else '%04d' % x.year\n"
      "  order = flags & 3\n"
      "  if order:\n"
      "    dsx = ds if ds is not None else {1: '/', 2: '.', 3: '-'}[order]\n"
      "    mo, dy = two(x.month, nz), two(x.day, nz)\n"
      "    out = {1: mo + dsx + dy + dsx + year, 2: dy + dsx + mo + dsx + year, 3: year + dsx + mo "
      "+ dsx + dy}[order]\n"
      "  tf = flags & 12\n"
      "  if tf:\n"
      "    if order: out += dts\n"
      "    sep = ' ' if (flags & 0x20) and ts != '' and x.second % 2 else ts\n"
      "    hour = x.hour\n"
      "    if flags & 0x100: hour = 12 if hour % 12 == 0 else hour % 12\n"
      "    if tf == 4: out += two(hour, nz) + sep + '%02d' % x.minute\n"
      "    elif tf == 8: out += two(hour, nz) + sep + '%02d' % x.minute + sep + '%02d' % x.second "
      "+ frac(x.microsecond, d, ts)\n"
      "    else: out += two(x.minute, nz) + sep + '%02d' % x.second\n"
      "    if flags & 0x100: out += 'am' if x.hour < 12 else 'pm'\n"
      "  return out\n"
      "cases = [\n";
  for (const Case& c : cases)
    script += "  (" + std::to_string(c.t) + ", " + std::to_string(c.flags) + ", " +
              std::to_string(c.digits) + ", " + std::to_string(c.dateSep) + ", " +
              std::to_string(c.dateTimeSep) + ", " + std::to_string(c.timeSep) + "),\n";
  // One line per case, in the order of the cases. The brackets make blanks at either end visible
  // in a failure.
  script +=
      "]\n"
      "for t, flags, d, a, b, c in cases:\n"
      "  print('[' + fmt(t, flags, d, SEPS[a], SEPS[b], SEPS[c]) + ']')\n";
  int status = -1;
  std::istringstream answers(qntest::pythonOutput(script, &status));
  // Stops here when python fails, which would otherwise show up as 800 wrong texts.
  ASSERT_EQ(0, status);
  for (const Case& c : cases) {
    std::string line;
    // If the output ends early, the line stays empty and cannot equal a bracketed text, so a
    // missing answer counts as a failure.
    std::getline(answers, line);
    QNTstr out;
    timeText(out, &c.t, c.flags, c.digits, seps[c.dateSep], seps[c.dateTimeSep], seps[c.timeSep]);
    EXPECT_EQ(line, "[" + text(out) + "]")
        << "t " << c.t << " flags " << c.flags << " digits " << c.digits;
  }
}

}  // namespace
