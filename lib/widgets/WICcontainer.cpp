/*
 * Keeps the children of a control tree in stacking order and repaints, routes keys and moves the
 * focus among them. Children report through notify, which updates their records and the invalid
 * area and passes a plain change upwards; the next redraw turns those records into as little
 * painting as it can and resets them. focus_ is an index into the same list, so each insertion,
 * removal or reordering has to adjust it. The window classes add the background, the focus frame
 * and the binding to a display.
 */
#include "widgets/WICcontainer.h"

#include <algorithm>

#include "graphics/GRCboxB.h"
#include "graphics/GRCboxF.h"
#include "widgets/WICkeyxlt.h"

namespace {

// The window keys' logical codes as containers read them.
constexpr int kKeyNext = 0;
constexpr int kKeyPrevious = 1;
constexpr int kKeyPoint = 2;

}  // namespace

WICcontainer::~WICcontainer() {
  for (CI* ci : children_) {
    // Cleared before the delete, so the child's destructor has no parent to report to while this
    // list is being walked.
    ci->control->parent = nullptr;
    if (ci->owned) delete ci->control;
    delete ci;
  }
  children_.clear();
  focus_ = -1;
}

int32_t WICcontainer::indexOf(const WICctrlBase* control) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i]->control == control) return static_cast<int32_t>(i);
  }
  return -1;
}

WICctrlBase* WICcontainer::focusedChild() const {
  return focus_ >= 0 ? children_[static_cast<size_t>(focus_)]->control : nullptr;
}

WICctrlBase* WICcontainer::topVisible() const {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if ((*it)->visible) return (*it)->control;
  }
  return nullptr;
}

bool WICcontainer::setFocus(bool /*on*/) { return true; }

void WICcontainer::add(WICctrlBase* control, bool owned, bool onTop) {
  if (control == nullptr || control->parent != nullptr) return;
  control->parent = this;
  CI* ci = new CI;
  ci->control = control;
  ci->rect = control->rect();
  ci->fresh = true;
  ci->visible = true;
  ci->owned = owned;
  // The record is not in the list yet, so a change the control reports from setFocus finds no
  // index in notify and is dropped.
  const bool tookFocus = focus_ < 0 && control->setFocus(true);
  if (!onTop) {
    children_.insert(children_.begin(), ci);
    if (tookFocus) {
      focus_ = 0;
    } else if (focus_ >= 0) {
      // Inserting at the bottom shifts every index: a focus at 2 is now at 3.
      ++focus_;
    }
  } else {
    children_.push_back(ci);
    if (tookFocus) focus_ = childCount() - 1;
  }
}

void WICcontainer::removeAll(bool deleteAll) {
  focus_ = -1;
  // Taken out first, so that a deleted child's destructor finds no record to report to.
  std::vector<CI*> records;
  records.swap(children_);
  for (CI* ci : records) {
    if (ci->drawn) invalid_.unite(ci->control->rect());
    ci->control->parent = nullptr;
    if (ci->owned || deleteAll) delete ci->control;
    delete ci;
  }
  WICctrlBase::notify(kWicChanged, this);
}

bool WICcontainer::takeFocusAt(int32_t index) {
  WICctrlBase* candidate = children_[static_cast<size_t>(index)]->control;
  // The candidate is asked before the old child loses the focus, so a refusal leaves everything as
  // it was.
  if (!candidate->setFocus(true)) return false;
  if (focus_ >= 0 && focus_ != index)
    children_[static_cast<size_t>(focus_)]->control->setFocus(false);
  focus_ = index;
  return true;
}

int WICcontainer::notify(int code, WICctrlBase* sender) {
  // The container's own reports go straight to the base class; it has no record of itself.
  if (sender == this) {
    WICctrlBase::notify(code, this);
    return 1;
  }
  const int32_t index = indexOf(sender);
  if (index < 0) return 0;
  CI* ci = children_[static_cast<size_t>(index)];
  switch (code) {
    case kWicChanged:
      ci->changed = true;
      // A child that is not shown keeps its changed flag, but the parent need not hear of it.
      if (!ci->visible) return 1;
      if (!ci->moved && sender->rect() != ci->rect) ci->moved = true;
      break;
    case kWicGone:
      invalid_.unite(sender->rect());
      // The focus moves while the record is still listed, so the indices match. If child 0 of 4
      // goes and had the focus, dropFocus may pick 3, and the decrement after the erase makes that
      // 2.
      if (index == focus_) dropFocus();
      children_.erase(children_.begin() + index);
      delete ci;
      if (focus_ >= index) --focus_;
      break;
    case kWicRaise:
      children_.erase(children_.begin() + index);
      children_.push_back(ci);
      // Parts that were covered until now are not on the screen, so the child needs a full draw.
      // Raising index 0 of three moves a focus at 2 down to 1.
      ci->fresh = true;
      if (focus_ == index) {
        focus_ = childCount() - 1;
      } else if (focus_ > index) {
        --focus_;
      }
      break;
    case kWicHide:
      if (!ci->visible) return 1;
      ci->visible = false;
      if (index == focus_) dropFocus();
      if (!ci->drawn) return 1;
      // Uses the recorded rectangle, the place last noted for the child, rather than its current
      // one.
      invalid_.unite(ci->rect);
      break;
    case kWicShow:
      if (ci->visible) return 1;
      ci->visible = true;
      // Makes redraw choose a full draw for the child.
      ci->drawn = false;
      break;
    case kWicTakeFocus:
      if (index == focus_ || !ci->visible || !takeFocusAt(index)) return 1;
      break;
    default: return 1;
  }
  WICctrlBase::notify(kWicChanged, this);
  return 1;
}

// Searches the whole tree from any node: first this node, then upwards through the parent, then
// down into the children. Passing itself as the asker keeps the parent from coming back into this
// branch and a child from climbing up again, so the search ends.
WICctrlBase* WICcontainer::findById(int32_t wanted, WICctrlBase* asker) {
  if (id == wanted && this != asker) return this;
  if (parent != nullptr && parent != asker) {
    if (WICctrlBase* hit = parent->findById(wanted, this)) return hit;
  }
  for (size_t i = 0; i < children_.size(); ++i) {
    WICctrlBase* c = children_[i]->control;
    if (c == asker) continue;
    if (c->id == wanted) return c;
    if (WICctrlBase* hit = c->findById(wanted, this)) return hit;
  }
  return nullptr;
}

int WICcontainer::stepFocus(bool forward, bool wrap) {
  const int32_t n = childCount();
  if (n == 0) return 3;
  const int32_t step = forward ? 1 : -1;
  const int32_t start = focus_;
  // Without a focus the walk starts just outside the list, so the first candidate is the first
  // child going forward or the last going backward.
  int32_t current = focus_ >= 0 ? focus_ : (forward ? -1 : n);
  for (;;) {
    int32_t candidate = current + step;
    if (candidate >= n) {
      if (focus_ < 0) return 2;
      if (!wrap) return 1;
      candidate = 0;
    } else if (candidate < 0) {
      if (focus_ < 0) return 2;
      if (!wrap) return 1;
      if (focus_ == n - 1) return 2;
      candidate = n - 1;
    }
    // A full turn has come back to the focused child. With focus 1 of 3, going forward with wrap,
    // 2 and 0 are tried before this returns 2.
    if (candidate == start) return 2;
    current = candidate;
    if (!children_[static_cast<size_t>(candidate)]->visible) continue;
    if (takeFocusAt(candidate)) return 0;
  }
}

bool WICcontainer::focusEnd(bool first) {
  const int32_t n = childCount();
  if (n == 0) return false;
  if (n == 1) return true;
  const int32_t target = first ? 0 : n - 1;
  if (focus_ == target) return true;
  if (!children_[static_cast<size_t>(target)]->visible) return false;
  // Only the end child itself is tried; if it refuses, its neighbours are not asked.
  return takeFocusAt(target);
}

void WICcontainer::dropFocus() {
  if (focus_ < 0) return;
  const int32_t n = childCount();
  // Walks downwards with wrap: from focus 1 of 4 it tries 0, 3 and 2. When none accepts, the old
  // child is told and focus_ becomes -1.
  for (int32_t i = (focus_ + n - 1) % n; i != focus_; i = (i + n - 1) % n) {
    if (!children_[static_cast<size_t>(i)]->visible) continue;
    if (takeFocusAt(i)) return;
  }
  children_[static_cast<size_t>(focus_)]->control->setFocus(false);
  focus_ = -1;
}

// A child counts as hidden only when one visible sibling above it covers it whole; two that cover
// it between them do not count. Children that are not visible keep an old flag, which the paint
// methods never read.
void WICcontainer::markHidden() {
  for (size_t i = 0; i < children_.size(); ++i) {
    CI* ci = children_[i];
    if (!ci->visible) continue;
    const GRCrect r = ci->control->rect();
    ci->hidden = false;
    for (size_t j = i + 1; j < children_.size() && !ci->hidden; ++j) {
      if (children_[j]->visible && r.isInside(children_[j]->control->rect())) ci->hidden = true;
    }
  }
}

WICcontainer::PaintObserver WICcontainer::paintObserver = nullptr;

void WICcontainer::paintChild(CI& ci, GRCdisplay& display, const GRCpoint& origin,
                              void (WICctrlBase::*entry)(GRCdisplay&, const GRCpoint&)) {
  WICctrlBase* c = ci.control;
  if (paintObserver != nullptr) paintObserver(*c, origin + c->position(), true);
  (c->*entry)(display, origin + c->position());
  if (paintObserver != nullptr) paintObserver(*c, origin + c->position(), false);
  ci.changed = false;
  ci.fresh = false;
  ci.drawn = true;
  // Recorded so that notify can detect a later move and redraw can clear the place left behind.
  ci.rect = c->rect();
}

void WICcontainer::draw(GRCdisplay& display, const GRCpoint& origin) {
  markHidden();
  drawBackground(display, origin, GRCrect(0, 0, width, height));
  for (CI* ci : children_) {
    if (ci->visible && !ci->hidden) {
      paintChild(*ci, display, origin, &WICctrlBase::draw);
    } else if (ci->visible) {
      ci->drawn = true;
      ci->rect = ci->control->rect();
    } else {
      ci->drawn = false;
    }
  }
  invalid_ = GRCrect();
}

void WICcontainer::drawClipped(GRCdisplay& display, const GRCpoint& origin) {
  GRCrect clip = GRCrect::intersect(display.dirty().bounds(), GRCrect(origin, size()));
  if (clip.isEmpty()) return;
  // The dirty bounds are in display coordinates and drawBackground wants container ones: with the
  // origin at 100, a clip at x 110 becomes 10.
  clip.x -= origin.x;
  clip.y -= origin.y;
  markHidden();
  drawBackground(display, origin, clip);
  for (CI* ci : children_) {
    if (!ci->visible || ci->hidden) continue;
    WICctrlBase* c = ci->control;
    c->drawClipped(display, origin + c->position());
    // The fresh and changed flags stay set, so a pending full paint is still done by the next
    // redraw.
    ci->drawn = true;
    ci->rect = c->rect();
  }
}

// Works in three passes: background over the invalid and dirty area, background over places that
// children left, then the children from bottom to top. Once anything is painted, each later child
// that would otherwise be skipped gets drawClipped, since it may overlap the painted part. If only
// child 1 of 3 changed, child 0 is skipped, 1 is redrawn and 2 is drawn clipped.
void WICcontainer::redraw(GRCdisplay& display, const GRCpoint& origin) {
  markHidden();
  GRCrect area = invalid_;
  GRCrect dirty = GRCrect::intersect(display.dirty().bounds(), GRCrect(origin, size()));
  if (!dirty.isEmpty()) {
    dirty.x -= origin.x;
    dirty.y -= origin.y;
    area.unite(dirty);
  }
  bool painted = false;
  if (!area.isEmpty()) {
    drawBackground(display, origin, area);
    painted = true;
  }
  // Places that children left: moved ones and ones no longer shown.
  for (CI* ci : children_) {
    const bool gone = !ci->moved && ci->drawn && !ci->visible;
    if (!ci->moved && !gone) continue;
    // Must come before the next line, which overwrites the old place with the new one.
    if (ci->drawn) drawBackground(display, origin, ci->rect);
    ci->rect = ci->control->rect();
    ci->drawn = ci->visible;
    if (ci->visible || ci->moved) ci->fresh = true;
    ci->moved = false;
    painted = true;
  }
  for (CI* ci : children_) {
    if (!ci->visible) continue;
    if (ci->hidden) {
      // Counts as drawn without painting; a set fresh or changed flag remains and takes effect
      // once the child is uncovered.
      ci->drawn = true;
      ci->rect = ci->control->rect();
    } else if (ci->fresh || !ci->drawn) {
      paintChild(*ci, display, origin, &WICctrlBase::draw);
      painted = true;
    } else if (ci->changed) {
      paintChild(*ci, display, origin, &WICctrlBase::redraw);
      painted = true;
    } else if (painted) {
      paintChild(*ci, display, origin, &WICctrlBase::drawClipped);
    } else {
      ci->changed = false;
      ci->fresh = false;
      ci->drawn = true;
      ci->rect = ci->control->rect();
    }
  }
  invalid_ = GRCrect();
}

void WICcontainer::onKey(WICkeyMsg& message, bool toAgent) {
  // The focused child goes first; the container acts only on what the child leaves unhandled.
  if (WICctrlBase* focused = focusedChild()) focused->onKey(message, toAgent);
  if (message.handled) return;
  if (toAgent) {
    sendToAgent(message);
    return;
  }
  if (keyTranslator == nullptr) return;
  const int code = keyTranslator->translate(message);
  if (code == kKeyNext || code == kKeyPrevious) {
    if (focus_ < 0) return;
    // Results 2 and 3 leave the key unhandled in every wrap mode, so an outer container can step
    // its own focus instead.
    const int result = stepFocus(code == kKeyNext, focusWrapMode > 0);
    if (result == 0) {
      message.handled = true;
      notify(kWicChanged, this);
    } else if (result == 1 && focusWrapMode < 0) {
      message.handled = true;
    }
  } else if (code == kKeyPoint) {
    const GRCpoint base = absolutePosition();
    const GRCpoint point(message.x, message.y);
    // From the top of the stack down, so that of overlapping children the uppermost visible one
    // gets the point. The message is handled even if that child refuses the focus or already has
    // it.
    for (int32_t i = childCount() - 1; i >= 0; --i) {
      const CI* ci = children_[static_cast<size_t>(i)];
      const WICctrlBase* c = ci->control;
      if (!ci->visible || !GRCrect(base + c->position(), c->size()).contains(point)) continue;
      message.handled = true;
      if (i != focus_ && takeFocusAt(i)) notify(kWicChanged, this);
      return;
    }
  }
}

WICwinSimple::WICwinSimple(uint32_t background) : backgroundColour(background) {}

WICwinSimple::WICwinSimple(uint32_t background, uint32_t focusedFrame, uint32_t frame,
                           int32_t frameWidthPixels)
    : backgroundColour(background),
      focusedFrameColour(focusedFrame),
      frameColour(frame),
      frameWidth(std::max(frameWidthPixels, 0)) {}

bool WICwinSimple::setFocus(bool on) {
  if (on != focused_) {
    focused_ = on;
    if (frameWidth > 0) {
      // Remembered because a focus change invalidates no area, so the container's repaint may
      // never reach the frame.
      frameStale_ = true;
      notify(kWicChanged, this);
    }
  }
  return true;
}

void WICwinSimple::redraw(GRCdisplay& display, const GRCpoint& origin) {
  WICcontainer::redraw(display, origin);
  // Nothing inside may have changed: the incremental repaint alone would leave the frame.
  if (frameStale_) drawFrame(display, origin);
}

void WICwinSimple::drawFrame(GRCdisplay& display, const GRCpoint& origin) {
  GRCboxB frame(origin, size(), focused_ ? focusedFrameColour : frameColour, frameWidth);
  display.draw(frame);
  frameStale_ = false;
}

void WICwinSimple::drawBackground(GRCdisplay& display, const GRCpoint& origin,
                                  const GRCrect& clip) {
  GRCboxF box(origin + clip.position(), clip.size(), backgroundColour);
  display.draw(box);
  if (frameWidth <= 0) return;
  GRCrect inner(0, 0, width, height);
  inner.inset(frameWidth);
  // A clip that lies within the frame's inner edge has not painted over the frame, so it need not
  // be drawn again.
  if (clip.isInside(inner)) return;
  drawFrame(display, origin);
}

WICdesktopSimple::WICdesktopSimple(GRCdisplay& display, uint32_t background)
    : WICwinSimple(background), display_(&display) {
  width = display.width();
  height = display.height();
  // During construction this call runs this class's notify, not an override in a class derived
  // from it.
  notify(kWicChanged, this);
  needsRepaint = true;
}
