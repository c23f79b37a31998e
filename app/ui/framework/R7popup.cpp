/*
 * Shows one message at a time and keeps the interrupted ones on a stack. show() and showHelp()
 * bring text in; keys and dismiss() take it away, going back to the newest stacked message or
 * hiding the box. The shown message lives in current_ and type_, outside the stack, so the two
 * must change together. Whether show() stacks and dismiss() acts depends on isOnTop(), and hide()
 * is reached only once the stack is empty.
 */
#include "app/ui/framework/R7popup.h"

#include "QNFTlib/time/QNTti64.h"
#include "QNFTlib/time/QNTti64parts.h"
#include "app/ui/framework/R7helpTexts.h"
#include "app/ui/framework/R7setupSystem.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7win.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICkeyxlt.h"

namespace {

constexpr GRCrect kPopupRect{23, 0, 210, 64};
constexpr GRCrect kListRect{0, 0, 200, 64};
constexpr GRCrect kIndicatorRect{202, 0, 8, 64};
constexpr int64_t kUsPerMinute = 60'000'000;
// Keys the popup acts on.
constexpr int32_t kKeyZero = 0;
constexpr int32_t kKnobPress = 14;
constexpr int32_t kEscape = 15;

}  // namespace

// A null model is accepted and leaves the list with a default font.
R7popup::R7popup(R7sysifc* model, R7desktop* desktop)
    : indicator_(15, 10, 0), desktop_(desktop), model_(model) {
  x = kPopupRect.x;
  y = kPopupRect.y;
  width = kPopupRect.w;
  height = kPopupRect.h;
  id = R7winId::kPopup;

  list_.x = kListRect.x;
  list_.y = kListRect.y;
  const GRCfont font = model_ != nullptr ? model_->font(kFontName) : GRCfont();
  list_.setFont(&font);
  list_.setTextColours(15, 0, 0);
  list_.setHighlightColour(R7win::kTransparent);
  list_.setPalette(R7win::uiPalette());
  list_.setFrameShades(3, 12, 8);
  list_.setSelectMode(WICcMultilineBase::kViewMode);
  list_.keyTranslator = &WICxltList;
  list_.indicator = &indicator_;
  list_.setSize({kListRect.w, kListRect.h});
  const int32_t lineHeight = list_.lineHeight();
  // Whole lines only: a line height of 12 gives 64 / 12 = 5 lines. A height of 0 would divide by
  // zero, so it falls back to one line.
  list_.setVisibleLines(lineHeight > 0 ? kListRect.h / lineHeight : 1);

  indicator_.x = kIndicatorRect.x;
  indicator_.y = kIndicatorRect.y;
  indicator_.setSize({kIndicatorRect.w, kIndicatorRect.h});

  // List and indicator are members, so they are added without handing over ownership.
  add(&list_, false, true);
  add(&indicator_, false, true);
  list_.notify(kWicTakeFocus, &list_);
}

// Members are destroyed before the base class destructor runs, so the container has to let go of
// them here without deleting them.
R7popup::~R7popup() { removeAll(false); }

bool R7popup::setFocus(bool /*on*/) { return true; }

void R7popup::drawBackground(GRCdisplay& /*display*/, const GRCpoint& /*origin*/,
                             const GRCrect& /*area*/) {}

// A popup without a parent, or whose parent is no container, counts as not on top.
bool R7popup::isOnTop() const {
  const auto* desktop = dynamic_cast<const WICcontainer*>(parent);
  return desktop != nullptr && desktop->topVisible() == this;
}

int32_t R7popup::timeZoneMinutes() {
  auto* page = dynamic_cast<R7setupSystem*>(findById(R7winId::kSystemSetup, nullptr));
  if (page == nullptr || page->timeZone == nullptr) return 0;
  return page->timeZone->get();
}

QNTastr R7popup::timeLine(uint64_t time, int32_t offsetMinutes) {
  // An offset of 60 minutes adds 3,600,000,000 microseconds. The product is formed in 64 bits
  // because it would overflow 32.
  const int64_t local = static_cast<int64_t>(time) + int64_t{offsetMinutes} * kUsPerMinute;
  char text[QNTti64parts::kTextSize];
  QNTti64parts(QNTti64(local)).format(text, kTimeFlags, 0, '-', ' ', ':');
  return QNTastr(text);
}

void R7popup::show(const QNTastrc& text, uint64_t time, int32_t type) {
  QNTastr shown(text);
  // The signed comparison also rules out values of 2^63 and above, which turn negative; like 0
  // they get no time line.
  if (static_cast<int64_t>(time) > 0) {
    shown += "\n";
    shown += timeLine(time, timeZoneMinutes());
  }
  // The old message is saved before it is overwritten below. If the popup is hidden or covered,
  // the old one is dropped instead. Stacked text already contains its time line, so it comes back
  // unchanged.
  if (isOnTop()) {
    stack_.push_front(M{current_, type_});
    // The thirtieth push drops the oldest entry, at the back.
    if (stack_.size() > static_cast<size_t>(kMaxStacked)) stack_.pop_back();
  }
  type_ = type;
  current_ = shown;
  list_.setText(current_);
  notify(kWicShow, this);
  notify(kWicRaise, this);
  notify(kWicTakeFocus, this);
}

void R7popup::hide() { notify(kWicHide, this); }

void R7popup::popOrHide() {
  if (stack_.empty()) {
    hide();
    return;
  }
  // Copied out first, because pop_front() destroys the entry that front() refers to.
  M next = stack_.front();
  stack_.pop_front();
  type_ = next.type;
  current_ = next.text;
  list_.setText(current_);
  list_.notify(kWicChanged, &list_);
}

void R7popup::dismiss(int32_t type) {
  if (!isOnTop()) return;
  if (type < 1) {
    stack_.clear();
    hide();
    return;
  }
  // Stacked messages go first, so popOrHide() cannot bring back one of the same type. With type 5
  // shown and types 5 and 0 stacked, dismiss(5) ends with the type 0 message on screen; if another
  // type is shown, it stays.
  std::erase_if(stack_, [type](const M& m) { return m.type == type; });
  if (type_ == type) popOrHide();
}

void R7popup::showHelp(int32_t helpId) {
  const QNTstringPool& pool = R7helpPool();
  const char* help = pool.lookup(helpId, pool.defaultSubId);
  // A null or empty text opens no box. Help has type 0, so dismiss() removes it only in its
  // clear-all case.
  if (help != nullptr && help[0] != '\0') showText(help);
}

void R7popup::onKey(WICkeyMsg& message, bool toAgent) {
  // The container gets the key first; only keys it leaves unhandled can close the box.
  WICcontainer::onKey(message, toAgent);
  if (message.handled) {
    indicator_.notify(kWicChanged, &indicator_);
    return;
  }
  if (toAgent) {
    sendToAgent(message);
    return;
  }
  // Marked handled even for keys without an action, so they do not pass through to what lies
  // behind the box.
  message.handled = true;
  switch (message.code) {
    case kKeyZero:
      // Key 0 discards the whole stack, while the knob and ESC step back one message at a time.
      stack_.clear();
      hide();
      break;
    case kKnobPress:
    case kEscape: popOrHide(); break;
    default: break;
  }
}
