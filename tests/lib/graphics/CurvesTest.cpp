// The round shapes: circles, ellipses and rounded rectangles drawn pixel for pixel as
// the panel shows them, the octant masks, and ellipses too thin to step.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Pictures.h"
#include "graphics/GRCcircleB.h"
#include "graphics/GRCcircleF.h"
#include "graphics/GRCellipseB.h"
#include "graphics/GRCellipseF.h"
#include "graphics/GRCfilter.h"
#include "graphics/GRCroundrectB.h"
#include "graphics/GRCroundrectF.h"

namespace {

using grctest::Cleared;
using grctest::R;
using grctest::showsPicture;

// One circle and its expected picture. The width also selects the class under test, and the octant
// mask is applied to outlines only.
struct CircleCase {
  int32_t diameter;
  int32_t width;  // -1: filled
  int32_t octants;
  const char* picture;
};

// Builds the name of a case for traces and pictures, such as circle-7-1-3 for diameter 7, width 1
// and mask 3.
std::string nameOf(const char* kind, int32_t a, int32_t b, int32_t c) {
  return std::string(kind) + "-" + std::to_string(a) + "-" + std::to_string(b) + "-" +
         std::to_string(c);
}

TEST(Curves, Circles) {
  // Widths that reach half the diameter, 6 with 3 and 4 with 2, give a blank picture rather than a
  // filled circle; 5 with 2 still leaves a hole of one pixel. The mask 0x03 keeps only the upper
  // right quarter.
  const CircleCase cases[] = {
      {1, -1, -1, "#"},
      {4, -1, -1, ".##. / #### / #### / .##."},
      {5, -1, -1, ".###. / ##### / ##### / ##### / .###."},
      {6, -1, -1, "..##.. / .####. / ###### / ###### / .####. / ..##.."},
      {7, -1, -1, "..###.. / .#####. / ####### / ####### / ####### / .#####. / ..###.."},
      {8, -1, -1,
       "...##... / .######. / .######. / ######## / ######## / .######. / .######. / "
       "...##..."},
      {4, 1, -1, ".##. / #..# / #..# / .##."},
      {5, 1, -1, ".###. / #...# / #...# / #...# / .###."},
      {6, 1, -1, "..##.. / .#..#. / #....# / #....# / .#..#. / ..##.."},
      {7, 1, -1, "..###.. / .#...#. / #.....# / #.....# / #.....# / .#...#. / ..###.."},
      {8, 1, -1,
       "...##... / .##..##. / .#....#. / #......# / #......# / .#....#. / .##..##. / "
       "...##..."},
      {7, 1, 0x03, "...##.. / .....#. / ......# / ......# / ....... / ....... / ......."},
      {8, 2, -1,
       "...##... / .######. / .##..##. / ##....## / ##....## / .##..##. / .######. / "
       "...##..."},
      {6, 3, -1, "...... / ...... / ...... / ...... / ...... / ......"},
      {4, 2, -1, ".... / .... / .... / ...."},
      {5, 2, -1, ".###. / ##### / ##.## / ##### / .###."},
      {7, 2, -1, "..###.. / .#####. / ##...## / ##...## / ##...## / .#####. / ..###.."},
  };
  for (const CircleCase& c : cases) {
    // The mask -1 stands for all octants; cutting it to its low byte puts 255 into the name.
    const std::string name = nameOf("circle", c.diameter, c.width, c.octants & 0xFF);
    SCOPED_TRACE(name);
    // The display is exactly as large as the circle, so the picture covers its whole square.
    Cleared cleared(c.diameter, c.diameter);
    if (c.width < 0) {
      GRCcircleF circle(GRCpoint(0, 0), c.diameter, 1);
      cleared.display.draw(circle);
    } else {
      GRCcircleB circle(GRCpoint(0, 0), c.diameter, 1, c.width);
      circle.octants = c.octants;
      cleared.display.draw(circle);
    }
    EXPECT_TRUE(showsPicture(cleared.display, name, c.picture));
    // The full square is recorded whatever was stored, also for the blank pictures and the single
    // quarter.
    EXPECT_EQ(R(0, 0, c.diameter, c.diameter), cleared.display.dirty().bounds());
  }
}

// The display's area (0, 0, d, d) as rows of 0 and 1.
std::vector<std::string> rowsOf(const GRCdisplay& display, int32_t d) {
  // Indexed as rows[y][x], with '#' for any nonzero pixel and '.' for zero.
  std::vector<std::string> rows(size_t(d), std::string(size_t(d), '.'));
  for (int32_t y = 0; y < d; ++y) {
    for (int32_t x = 0; x < d; ++x) {
      if (display.getPixel(GRCpoint(x, y)) != 0) rows[y][x] = '#';
    }
  }
  return rows;
}

// Checks properties instead of pictures, so it covers sizes for which no picture is written down.
// Blank outlines, where the width is too large, pass as well.
TEST(Curves, CircleOutlinesAreSymmetricAndTheirQuartersAddUp) {
  for (int32_t d = 3; d <= 16; ++d) {
    for (int32_t width = 1; width <= 3; ++width) {
      SCOPED_TRACE(testing::Message() << "d " << d << " width " << width);
      Cleared whole(d, d);
      GRCcircleB circle(GRCpoint(0, 0), d, 1, width);
      whole.display.draw(circle);
      const std::vector<std::string> rows = rowsOf(whole.display, d);
      for (int32_t y = 0; y < d; ++y) {
        for (int32_t x = 0; x < d; ++x) {
          // Mirroring across the vertical middle, the horizontal middle and the diagonal together
          // implies that all eight octants match.
          EXPECT_EQ(rows[y][x], rows[y][d - 1 - x]) << x << "," << y;
          EXPECT_EQ(rows[y][x], rows[d - 1 - y][x]) << x << "," << y;
          EXPECT_EQ(rows[y][x], rows[x][y]) << x << "," << y;
        }
      }
      // The four quarters drawn one by one give the whole outline, each in its own
      // quarter of the square.
      Cleared quarters(d, d);
      // Each mask sets two neighbouring bits, and the four together make 0xFF, so no octant is
      // left out or drawn twice.
      const struct {
        int32_t mask;
        bool right, bottom;
      } parts[] = {
          {0xC0, false, false}, {0x03, true, false}, {0x0C, true, true}, {0x30, false, true}};
      for (const auto& part : parts) {
        // A display of its own shows where this quarter alone draws, while the shared one collects
        // the union.
        Cleared alone(d, d);
        GRCcircleB quarter(GRCpoint(0, 0), d, 1, width);
        quarter.octants = part.mask;
        alone.display.draw(quarter);
        quarters.display.draw(quarter);
        const std::vector<std::string> mine = rowsOf(alone.display, d);
        for (int32_t y = 0; y < d; ++y) {
          for (int32_t x = 0; x < d; ++x) {
            if (mine[y][x] != '#') continue;
            // Even circles start their octants one pixel across the middle.
            const int32_t c = d >> 1;
            // The bounds are loose by a pixel around the middle. For diameter 8, c is 4: a right
            // quarter may begin at column 3 and a left one may reach column 4.
            EXPECT_TRUE(part.right ? x >= c - 1 : x <= c) << part.mask << ": " << x;
            EXPECT_TRUE(part.bottom ? y >= c - 1 : y <= c) << part.mask << ": " << y;
          }
        }
      }
      // Comparing the union with the whole outline catches gaps between the quarters as well as
      // stray pixels.
      EXPECT_EQ(rows, rowsOf(quarters.display, d));
    }
  }
}

// Includes the sizes with a side of one pixel: filled they become a straight line, while an
// outline of width 1 finds no room for both its edges and stays blank. Width 3 in a height of 5 is
// blank for the same reason.
TEST(Curves, Ellipses) {
  const struct {
    int32_t w, h, width;  // width -1: filled
    const char* picture;
  } cases[] = {
      {9, 5, -1, "..#####.. / .#######. / ######### / .#######. / ..#####.."},
      {4, 8, -1, ".... / .##. / #### / #### / #### / #### / .##. / ...."},
      {11, 7, 1,
       "...#####... / .##.....##. / #.........# / #.........# / #.........# / .##.....##. / "
       "...#####..."},
      {9, 5, 3, "......... / ......... / ......... / ......... / ........."},
      {1, 4, -1, "# / # / # / #"},
      {5, 1, -1, "#####"},
      {1, 1, -1, "#"},
      {1, 4, 1, ". / . / . / ."},
      {6, 1, 1, "......"},
  };
  for (const auto& c : cases) {
    const std::string name = nameOf("ellipse", c.w, c.h, c.width);
    SCOPED_TRACE(name);
    Cleared cleared(c.w, c.h);
    if (c.width < 0) {
      GRCellipseF ellipse(GRCpoint(0, 0), GRCpoint(c.w, c.h), 1);
      cleared.display.draw(ellipse);
    } else {
      GRCellipseB ellipse(GRCpoint(0, 0), GRCpoint(c.w, c.h), 1, c.width);
      cleared.display.draw(ellipse);
    }
    EXPECT_TRUE(showsPicture(cleared.display, name, c.picture));
    // The whole box is recorded even where the picture is blank or, as for the filled 4 x 8, its
    // first and last rows are.
    EXPECT_EQ(R(0, 0, c.w, c.h), cleared.display.dirty().bounds());
  }
}

// Sizes of zero or less differ from outlines that are merely too thick: those store no pixels but
// still record their box, these do not record one either.
TEST(Curves, EmptyShapesDrawAndRecordNothing) {
  Cleared c;
  GRCcircleF circle(GRCpoint(1, 1), 0, 1);
  GRCcircleB ring(GRCpoint(1, 1), 0, 1, 2);
  GRCcircleB thin(GRCpoint(1, 1), -3, 1, 1);
  GRCellipseF ellipse(GRCpoint(1, 1), GRCpoint(0, 4), 1);
  GRCellipseB outline(GRCpoint(1, 1), GRCpoint(4, 0), 1, 1);
  c.display.draw(circle);
  c.display.draw(ring);
  c.display.draw(thin);
  c.display.draw(ellipse);
  c.display.draw(outline);
  EXPECT_TRUE(c.display.dirty().isEmpty());
}

// The corner value is a percentage of squareness: 100 gives right angles, and 0 rounds the ends as
// far as the shorter side allows. CornerDiameter below tests the conversion to pixels.
TEST(Curves, RoundedRectangles) {
  const struct {
    const char* name;
    int32_t w, h, corner, width;  // width -1: filled
    const char* picture;
  } cases[] = {
      {"roundf-square", 10, 5, 100, -1,
       "########## / ########## / ########## / ########## / ##########"},
      {"roundf-capsule", 10, 5, 0, -1,
       ".########. / ########## / ########## / ########## / .########."},
      {"roundb-capsule", 10, 5, 0, 1,
       ".########. / #........# / #........# / #........# / .########."},
      {"roundb-d3", 10, 6, 50, 1,
       ".######### / #........# / #........# / #........# / #........# / ##########"},
      {"roundb-square", 6, 4, 100, 1, "###### / #....# / #....# / ######"},
      {"roundb-thick-small", 8, 4, 50, 2, ".####### / ######## / ######## / ########"},
      {"roundb-thick-lines", 10, 8, 50, 2,
       "..#######. / ..#######. / ##......## / ##......## / ##......## / ##......## / "
       "########## / ..#######."},
      {"roundf-wide-capsule", 12, 4, 0, -1,
       ".##########. / ############ / ############ / .##########."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cleared cleared(c.w, c.h);
    // As with the circles, a negative width selects the filled class, whose constructor takes no
    // width.
    if (c.width < 0) {
      GRCroundrectF rect(GRCpoint(0, 0), GRCpoint(c.w, c.h), 1, c.corner);
      cleared.display.draw(rect);
    } else {
      GRCroundrectB rect(GRCpoint(0, 0), GRCpoint(c.w, c.h), 1, c.corner, c.width);
      cleared.display.draw(rect);
    }
    EXPECT_TRUE(showsPicture(cleared.display, c.name, c.picture));
    EXPECT_EQ(R(0, 0, c.w, c.h), cleared.display.dirty().bounds());
  }
}

TEST(Curves, CornerDiameter) {
  // The expected diameters equal the shorter side less p percent of it, with that part cut to a
  // whole number: 7 x 33 / 100 is 2, leaving 5, and 7 x 10 / 100 is 0, leaving 7. Rounding the
  // final result down would give 4 and 6. Beyond the range, 150 acts like 100 and -5 like 0.
  const struct {
    int32_t w, h, p, d;
  } cases[] = {{10, 5, 100, 0}, {10, 5, 0, 5},  {10, 6, 50, 3}, {10, 6, 150, 0},
               {10, 6, -5, 6},  {7, 20, 33, 5}, {20, 7, 10, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " p " << c.p);
    EXPECT_EQ(c.d, grcCornerDiameter(c.w, c.h, c.p));
  }
}

// Stores 1 + the coordinates it is handed, to see them in the picture.
class CoordinateFilter : public GRCfilter {
 public:
  // Ignores the incoming colour and logs each call, including repeated visits to one pixel, in the
  // order they happen.
  void filterPixel(uint32_t, uint32_t* destination, int32_t x, int32_t y) override {
    seen.emplace_back(x, y);
    *destination = 1;
  }
  std::vector<std::pair<int32_t, int32_t>> seen;
};

TEST(Curves, FiltersGetDisplayOrCornerCoordinates) {
  Cleared c(20, 20);
  CoordinateFilter filter;
  GRCcircleF circle(GRCpoint(5, 6), 1, 1);
  circle.filter = &filter;
  c.display.draw(circle);
  // A circle of diameter 1 hands its single pixel to the filter four times. A filter that builds
  // on the destination value would therefore take effect four times there.
  EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{5, 6}, {5, 6}, {5, 6}, {5, 6}}),
            filter.seen);
  // The filled rounded rectangle hands its filter coordinates from its own corner.
  filter.seen.clear();
  GRCroundrectF rect(GRCpoint(7, 3), GRCpoint(6, 4), 1, 0);
  rect.filter = &filter;
  c.display.draw(rect);
  // Without this check the loop below would pass even if the filter were never called.
  ASSERT_FALSE(filter.seen.empty());
  for (const auto& [x, y] : filter.seen) {
    // The rectangle stands at (7, 3) with size 6 x 4. Display coordinates would start at x = 7 and
    // fail the limit of 6.
    EXPECT_TRUE(x >= 0 && x < 6 && y >= 0 && y < 4) << x << "," << y;
  }
  // The thin outline does not use its filter.
  filter.seen.clear();
  GRCcircleB thin(GRCpoint(0, 0), 5, 1, 1);
  thin.filter = &filter;
  c.display.draw(thin);
  EXPECT_TRUE(filter.seen.empty());
}

}  // namespace
