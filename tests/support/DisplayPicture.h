// Pictures of displays for the graphics tests: a display written as a grey PNG for review
// (level x 17 from the low 4 bits of each pixel), and a comparer of a display's area with
// a text picture as drawn in a design note: rows separated by '/', '#' for the ink value,
// '.' for 0, a hex digit for that value; blanks are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GRCdisplay.h"

namespace qntest {

// Writes the display as <build>/test-pictures/<name>.png and returns that path ("" when
// it could not be written).
std::string writeDisplayPng(const GRCdisplay& display, const std::string& name);
// Writes the display as a grey PNG at path; false when it could not be written.
bool writeDisplayPngFile(const GRCdisplay& display, const std::string& path);

// The rows of a text picture ("..##.. / .#..#.").
std::vector<std::string> pictureRows(const std::string& picture);

// The area (x, y, the picture's size) of display as text, in the picture's marks.
std::string displayText(const GRCdisplay& display, int x, int y, int w, int h, uint32_t ink);

// Success when the display holds the picture with its top-left corner at (x, y); the
// failure message shows both pictures.
::testing::AssertionResult displayShows(const GRCdisplay& display, int x, int y,
                                        const std::string& picture, uint32_t ink = 15);

// Writes the display as a PNG (writeDisplayPng) and has pngcheck read it.
::testing::AssertionResult keptAsPng(const GRCdisplay& display, const std::string& name);

}  // namespace qntest
