/*
 * Prints one fixed time and one fixed duration through a printer that writes to a memory stream,
 * then compares the resulting text. A check ends with take(), which empties the stream, so the
 * next check sees only its own output. The printer itself lives for the whole test, so a sticky
 * mode stays in force until it is switched off.
 */
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNToutStreamMem.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/time/QNNdt64conv.h"
#include "QNFTlib/time/QNNti64conv.h"
#include "QNFTlib/time/QNTtimePrint.h"

namespace {

const QNTti64 kTime(QNNti64conv::CfromParts(2024, 5, 17, 8, 3, 9, 250000));
const QNTdt64 kDuration(QNNdt64conv::CfromHMS(0, 2, 3, 4, 500000));

class TimePrint : public testing::Test {
 protected:
  // The text is copied out before the reset, so the returned string does not depend on the
  // stream's buffer.
  std::string take() {
    std::string text = mem.c_str();
    mem.reset(false);
    return text;
  }
  // Declared before the printer, which holds its address: members are built in this order and
  // destroyed in reverse.
  QNToutStreamMem mem;
  QNTprint p{&mem};
};

TEST_F(TimePrint, DefaultFormatWithoutManipulator) {
  p << kTime;
  EXPECT_EQ(take(), "2024-05-17 08:03:09.250");
  p << kDuration;
  EXPECT_EQ(take(), "2:03:04.500");
}

TEST_F(TimePrint, GlobalManipulatorsLastForOneItem) {
  p << QNmTimeSec << kTime << " " << kTime;
  EXPECT_EQ(take(), "2024-05-17 08:03:09 2024-05-17 08:03:09.250");
  p << QNmTimeMs << kTime;
  EXPECT_EQ(take(), "2024-05-17 08:03:09.250");
  p << QNmTimeDays << kDuration << " " << kDuration;
  EXPECT_EQ(take(), "0-02:03:04 2:03:04.500");
}

TEST_F(TimePrint, UfmtChangesOnlyTheMaskedBitsAndTheGivenDigits) {
  // Value 1 under mask 0x3 selects the month-first date, and -1 leaves the number of fraction
  // digits as it was.
  const QNNs64::Ufmt monthFirst(1, 0x3, -1);
  p << monthFirst << kTime;
  EXPECT_EQ(take(), "05/17/2024 08:03:09.250");
  const QNNs64::Ufmt sixDigits(0, 0xFFFFFFFF, 6);
  p << sixDigits << kTime;
  EXPECT_EQ(take(), "2024-05-17 08:03:09.250000");
  // Mask 0xF covers the bit set by monthFirst, so that bit is cleared and no date appears; 0
  // digits drop the fraction.
  const QNNs64::Ufmt timeOnly(0x8, 0xF, 0);
  p << monthFirst << timeOnly << kTime;  // the second manipulator updates the same record
  EXPECT_EQ(take(), "08:03:09");
}

TEST_F(TimePrint, StickyPrinterKeepsTheTimeFormat) {
  p << QNmSticky << QNmTimeSec << kTime << " " << kTime;
  EXPECT_EQ(take(), "2024-05-17 08:03:09 2024-05-17 08:03:09");
  p << QNmUnsticky << kTime;
  EXPECT_EQ(take(), "2024-05-17 08:03:09.250");
}

TEST_F(TimePrint, WidthAndFillApplyToTheWholeText) {
  // A negative width pads on the right: the duration has 11 characters, so three stars follow. The
  // "|" gets no padding, since the width is used up by one item.
  p.setWidth(-14);
  p.setFill('*');
  p << kDuration << "|";
  EXPECT_EQ(take(), "2:03:04.500***|");
  // The time has 23 characters, so two blanks go in front; the star fill set earlier no longer
  // applies.
  p.setWidth(25);
  p << kTime;
  EXPECT_EQ(take(), "  2024-05-17 08:03:09.250");
}

}  // namespace
