// The straight-edged shapes: pixel, filled and bordered boxes, lines and polygons, drawn
// pixel for pixel as the panel shows them, with the rectangles they record.
#include <gtest/gtest.h>

#include "Pictures.h"
#include "graphics/GRCboxB.h"
#include "graphics/GRCboxF.h"
#include "graphics/GRCdrawSquare.h"
#include "graphics/GRCline.h"
#include "graphics/GRCpixel.h"
#include "graphics/GRCpoly.h"

namespace {

using grctest::Cleared;
using grctest::R;
using grctest::showsPicture;

// A pixel covers its own coordinate, so the recorded size is 1 x 1, not 0 x 0.
TEST(Shapes, PixelIsRecordedAsOnePixel) {
  Cleared c;
  GRCpixel pixel(GRCpoint(3, 4), 2);
  c.display.draw(pixel);
  EXPECT_EQ(2u, c.display.getPixel(GRCpoint(3, 4)));
  EXPECT_EQ(R(3, 4, 1, 1), c.display.dirty().bounds());
}

// Each box is built at (0, 0) and placed by drawAt at the point in at. The recorded rectangle is
// the one expected after a negative size is turned round and the part outside the 16 x 8 display
// is cut off.
struct BoxCase {
  const char* name;
  GRCpoint at, size;
  int32_t border;  // 0: a filled box
  GRCrect recorded;
  const char* picture;  // the display's area from (0, 0)
};

TEST(Shapes, Boxes) {
  // A negative width extends left of the point, which itself stays outside: from x 5 with width -4
  // the box covers columns 1 to 4. The cut box starts at 14 with width 5, so columns 14 and 15
  // remain of 16. A border of 2 in a box 2 wide fills it, while a border of 3 in a 3 x 3 box
  // leaves the display blank and still records the box.
  const BoxCase cases[] = {
      {"boxb-8x5-border2",
       {5, 2},
       {8, 5},
       2,
       R(5, 2, 8, 5),
       "............. / ............. / .....######## / .....######## / .....##....## / "
       ".....######## / .....######## / ............."},
      {"boxb-3x3-border3",
       {5, 2},
       {3, 3},
       3,
       R(5, 2, 3, 3),
       "........ / ........ / ........ / ........ / ........"},
      {"boxb-2x6-border2",
       {5, 2},
       {2, 6},
       2,
       R(5, 2, 2, 6),
       "....... / ....... / .....## / .....## / .....## / .....## / .....## / .....##"},
      {"boxb-minus4",
       {5, 2},
       {-4, 3},
       1,
       R(1, 2, 4, 3),
       "...... / ...... / .####. / .#..#. / .####. / ......"},
      {"boxf-minus3",
       {10, 0},
       {-3, 2},
       0,
       R(7, 0, 3, 2),
       ".......###.. / .......###.. / ............"},
      {"boxf-cut",
       {14, 1},
       {5, 2},
       0,
       R(14, 1, 2, 2),
       "................ / ..............## / ..............## / ................"},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new display for each case, because a shared one would carry pixels and dirty rectangles
    // over from the case before.
    Cleared cleared(16, 8);
    if (c.border > 0) {
      GRCboxB box(GRCpoint(0, 0), c.size, 1, c.border);
      cleared.display.drawAt(box, c.at);
    } else {
      GRCboxF box(GRCpoint(0, 0), c.size, 1);
      cleared.display.drawAt(box, c.at);
    }
    EXPECT_TRUE(showsPicture(cleared.display, c.name, c.picture));
    EXPECT_EQ(c.recorded, cleared.display.dirty().bounds());
  }
}

// Two ways to an invisible box: no colour with a border of 1, and a colour with a border of 0.
// Both go to the same display, so the one check of the dirty list at the end covers both. This
// differs from a border too thick for its box, which draws nothing but is recorded.
TEST(Shapes, BoxBInNoColourDrawsAndRecordsNothing) {
  Cleared c;
  GRCboxB box(GRCpoint(1, 1), GRCpoint(4, 4), kGrcNoColour, 1);
  c.display.draw(box);
  GRCboxB thin(GRCpoint(1, 1), GRCpoint(4, 4), 1, 0);
  c.display.draw(thin);
  EXPECT_TRUE(c.display.dirty().isEmpty());
  EXPECT_EQ(0u, c.display.getPixel(GRCpoint(1, 1)));
}

// The box lies evenly about (8, 4): x = 8 - 4 / 2 = 6 and y = 4 - 2 / 2 = 3. That point is also
// the middle of the 16 x 8 display.
TEST(Shapes, BoxesAreCentredOnNegativeCoordinates) {
  Cleared c(16, 8);
  GRCboxF box(GRCpoint(-8, -4), GRCpoint(4, 2), 1);
  c.display.draw(box);
  EXPECT_EQ(R(6, 3, 4, 2), c.display.dirty().bounds());
}

// Counts the window it is handed.
class Square : public GRCdrawSquare {
 public:
  using GRCdrawSquare::GRCdrawSquare;
  // first points at the top left pixel of the window and stride counts pixels from one row to the
  // next. Both loops must stay within size, which is what remains after cutting; using the size
  // given to the constructor would write past the right edge into the next row.
  void paint(uint32_t* first, int32_t stride, const GRCpoint& size) override {
    for (int32_t j = 0; j < size.y; ++j) {
      for (int32_t i = 0; i < size.x; ++i) first[j * stride + i] = 1;
    }
    painted = size;
  }
  // Keeps the last size handed to paint, so that the test can tell a cut window from a full one.
  GRCpoint painted;
};

// The point given to drawAt takes the place of the square's own position: adding (-3, 1) to (6, 2)
// would put it at (3, 3). From x 6 a width of 4 reaches column 9, so an 8-wide display leaves 2
// columns; both rows fit.
TEST(Shapes, DrawSquarePaintsTheCutWindow) {
  Cleared c(8, 4);
  Square square(GRCpoint(-3, 1), GRCpoint(4, 2));
  EXPECT_EQ(GRCpoint(-3, 1), square.position());
  c.display.drawAt(square, GRCpoint(6, 2));
  EXPECT_EQ(GRCpoint(2, 2), square.painted);
  EXPECT_TRUE(showsPicture(c.display, "square", "........ / ........ / ......## / ......##"));
  EXPECT_EQ(R(6, 2, 2, 2), c.display.dirty().bounds());
  // Emptied so that the next check sees just what the second square records. That square starts at
  // x 8, the first column outside, and has no pixel left after cutting.
  c.display.dirty().clear();
  Square outside(GRCpoint(0, 0), GRCpoint(2, 2));
  c.display.drawAt(outside, GRCpoint(8, 0));
  EXPECT_TRUE(c.display.dirty().isEmpty());
}

// One pixel per column, with y = x / 3 rounded to the nearest row: x 0 and 1 give row 0, x 2 to 4
// give row 1. The runs are therefore 2, 3, 3, 3, 3 and 2 pixels long.
const char* const kLine =
    "##.............. / ..###........... / .....###........ / ........###..... / "
    "...........###.. / ..............##";

TEST(Shapes, LineFromCornerToCorner) {
  Cleared c(16, 6);
  // After the two ends come colour, thickness and stop colour; kGrcNoColour in the last place lets
  // the line run to its end.
  GRCline line(GRCpoint(0, 0), GRCpoint(15, 5), 1, 1, kGrcNoColour);
  c.display.draw(line);
  EXPECT_TRUE(showsPicture(c.display, "line-0-0-15-5", kLine));
  EXPECT_EQ(R(0, 0, 16, 6), c.display.dirty().bounds());
  // Drawn backwards it covers the same pixels.
  Cleared back(16, 6);
  GRCline reverse(GRCpoint(15, 5), GRCpoint(0, 0), 1, 1, kGrcNoColour);
  back.display.draw(reverse);
  EXPECT_EQ(R(0, 0, 16, 6), back.display.dirty().bounds());
}

TEST(Shapes, LineEndsBeforeItsStopColour) {
  Cleared c(16, 6);
  // Row 2, column 6 lies on the line's path. The line stops after (5, 2) and the 9 stays as it
  // was.
  c.display.pixels()[2 * 16 + 6] = 9;
  GRCline line(GRCpoint(0, 0), GRCpoint(15, 5), 1, 1, 9);
  c.display.draw(line);
  EXPECT_TRUE(showsPicture(c.display, "line-stop",
                           "##.............. / ..###........... / .....#9......... / "
                           "................ / ................ / ................"));
  // The rectangle is that of the whole line from end to end, not of the part drawn before the
  // stop.
  EXPECT_EQ(R(0, 0, 16, 6), c.display.dirty().bounds());
  // A start on the stop colour draws nothing but records the line.
  Cleared d(16, 6);
  d.display.pixels()[0] = 9;
  d.display.draw(line);
  EXPECT_EQ(0u, d.display.getPixel(GRCpoint(1, 0)));
  EXPECT_EQ(R(0, 0, 16, 6), d.display.dirty().bounds());
}

// The ends are moved to the nearest display pixel before drawing, which changes the slope. (-5, 2)
// becomes (0, 2) and (30, 7) becomes (19, 7). The unmoved line would cross x 0 at 2 + 5 * 5 / 35,
// about row 3, and x 19 at about row 5.
TEST(Shapes, LineEndsAreClampedIntoTheDisplay) {
  Cleared c(20, 8);
  GRCline line(GRCpoint(-5, 2), GRCpoint(30, 7), 1, 1, kGrcNoColour);
  c.display.draw(line);
  EXPECT_EQ(1u, c.display.getPixel(GRCpoint(0, 2)));
  EXPECT_EQ(1u, c.display.getPixel(GRCpoint(19, 7)));
  EXPECT_EQ(R(0, 2, 20, 6), c.display.dirty().bounds());
  Cleared d(20, 8);
  // With the ends given right to left the rectangle still starts at the smaller coordinates and
  // counts both ends: columns 0 to 10 are 11 wide, rows 0 to 3 are 4 high.
  GRCline back(GRCpoint(10, 3), GRCpoint(0, 0), 1, 1, kGrcNoColour);
  d.display.draw(back);
  EXPECT_EQ(R(0, 0, 11, 4), d.display.dirty().bounds());
}

TEST(Shapes, ThickLines) {
  // A mostly horizontal line is thickened downwards and a mostly vertical one to the right, with
  // from and to on the top or left side. The flat one spans rows 1 to 2 plus 2 more, so it records
  // 4 rows. A single point counts as horizontal and becomes 1 x 2. Thickness 0 draws and records
  // nothing.
  const struct {
    const char* name;
    GRCpoint from, to;
    int32_t thickness;
    GRCrect recorded;
    const char* picture;
  } cases[] = {
      {"thick-flat",
       {1, 1},
       {6, 2},
       3,
       R(1, 1, 6, 4),
       "........ / .###.... / .######. / .######. / ....###. / ........"},
      {"thick-steep", {1, 0}, {2, 4}, 2, R(1, 0, 3, 5), ".##. / .##. / ..## / ..## / ..## / ...."},
      {"thick-point", {3, 3}, {3, 3}, 2, R(3, 3, 1, 2), ".... / .... / .... / ...# / ...# / ...."},
      {"thin-zero", {1, 1}, {5, 1}, 0, R(0, 0, 0, 0), "...... / ...... / ......"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cleared cleared(8, 6);
    GRCline line(c.from, c.to, 1, c.thickness, kGrcNoColour);
    cleared.display.draw(line);
    EXPECT_TRUE(showsPicture(cleared.display, c.name, c.picture));
    EXPECT_EQ(c.recorded, cleared.display.dirty().bounds());
  }
}

// The last argument chooses between closed (0) and open (1). From the same three points the closed
// form adds the diagonal from (7, 7) back to (1, 1), and the open one leaves it out.
TEST(Shapes, PolygonsClosedAndOpen) {
  const int32_t xs[] = {0, 6, 6};
  const int32_t ys[] = {0, 0, 6};
  Cleared closed(8, 8);
  GRCpoly triangle(3, xs, ys, 1, false, 0);
  closed.display.drawAt(triangle, GRCpoint(1, 1));
  EXPECT_TRUE(showsPicture(closed.display, "poly-closed",
                           "........ / .####### / ..#....# / ...#...# / ....#..# / .....#.# / "
                           "......## / .......#"));
  EXPECT_EQ(R(1, 1, 7, 7), closed.display.dirty().bounds());
  Cleared open(8, 8);
  GRCpoly path(3, xs, ys, 1, false, 1);
  open.display.drawAt(path, GRCpoint(1, 1));
  EXPECT_TRUE(showsPicture(open.display, "poly-open",
                           "........ / .####### / .......# / .......# / .......# / .......# / "
                           ".......# / .......#"));
}

// With the relative flag each point is an offset from the one before, and the first from the
// drawing point: (12, 12), then 3 right to (15, 12), then 3 down to (15, 15). Counting both ends
// gives 4 x 4.
TEST(Shapes, PolygonWithRelativePoints) {
  const int32_t xs[] = {2, 3, 0};
  const int32_t ys[] = {2, 0, 3};
  Cleared c(20, 20);
  GRCpoly path(3, xs, ys, 1, true, 1);
  c.display.drawAt(path, GRCpoint(10, 10));
  EXPECT_EQ(R(12, 12, 4, 4), c.display.dirty().bounds());
  EXPECT_TRUE(showsPicture(c.display, "poly-relative", "#### / ...# / ...# / ...#", 12, 12));
  // Without both arrays or with no points nothing is drawn.
  GRCpoly none(3, xs, nullptr, 1, false, 1);
  // A missing array sets the count to 0, so drawing has no point to read through the null pointer.
  EXPECT_EQ(0, none.pointCount);
  GRCpoly empty(0, xs, ys, 1, false, 1);
  Cleared d;
  d.display.draw(empty);
  d.display.draw(none);
  EXPECT_TRUE(d.display.dirty().isEmpty());
}

}  // namespace
