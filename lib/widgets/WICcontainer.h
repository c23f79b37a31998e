// The inner node of a control tree: children in stacking order (index 0 at the bottom),
// what of them is on the screen and where, key routing to the focused child, focus
// stepping, and the incremental repaint that draws only what changed in one pass of the
// user interface's loop. WICwinSimple adds a plain background and a frame that shows the
// focus; WICdesktopSimple is the root bound to a display.
#pragma once

#include <cstdint>
#include <vector>

#include "widgets/WICctrlBase.h"

class WICcontainer : public WICctrlBase {
 public:
  // One record per child.
  struct CI {
    WICctrlBase* control = nullptr;
    GRCrect rect;  // where the child was last recorded, in the container's coordinates
    bool fresh = false;
    bool changed = false;
    bool moved = false;
    bool visible = false;
    bool drawn = false;
    bool owned = false;
    bool hidden = false;
  };

  WICcontainer() = default;
  // Detaches every child, deletes the owned ones, then tells the parent code 1.
  ~WICcontainer() override;

  // 1 handled, 0 when the sender is not a child.
  int notify(int code, WICctrlBase* sender) override;
  WICctrlBase* findById(int32_t id, WICctrlBase* asker) override;
  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  void redraw(GRCdisplay& display, const GRCpoint& origin) override;
  void drawClipped(GRCdisplay& display, const GRCpoint& origin) override;
  void onKey(WICkeyMsg& message, bool toAgent) override;
  // A container always accepts the focus (it does not pass it on).
  bool setFocus(bool on) override;
  // Paints the background under clip (container coordinates).
  virtual void drawBackground(GRCdisplay& display, const GRCpoint& origin, const GRCrect& clip) = 0;

  // Ignored for null and for a control that has a parent. Notifies nothing.
  void add(WICctrlBase* control, bool owned, bool onTop);
  void removeAll(bool deleteAll);
  // 0 moved, 1 end reached without wrap, 2 nobody else takes it, 3 empty.
  int stepFocus(bool forward, bool wrap);
  bool tryMoveFocus(bool forward, bool wrap) { return stepFocus(forward, wrap) == 0; }
  bool focusEnd(bool first);
  void dropFocus();
  WICctrlBase* focusedChild() const;
  WICctrlBase* topVisible() const;
  void markHidden();

  int32_t focusIndex() const { return focus_; }
  int32_t childCount() const { return static_cast<int32_t>(children_.size()); }
  const CI& child(int32_t index) const { return *children_[static_cast<size_t>(index)]; }
  const GRCrect& invalidArea() const { return invalid_; }

  // Told of each child painted, at its origin, before (entering) and after its paint, while
  // set: the tests' census of a panel's texts.
  using PaintObserver = void (*)(WICctrlBase& child, const GRCpoint& origin, bool entering);
  static PaintObserver paintObserver;

  // > 0 wraps, 0 stops at the ends leaving the key unhandled, < 0 stops but handles it.
  int32_t focusWrapMode = 1;

 private:
  int32_t indexOf(const WICctrlBase* control) const;
  // Calls a child's draw entry (draw, redraw or drawClipped) and records it as drawn.
  void paintChild(CI& ci, GRCdisplay& display, const GRCpoint& origin,
                  void (WICctrlBase::*entry)(GRCdisplay&, const GRCpoint&));
  bool takeFocusAt(int32_t index);

  std::vector<CI*> children_;
  GRCrect invalid_;
  int32_t focus_ = -1;
};

class WICwinSimple : public WICcontainer {
 public:
  explicit WICwinSimple(uint32_t background);
  // A negative frame width counts as 0.
  WICwinSimple(uint32_t background, uint32_t focusedFrame, uint32_t frame, int32_t frameWidth);

  // Always true; a change repaints the frame (when there is one).
  bool setFocus(bool on) override;
  // The container's repaint, then the frame when the focus changed it and nothing
  // repainted it yet.
  void redraw(GRCdisplay& display, const GRCpoint& origin) override;
  void drawBackground(GRCdisplay& display, const GRCpoint& origin, const GRCrect& clip) override;

  bool focused() const { return focused_; }

  uint32_t backgroundColour;
  uint32_t focusedFrameColour = 0;
  uint32_t frameColour = 0;
  int32_t frameWidth = 0;

 private:
  void drawFrame(GRCdisplay& display, const GRCpoint& origin);

  bool focused_ = false;
  bool frameStale_ = false;
};

class WICdesktopSimple : public WICwinSimple {
 public:
  // The display's size; reports code 0 and asks for a repaint.
  WICdesktopSimple(GRCdisplay& display, uint32_t background);

  GRCdisplay& display() { return *display_; }
  bool needsRepaint = false;

 private:
  GRCdisplay* display_;
};
