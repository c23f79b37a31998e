// A list whose every line is a picture: a sheet of three columns (idle, focused and
// editing look) with one row per line, read from a BMP file. The list owns the picture
// the sheet points into.
#pragma once

#include <cstdint>

#include "QNFTlib/picture/QNTpicture.h"
#include "widgets/QNTmultipic.h"
#include "widgets/WICcMultilineBase.h"

class WICcMultiPict : public WICcMultilineBase {
 public:
  static constexpr int32_t kLooks = 3;

  WICcMultiPict() = default;
  ~WICcMultiPict() override = default;

  // The selected line's cell in the column of the list's state; nothing without lines.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  // Reads the sheet (BMP files only): 0 with one line per row, the picture's or the
  // sheet's error code, or -1 when the sheet does not have exactly three columns (the
  // list then has no lines).
  int loadPictures(const char* fileName);

  const QNTmultipic& sheet() const { return sheet_; }
  const QNTpicture& picture() const { return picture_; }

 private:
  QNTmultipic sheet_;
  QNTpicture picture_;
};
