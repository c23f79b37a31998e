/*
 * Builds the font table on the first call and returns the same static array from then on.
 */
#include "widgets/GRCuiFonts.h"

#include "graphics/GRCbuiltinFonts.h"
#include "graphics/GRCfontlib.h"

const GRCfontlibM::Entry* grcUiFontTable() {
  const GRCfontlibS& library = grcBuiltinFontLibrary();
  // GRCfontlibM stops counting at the first entry without data, so a lookup here that gave null
  // would hide the entries after it.
  static const GRCfontlibM::Entry table[] = {{"F9x5m", library.findByName("F9x5m")},
                                             {"F9x5p", library.findByName("F9x5p")},
                                             {"F8x4p", library.findByName("F8x4pHigh")},
                                             {"Tah08p", kGrcFontTah08p},
                                             {"Tah10p", kGrcFontTah10p},
                                             {nullptr, nullptr}};
  return table;
}
