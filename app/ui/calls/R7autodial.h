// The phonebook dialling window (id 4): every buddy of the phonebook in a grid of two
// columns by four rows with its online state, online buddies first. The knob moves the
// cursor; a knob press, or the phonebook key while the window is in front, calls the
// buddy under the cursor and brings up the status window. The window keeps only a
// sorted display copy of the phonebook, which the system model holds.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"
#include "app/ui/framework/R7win.h"
#include "graphics/GRCfont.h"
#include "widgets/WICcGridBase.h"
#include "widgets/WICpalette.h"

class Buddy;
class WICcScollIndic2;

// The grid of the phonebook window: one record per buddy, each cell a status mark (none
// for unknown, a ring for offline, a ring with a dot for online) and the buddy's text.
class BuddyGrid : public WICcGridSizedBase {
 public:
  struct Rec {
    int16_t status = 0;    // 0 unknown, 1 offline, 2 online
    int16_t protocol = 0;  // BuddyProtocol
    int32_t buddyId = -1;  // the key back into the phonebook
    QNTastr text;
  };
  // The mark and the text start this far into a cell.
  static constexpr int32_t kTextIndent = 18;

  BuddyGrid() = default;
  ~BuddyGrid() override = default;

  // The frame, then the cells.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  void drawItem(GRCdisplay& display, int32_t item, const GRCrect& cell, int flags) override;

  // The text a buddy shows: the nickname, "sip: " or "rtp: " before it for SIP and RTP,
  // empty for any other protocol.
  static QNTastr cellText(const Buddy& buddy);
  // Online first, then offline, then unknown; alphabetical without case inside each.
  static bool sortsBefore(const Rec& a, int mode, const Rec& b);
  void sortRecords();
  // The text of the record under the cursor; empty when there is none.
  QNTastr cursorText() const;
  // Puts the cursor on the first record with that text; false when there is none.
  bool selectText(const QNTastrc& text);

  QNTvector<Rec> records;
  GRCfont font;
  WICpalette palette;
};

class R7autodial : public R7win, public WICintvalAgent {
 public:
  // The grid's help text and control id.
  static constexpr int32_t kGridId = 81;
  static constexpr int32_t kStatusWindow = 2;

  explicit R7autodial(R7sysifc* sysifc);

  void onKey(WICkeyMsg& message, bool toAgent) override;
  void onButton(WICcButtonBase* /*button*/, int /*event*/) override {}
  // The grid: a press (committed) dials the item; a cursor move is ignored.
  void valueChanged(WICctrlBase* control, int tag, int oldValue, int newValue,
                    int direction) override;

  // Refills the grid from the phonebook; the cursor follows its text.
  void rebuild();
  // Takes the new online states of the RVCP buddies.
  void refreshStatus();
  // Calls the buddy of record index and brings up the status window; nothing for an index
  // outside the records or a buddy no longer in the phonebook.
  void dial(int32_t index);

  BuddyGrid* grid = nullptr;
  WICcScollIndic2* indicator = nullptr;
  // While set, a status refresh leaves the cursor at its index.
  bool firstRefresh = true;
};
