// A hand-made font for the text tests: 5 rows (descent 1), 5 pixels wide, codes 32 to
// 'C'. 'A', 'B' and 'C' have ink; every other glyph is blank.
#pragma once

#include <array>
#include <cstdint>

namespace grctest {

inline constexpr int kTinyLast = 'C';

inline std::array<uint8_t, 5 + (kTinyLast - 31) * 5> tinyFont() {
  std::array<uint8_t, 5 + (kTinyLast - 31) * 5> data{};
  data[0] = 5;  // height
  data[1] = 1;  // descent
  data[2] = 5;  // fixed width
  data[3] = 1;  // bytes per row
  data[4] = kTinyLast;
  const uint8_t glyphs[3][5] = {
      {0x70, 0x88, 0xF8, 0x88, 0x00},  // A: .###. / #...# / ##### / #...# / .....
      {0xF0, 0x88, 0xF0, 0x88, 0xF0},  // B: ####. / #...# / ####. / #...# / ####.
      {0x78, 0x80, 0x80, 0x80, 0x78},  // C: .#### / #.... / #.... / #.... / .####
  };
  for (int g = 0; g < 3; ++g) {
    for (int r = 0; r < 5; ++r) data[5 + ('A' - 32 + g) * 5 + r] = glyphs[g][r];
  }
  return data;
}

}  // namespace grctest
