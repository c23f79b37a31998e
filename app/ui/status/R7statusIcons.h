// The status window's icon sheet: a BMP file of three source icons side by side (cell 0
// a TL source, cell 1 an AES/EBU source, cell 2 the analog input) with the rulers the
// picture sheet reads, made by the build from status_icons.txt.
#pragma once

inline constexpr int kStatusIconSheetSize = 2142;
extern const unsigned char kStatusIconSheet[kStatusIconSheetSize];
