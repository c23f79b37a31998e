// The update operations of the display writer base (declared with it in the
// foundation library's drivers, which must not know the display).
#include "QNFTlib/drivers/GRChwgeneric.h"

#include "graphics/GRCdisplay.h"

namespace {

bool writeWhole(GRChwgeneric& writer, GRCdisplay& display, bool force) {
  if (!display.hasPixels()) return false;
  return writer.writeRect(display.pixels(), {0, 0, display.width(), display.height()},
                          {display.width(), display.height()}, force);
}

void finish(GRChwgeneric& writer, GRCdisplay& display, bool clearDirty) {
  // Commit follows the writes of the caller. The remembered display is what update compares with
  // and what refresh writes again.
  writer.commit();
  if (clearDirty) display.dirty().clear();
  writer.lastDisplay = &display;
}

}  // namespace

void GRChwgeneric::update(GRCdisplay& display, bool clearDirty) {
  // The dirty rectangles describe changes since an earlier write of the same display; after a
  // different one they would not cover all that differs, so the whole area is written instead.
  if (lastDisplay == &display && display.hasPixels()) {
    GRCdirtyList& list = display.dirty();
    list.rewind();
    GRCrect r;
    while (list.next(r)) {
      // A true result ends the walk, and the rectangles after it are not written.
      if (writeRect(display.pixels(), {r.x, r.y, r.w, r.h}, {display.width(), display.height()},
                    false)) {
        break;
      }
    }
  } else {
    writeWhole(*this, display, false);
  }
  finish(*this, display, clearDirty);
}

void GRChwgeneric::updateAll(GRCdisplay& display, bool clearDirty) {
  writeWhole(*this, display, false);
  finish(*this, display, clearDirty);
}

int GRChwgeneric::refresh(bool clearDirty) {
  if (lastDisplay == nullptr) return 0;
  // Passes force as true, unlike update and updateAll, and needs a display remembered by an
  // earlier call.
  writeWhole(*this, *lastDisplay, true);
  finish(*this, *lastDisplay, clearDirty);
  return 1;
}
