/*
 * Lets the operator pick the received stream from a list and type the number of the transmitted
 * one. Both controls are system variables themselves: set takes a value from the core, get reports
 * the current one, and an operator's commit calls markChanged. Either way the stream number is
 * passed on to the model through R7sysifc. The receive list keeps a copy of the streams it shows,
 * so a committed line is resolved against what the operator saw. The page lays out the controls,
 * draws the two captions and disables the list while automatic backfeed is on.
 */
#include "app/ui/setup/R7networkTLnet.h"

#include "app/common/SysvarTable.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowPeers.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCtext.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICkeyxlt.h"

namespace {

constexpr const char* kSelectTlInput = "Please select Tessline input in the 'Audio I/O' menu page!";
constexpr const char* kDeselectTlInput =
    "Please de-select Tessline input in the 'Audio I/O' menu page!";
constexpr const char* kBackfeedItems = ":TL DST manual:Autobackfeed";
constexpr uint32_t kTextColours[3] = {15, 0, 0};
constexpr uint32_t kCaptionColour = 15;
constexpr uint32_t kListHighlight = 8;
// The rectangles tile the page: a left column 98 wide, the list from x 98 to 248 and the indicator
// from 248 to 256. Changing one width means moving its neighbours.
constexpr GRCrect kBackfeedRect{0, 16, 98, 16};
constexpr GRCrect kListRect{98, 0, 150, 64};
constexpr GRCrect kIndicatorRect{248, 0, 8, 64};
constexpr GRCrect kTransmitRect{0, 48, 98, 16};
// The receive caption's box: up to the indicator's width short of the list's right part.
constexpr int32_t kDstCaptionWidth = 103 - kIndicatorRect.w;
constexpr int32_t kDstCaptionHeight = 20;
constexpr int32_t kSrcCaptionLift = 11;

void place(WICctrlBase* control, const GRCrect& r) {
  control->x = r.x;
  control->y = r.y;
  control->setSize({r.w, r.h});
}

// Without window peers the TL input counts as not selected.
bool isTlInputSelected(R7sysifc* sysifc) {
  return sysifc->peers != nullptr && sysifc->peers->tlInputSelected();
}

void showPopup(R7sysifc* sysifc, const char* text) {
  if (sysifc->popup != nullptr) sysifc->popup->show(text, 0, 0);
}

}  // namespace

// Receive list

TLrcvSelect::TLrcvSelect(R7sysifc* sysifc)
    : QNTsvarfSlong(QNNsysvar::TLRCV, nullptr), sysifc_(sysifc) {}

// The selection isn't moved here; setStreams finds the line by comparing held_ with the entries.
int TLrcvSelect::set(int32_t value) {
  held_ = value;
  sysifc_->setTLrcvStream(value);
  return 0;
}

// The sign marks the kind of entry and isn't printed: number -12 with the name Studio A, when
// available, gives "12 To: Studio A". Number 0 gets no question mark even when unavailable. The
// number is widened to 64 bits first, so negating the lowest 32-bit value can't overflow.
QNTastr TLrcvSelect::streamText(const QNTtlStrmMgrBase::STI& entry) {
  const int64_t number = entry.number;
  QNTastr text = QNTastr::fromInt64(number < 0 ? -number : number);
  text.append(!entry.available && entry.number != 0 ? "? " : " ");
  if (entry.number < 0) text.append("To: ");
  text.append(entry.name);
  return text;
}

// A list that arrives during editing is dropped whole, so items and shown_ still agree and a later
// call brings the update.
void TLrcvSelect::setStreams(const QNTvector<QNTtlStrmMgrBase::STI>& list) {
  if (isEditing()) return;
  clearItems();
  int32_t line = 0;
  for (int i = 0; i < list.count(); ++i) {
    const QNTtlStrmMgrBase::STI& entry = *list.at(i);
    addItem(streamText(entry), 0, 0);
    if (entry.number == held_) line = i;
  }
  // Replaced before the selection is set, so the lines and shown_ already correspond when the
  // selection moves.
  shown_ = list;
  setSelection(line);
  notify(kWicChanged, this);
}

void TLrcvSelect::selectionChanged(int32_t line, int direction) {
  // Merely moving through the lines changes nothing; the stream switches on a commit.
  if (direction != kWicCommitted) return;
  const QNTtlStrmMgrBase::STI* entry = shown_.at(line);
  if (entry == nullptr) return;
  const int32_t n = entry->number;
  // The popups only advise, and the choice is taken in either case. Committing stream 12 without
  // the TL input asks the operator to select it; committing 0 with it asks to de-select it.
  // Committing the held number again shows no popup.
  if (n != held_) {
    const bool tlInput = isTlInputSelected(sysifc_);
    if (!tlInput && n != 0) {
      showPopup(sysifc_, kSelectTlInput);
    } else if (tlInput && n == 0) {
      showPopup(sysifc_, kDeselectTlInput);
    }
  }
  // Stored before markChanged, so get() already returns the new number when the change is
  // announced.
  held_ = n;
  sysifc_->setTLrcvStream(n);
  markChanged();
}

// Transmit entry

TLxmtSelect::TLxmtSelect(R7sysifc* sysifc)
    : QNTsvarfSlong(QNNsysvar::TLXMT, nullptr), sysifc_(sysifc) {}

int TLxmtSelect::set(int32_t value) {
  // The early return keeps 0 away from the model, unlike an emptied entry committed by the
  // operator, which does pass 0 on.
  if (value == 0) {
    setText("");
    return 0;
  }
  setText(QNTastr::fromInt64(value));
  sysifc_->setTLxmtStream(value);
  return 0;
}

int32_t TLxmtSelect::get() const {
  if (text().isEmpty()) return 0;
  int64_t number = 0;
  // A non-zero result means the text could not be read as a decimal number.
  if (text().toInt64(&number, 10) != 0) return 0;
  return static_cast<int32_t>(number);
}

void TLxmtSelect::valueEntered(const QNTastrc& entered, int setByProgram) {
  if (setByProgram != 0) return;
  int64_t number = 0;
  // An empty text skips the conversion and leaves number at 0, which is then sent as a regular
  // change. A text such as "1x" fails, is cleared and sends nothing; "15" sends 15.
  if (!entered.isEmpty() && entered.toInt64(&number, 10) != 0) {
    setText("");
    return;
  }
  markChanged();
  sysifc_->setTLxmtStream(static_cast<int32_t>(number));
}

// The page

R7networkTLnet::R7networkTLnet(R7sysifc* model) : R7win(model) {
  id = kId;
  defaultId = kNetworkId;
  const GRCfont listFont = model->font("F9x5p");
  captionFont_ = model->font("Tah08p");

  backfeed = new WICcMultiText1svU();
  backfeed->setFont(&listFont);
  backfeed->setItems(kBackfeedItems, nullptr);
  backfeed->setLetterSpacing(1);
  backfeed->setTextColours(kTextColours[0], kTextColours[1], kTextColours[2]);
  backfeed->setHighlightColour(kTransparent);
  backfeed->setPalette(uiPalette());
  backfeed->setFrameShades(3, 12, 8);
  backfeed->setVisibleLines(1);
  backfeed->keyTranslator = &WICxltList;
  backfeed->messageAgent = this;
  backfeed->id = kBackfeedHelp;
  (void)backfeed->attach(&sysifc->variables, QNNsysvar::AUTOBACKF, nullptr);
  backfeed->setAgent(static_cast<QNTsvarfUlong::Agent*>(this));
  place(backfeed, kBackfeedRect);
  add(backfeed, true, true);

  receiveList = new TLrcvSelect(model);
  receiveList->setFont(&listFont);
  receiveList->setTextInset(5);
  receiveList->setLetterSpacing(1);
  receiveList->setTextColours(kTextColours[0], kTextColours[1], kTextColours[2]);
  receiveList->setHighlightColour(kListHighlight);
  receiveList->setArrows("<", ">");
  receiveList->setPalette(uiPalette());
  receiveList->setFrameShades(3, 12, 15);
  receiveList->setMargins(3, 3);
  receiveList->keyTranslator = &WICxltSelector;
  receiveList->setVisibleLines(0);
  (void)receiveList->attach(&sysifc->variables, QNNsysvar::TLRCV, nullptr);
  place(receiveList, kListRect);
  add(receiveList, true, true);

  receiveIndicator.thumbColour = 15;
  receiveIndicator.frameColour = 10;
  receiveIndicator.trackColour = 0;
  place(&receiveIndicator, kIndicatorRect);
  // The indicator is a member of the page, while the other controls are created with new.
  add(&receiveIndicator, false, true);
  // The list has to know its indicator before updateIndicator can bring it to the list's initial
  // state.
  receiveList->indicator = &receiveIndicator;
  receiveList->updateIndicator();

  transmitEntry = new TLxmtSelect(model);
  transmitEntry->setFont(model->font("F9x5m"));
  transmitEntry->setLetterSpacing(1);
  transmitEntry->setTextColors(kTextColours[0], kTextColours[1], kTextColours[2]);
  transmitEntry->setPalette(uiPalette());
  transmitEntry->setFrameShades(3, 12, 8);
  transmitEntry->setEditable(true);
  transmitEntry->keyTranslator = &WICxltNumberEntry;
  transmitEntry->setPrefix("Stream #");
  transmitEntry->setHint("No TL Output");
  (void)transmitEntry->attach(&sysifc->variables, QNNsysvar::TLXMT, nullptr);
  place(transmitEntry, kTransmitRect);
  add(transmitEntry, true, true);
}

// The captions are drawn after the controls and with a transparent background, so they lie on top
// without erasing anything.
void R7networkTLnet::draw(GRCdisplay& display, const GRCpoint& origin) {
  WICcontainer::draw(display, origin);
  GRCtext text;
  text.setFont(&captionFont_, 0);
  text.setColors(kCaptionColour, kTransparent, 0);
  text.setText("TL DST:");
  // The box is 103 - 8 = 95 wide and starts at the page's origin, above the backfeed selector at y
  // 16.
  text.place(origin, {kDstCaptionWidth, kDstCaptionHeight}, 2, 0);
  display.draw(text);
  text.setText("TL SRC:");
  // Placed relative to the transmit entry, at y 48 - 11 = 37, so it follows if the entry is moved.
  text.place(origin + GRCpoint(transmitEntry->x, transmitEntry->y - kSrcCaptionLift), {0, 0}, 0, 0);
  display.draw(text);
}

// The new value is read through the pointer because the variable doesn't hold it yet; a call with
// null carries no value and is passed over.
void R7networkTLnet::onSvarSet(QNTsvarfUlong* variable, uint32_t* value) {
  if (variable != static_cast<QNTsvarfUlong*>(backfeed) || value == nullptr) return;
  receiveList->setEnabled(*value == 0);
}
