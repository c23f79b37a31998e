/*
 * Changes travel up the parent chain through notify, while drawing, key and search calls have
 * small defaults here that derived controls can override. The position agent turns a list's
 * position, page and count into the offset and length of a scroll thumb. The three row layouts
 * differ only in their starting x and gap, and share one helper that places the controls and
 * reports them. The point cycle walks two parallel tables and starts again at the end.
 */
#include "widgets/WICctrlBase.h"

#include <algorithm>
#include <vector>

int WICctrlBase::notify(int code, WICctrlBase* sender) {
  return parent != nullptr ? parent->notify(code, sender) : 0;
}

// By now the derived parts are already destroyed, so the parent gets a pointer of which only the
// base is left. A handler of kWicGone may compare or unlink it but must not use it as its former
// derived type.
WICctrlBase::~WICctrlBase() { WICctrlBase::notify(kWicGone, this); }

void WICctrlBase::setSize(const GRCpoint& size) {
  width = size.x;
  height = size.y;
  notify(kWicChanged, this);
}

WICctrlBase* WICctrlBase::findById(int32_t wanted, WICctrlBase* asker) {
  if (id == wanted && this != asker) return this;
  // The search climbs with this control as the new asker, so an ancestor can tell which branch the
  // call came from and need not go back into it.
  if (parent != nullptr && parent != asker) return parent->findById(wanted, this);
  return nullptr;
}

void WICctrlBase::redraw(GRCdisplay& display, const GRCpoint& origin) { draw(display, origin); }

void WICctrlBase::drawClipped(GRCdisplay& display, const GRCpoint& origin) {
  if (display.dirty().intersects(GRCrect(origin, size()))) draw(display, origin);
}

void WICctrlBase::onKey(WICkeyMsg& message, bool toAgent) {
  if (toAgent) sendToAgent(message);
}

bool WICctrlBase::setFocus(bool /*on*/) { return false; }

void WICctrlBase::sendToAgent(WICkeyMsg& message) {
  if (!message.handled && messageAgent != nullptr) messageAgent->onMessage(this, message);
}

GRCpoint WICctrlBase::absolutePosition() const {
  GRCpoint p = position();
  for (const WICctrlBase* c = parent; c != nullptr; c = c->parent) p += c->position();
  return p;
}

void WICctrlMsgAgent::onMessage(WICctrlBase* /*sender*/, WICkeyMsg& /*message*/) {}

bool WICcPositionAgent::set(int32_t newPosition, int32_t newPage, int32_t newCount) {
  if (newPosition == position && newPage == page && newCount == count) return false;
  position = newPosition;
  page = newPage;
  count = newCount;
  notify(kWicChanged, this);
  return true;
}

bool WICcPositionAgent::thumb(int32_t track, int32_t minimum, int32_t& offset,
                              int32_t& length) const {
  if (position < 0 || count < 1 || page < 1 || track < 1) return false;
  const int64_t p = std::min(position, count - 1);
  const int64_t g = std::min(page, count);
  const int64_t m = std::max(minimum, 1);
  // The length is the visible share of the track, then held between the minimum and the track
  // itself. Track 100, page 10 and count 50 give 20.
  int64_t len = int64_t{track} * g / count;
  if (len < m) len = m;
  if (len > track) len = track;
  int64_t range = count - g;
  // A selection can stand as far down as count - 1, past the last scroll position count - g, so
  // the range grows to let the thumb reach the track's end exactly. With track 100, length 20,
  // page 10, count 50 and position 5, the offset is 80 * 5 / 49 = 8, or 80 * 5 / 40 = 10 when not
  // selection based.
  if (range < p || selectionBased) range = count - 1;
  offset = range >= 1 ? static_cast<int32_t>((track - len) * p / range) : 0;
  length = static_cast<int32_t>(len);
  return true;
}

namespace {

// The controls up to the first null entry.
std::vector<WICctrlBase*> upToNull(WICctrlList controls) {
  std::vector<WICctrlBase*> list;
  for (WICctrlBase* c : controls) {
    if (c == nullptr) break;
    list.push_back(c);
  }
  return list;
}

int64_t widthSum(const std::vector<WICctrlBase*>& list) {
  int64_t sum = 0;
  for (const WICctrlBase* c : list) sum += c->width;
  return sum;
}

// First control at x, each next one after the previous and the gap.
void placeRow(const std::vector<WICctrlBase*>& list, int64_t x, int64_t gap, int32_t y) {
  for (WICctrlBase* c : list) {
    c->x = grcWrap(x);
    c->y = y;
    c->notify(kWicChanged, c);
    // Read back after the notification, so a parent that moves or resizes the control in its
    // handler also shifts the ones that follow.
    x = int64_t{c->x} + c->width + gap;
  }
}

}  // namespace

void WICarrangeRow(int32_t width, int32_t y, WICctrlList controls) {
  const auto list = upToNull(controls);
  if (list.empty()) return;
  // Widths 20 and 30 in 100 give a gap of 50 / 3 = 16 and x values 16 and 52; the remainder stays
  // at the right. Controls wider than the row make the gap negative and overlap.
  const int64_t gap = (width - widthSum(list)) / static_cast<int64_t>(list.size() + 1);
  placeRow(list, gap, gap, y);
}

void WICarrangeCentered(int32_t width, int32_t y, int32_t gap, WICctrlList controls) {
  const auto list = upToNull(controls);
  if (list.empty()) return;
  const int64_t n = static_cast<int64_t>(list.size());
  placeRow(list, (width - widthSum(list) - (n - 1) * gap) / 2, gap, y);
}

void WICarrangeSpread(int32_t width, int32_t y, int32_t margin, WICctrlList controls) {
  const auto list = upToNull(controls);
  if (list.empty()) return;
  const int64_t n = static_cast<int64_t>(list.size());
  // A single control has no gap to share, and the test avoids a division by zero.
  const int64_t gap = n > 1 ? (width - widthSum(list) - 2 * int64_t{margin}) / (n - 1) : 0;
  placeRow(list, margin, gap, y);
}

void WICpointCycle::init(const int32_t* xs, const int32_t* ys, int32_t count) {
  if (xs != nullptr && ys != nullptr && count > 0) {
    // Only the pointers are kept, so both tables must outlive their use here.
    xs_ = xs;
    ys_ = ys;
    count_ = count;
  } else {
    xs_ = ys_ = nullptr;
    count_ = 0;
  }
  next_ = 0;
}

GRCpoint WICpointCycle::next() {
  if (count_ <= 0) return {0, 0};
  const GRCpoint p{xs_[next_], ys_[next_]};
  next_ = next_ + 1 >= count_ ? 0 : next_ + 1;
  return p;
}
