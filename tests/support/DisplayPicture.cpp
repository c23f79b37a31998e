/*
 * Turns a display's pixels into two forms a test can check: a grey PNG encoded in memory and then
 * written to disk, and text with one mark per pixel. displayShows splits the drawn picture with
 * pictureRows, takes the area's size from it and compares it with displayText of that area. Both
 * sides go through markOf, so two spellings of one value still match.
 */
#include "support/DisplayPicture.h"

#include <fstream>
#include <sys/stat.h>

#include "QNFTlib/picture/QNTpicDstMem.h"
#include "QNFTlib/picture/QNTpicEncPNG.h"
#include "QNFTlib/picture/QNTpicture.h"
#include "support/UnitRoot.h"

namespace qntest {

std::string writeDisplayPng(const GRCdisplay& display, const std::string& name) {
  if (!display.hasPixels()) return {};
  const std::string folder = std::string(QN_BINARY_DIR) + "/test-pictures";
  ::mkdir(folder.c_str(), 0755);
  const std::string path = folder + "/" + name + ".png";
  return writeDisplayPngFile(display, path) ? path : std::string();
}

bool writeDisplayPngFile(const GRCdisplay& display, const std::string& path) {
  if (!display.hasPixels()) return false;
  QNTpicture picture;
  uint32_t* grey = picture.create(display.width(), display.height());
  if (grey == nullptr) return false;
  const int count = display.width() * display.height();
  for (int i = 0; i < count; ++i) {
    // Multiplying by 17 spreads 0..15 evenly over 0..255: level 8 becomes 136 (0x88), giving the
    // pixel 0x888888, and 15 becomes 255, white.
    const uint32_t level = (display.pixels()[i] & 0xF) * 17;
    grey[i] = level << 16 | level << 8 | level;
  }
  // Encoded in memory: the file writer would put the file under the unit root.
  QNTpicEncPNG encoder(6);
  encoder.setPicture(picture.pixels(), picture.width(), picture.height(), picture.stride());
  QNTpicDstMem bytes;
  if (encoder.encode(bytes) != 0) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), bytes.length());
  // Closing first flushes the buffered bytes, so a failed open, write or flush shows in the stream
  // state returned below.
  file.close();
  return static_cast<bool>(file);
}

std::vector<std::string> pictureRows(const std::string& picture) {
  std::vector<std::string> rows(1);
  for (const char c : picture) {
    if (c == '/') {
      rows.emplace_back();
    } else if (c != ' ' && c != '\n') {
      rows.back() += c;
    }
  }
  return rows;
}

namespace {

// The order of the tests matters: with ink 15 the value 15 gives '#', not 'f'. Values from 16 up
// give '?', as pixels arrive here without the 4-bit mask used for the PNG.
char markOf(uint32_t value, uint32_t ink) {
  if (value == 0) return '.';
  if (value == ink) return '#';
  if (value < 16) return "0123456789abcdef"[value];
  return '?';
}

// The mark displayText shows for a picture's mark.
char canonicalMark(char c, uint32_t ink) {
  // With ink 15 a drawn 'f' becomes '#' and '0' becomes '.'; a character that is no lower-case hex
  // digit stays as drawn.
  const size_t digit = std::string("0123456789abcdef").find(c);
  return digit == std::string::npos ? c : markOf(static_cast<uint32_t>(digit), ink);
}

}  // namespace

std::string displayText(const GRCdisplay& display, int x, int y, int w, int h, uint32_t ink) {
  std::string text;
  for (int row = y; row < y + h; ++row) {
    if (row > y) text += " / ";
    for (int column = x; column < x + w; ++column) {
      // A position outside the display gives '-' and reads no pixel, so a picture may hang over
      // the edge if it is drawn with '-' there.
      text += display.inside(column, row)
                  ? markOf(display.pixels()[row * display.width() + column], ink)
                  : '-';
    }
  }
  return text;
}

::testing::AssertionResult displayShows(const GRCdisplay& display, int x, int y,
                                        const std::string& picture, uint32_t ink) {
  const std::vector<std::string> rows = pictureRows(picture);
  // The first row sets the width of the whole area, so a row of another length, blanks aside,
  // makes the comparison fail.
  const int w = static_cast<int>(rows.front().size());
  const int h = static_cast<int>(rows.size());
  std::string expected;
  for (const std::string& row : rows) {
    if (!expected.empty()) expected += " / ";
    for (const char c : row) expected += canonicalMark(c, ink);
  }
  const std::string actual = displayText(display, x, y, w, h, ink);
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "at (" << x << ", " << y << ")\n  expected " << expected << "\n  actual   " << actual;
}

::testing::AssertionResult keptAsPng(const GRCdisplay& display, const std::string& name) {
  const std::string path = writeDisplayPng(display, name);
  if (path.empty()) return ::testing::AssertionFailure() << "could not write " << name << ".png";
  int status = -1;
  const std::string report = commandOutput({"pngcheck", "-q", path}, &status, {}, true);
  if (status != 0) return ::testing::AssertionFailure() << "pngcheck " << path << ": " << report;
  return ::testing::AssertionSuccess();
}

}  // namespace qntest
