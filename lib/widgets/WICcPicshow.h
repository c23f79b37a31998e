// Shows one cell of a picture sheet, switched between cells by its owner (the status
// page's pictures). The sheet points into a picture the owner keeps alive.
#pragma once

#include <cstdint>

#include "widgets/QNTmultipic.h"
#include "widgets/WICctrlBase.h"

class WICcPicshow : public WICctrlBase {
 public:
  WICcPicshow() = default;
  ~WICcPicshow() override = default;

  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  // Cuts the picture into cells (exact ruler colours); on success shows cell 0, takes
  // the cell's size and answers true.
  bool loadPictures(const QNTpicCbase* picture);
  // Shows cell n when it differs from the current one and the sheet has it.
  void setPicture(int32_t n);

  int32_t currentCell() const { return current_; }
  const QNTmultipic& sheet() const { return sheet_; }

 private:
  QNTmultipic sheet_;
  int32_t current_ = -1;
};
