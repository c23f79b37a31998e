/*
 * Checks how modifiers streamed into a printer set the format of the times printed after them.
 * Each call of printed uses a fresh printer, because a format stays in force once set. The
 * automatic format also depends on a global tick offset, which its test clears before and after.
 */
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/hub/QNTutcmodi.h"
#include "QNFTlib/print/QNTastrs.h"

namespace {

// Microseconds since 1601: 11644473600 s lead up to 1970, and Unix time 1492693509 is 2017-04-20
// 13:05:09 UTC.
constexpr int64_t kApril20 = (11644473600LL + 1492693509LL) * 1000000 + 123456;

std::string printed(std::initializer_list<const QNTutcmodi*> modifiers, QNTti64 t) {
  QNTastrs p;
  for (const QNTutcmodi* m : modifiers) p << *m;
  QNFprintUtc(p, t);
  return p.text();
}

TEST(QNTutcmodi, ModifiersChangeTheFormatOfLaterTimes) {
  EXPECT_EQ("2017-04-20 13:05:09.123", printed({&QNmDateYMD, &QNmTimeHMS}, QNTti64(kApril20)));
  EXPECT_EQ("2017-04-20 13:05:09", printed({&QNmDateYMD, &QNmTimeHMS0}, QNTti64(kApril20)));
  EXPECT_EQ("04/20/2017 01:05:09pm",
            printed({&QNmDateMDY, &QNmTimeHMS0, &QNm12h}, QNTti64(kApril20)));
  EXPECT_EQ(std::to_string(kApril20 / 1000000) + ".123", printed({}, QNTti64(kApril20)));
  EXPECT_EQ("90061.500000", printed({&QNmDurSec6}, QNTti64(90061500000LL)));

  QNTastrs p;
  p << QNmDateYMD << QNmTimeHMS0;
  QNFprintUtc(p, QNTti64(kApril20));
  p << " | ";
  QNFprintUtc(p, QNTti64(kApril20));
  EXPECT_STREQ("2017-04-20 13:05:09 | 2017-04-20 13:05:09", p.text());
}

TEST(QNTutcmodi, AutoTimeFollowsTheTickOffset) {
  QNFclearUtcTickOffset();
  // Without an offset the value is shown as a duration in days and hours.
  EXPECT_EQ("0-00:00:05", printed({&QNmAutoTime}, QNTti64(5000000)));
  QNFsetUtcTickOffset(QNTti64(kApril20));
  ASSERT_NE(0, QNFutcTickOffset());
  EXPECT_EQ("2017-04-20 13:05:09", printed({&QNmAutoTime}, QNTti64(kApril20)));
  QNFclearUtcTickOffset();
}

}  // namespace
