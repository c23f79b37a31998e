// A grid of text cells, one item per cell, in one font: the generic sibling of the
// phonebook grid. Each cell shows its item's text, cut with "..." to the cell, on a
// background that tells the grid's state, the committed item and the selected one.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"
#include "graphics/GRCfont.h"
#include "widgets/WICcGridBase.h"
#include "widgets/WICpalette.h"

class WICcGridText : public WICcGridSizedBase {
 public:
  struct Rec {
    int32_t value = 0;
    QNTastr text;
  };
  // Cell state bits.
  static constexpr int kCommitted = 1;
  static constexpr int kSelected = 2;

  WICcGridText() = default;
  ~WICcGridText() override = default;

  // The palette's frame, then the visible cells.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  // One cell: index below 0 counts from the end; state holds the cell state bits.
  void drawCell(GRCdisplay& display, int32_t index, const GRCrect& cell, int state);
  using WICcGridSizedBase::drawCell;

  // Removes every item; no lines.
  void clear();
  // Appends a copy (sharing the record's text) and takes the number of items as lines.
  void add(const Rec& record);

  // Above 0 the text starts that far into the cell, 0 at its left edge, below 0 centred.
  void setIndent(int32_t indent) { indent_ = indent; }
  void setFrameStyle(int32_t style) { frameStyle_ = style; }
  void setFont(const GRCfont& font) { font_.assign(&font); }
  WICpalette& palette() { return palette_; }
  const QNTvector<Rec>& items() const { return items_; }

 protected:
  void drawItem(GRCdisplay& display, int32_t index, const GRCrect& cell, int flags) override;

 private:
  GRCfont font_;
  QNTvector<Rec> items_;
  int32_t indent_ = 0;
  WICpalette palette_;
  int32_t frameStyle_ = 0;
};
