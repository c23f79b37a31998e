// The user interface's built-in font table for GRCfontlibM: "F9x5m", "F9x5p", "F8x4p"
// (the library's F9x5m, F9x5p and F8x4pHigh), "Tah08p" and "Tah10p", ending with an entry
// without data.
#pragma once

#include "widgets/GRCfontlibM.h"

const GRCfontlibM::Entry* grcUiFontTable();
