#include "app/ui/wizard/R7wizardLists.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/GRCboxB.h"
#include "graphics/GRCboxF.h"
#include "graphics/GRCerrors.h"
#include "graphics/GRCroundrectF.h"
#include "graphics/GRCtext.h"

namespace {

// The gauge: frame width, track inset and track length of a full level.
constexpr int32_t kGaugeWidth = 28;
constexpr int32_t kTrack = 24;
constexpr int32_t kFullLevel = 255;
constexpr int32_t kEncryptionColumn = 30;
constexpr uint32_t kGaugeIdle = 12;
constexpr uint32_t kGaugeEditing = 15;
constexpr const char* kCutSuffix = "...";

void drawText(GRCdisplay& display, const WICcMultiText1& list, const QNTastr& shown,
              const GRCpoint& position, const GRCpoint& size) {
  if (shown.isEmpty()) return;
  GRCfont font = list.font();
  GRCtext text;
  text.setFont(&font, 0);
  text.setColors(list.textColour(list.state()), kGrcNoColour, 0);
  text.setLetterSpacing(static_cast<uint16_t>(std::max(list.letterSpacing(), 0)));
  text.setText(shown.text());
  text.place(position, size, 0, 1);
  display.draw(text);
}

}  // namespace

// SSIDlist2

const char* SSIDlist2::encryptionText(uint32_t code) {
  static const char* const texts[] = {"-", "WEP", "WPA", "WPA2", "?"};
  return code < 5 ? texts[code] : texts[4];
}

void SSIDlist2::selectionChanged(int32_t line, int /*direction*/) {
  const Rec* at = line >= 0 ? item(line) : nullptr;
  if (at != nullptr) chosenName = at->text;
}

void SSIDlist2::fill(const QNTvector<WifiScanResult>& results) {
  clearItems();
  for (int i = 0; i < results.count(); ++i) {
    const WifiScanResult& r = *results.at(i);
    addItem(r.ssid, static_cast<int32_t>((static_cast<uint32_t>(r.level) << 8) | r.encryption), 0);
  }
  setSelection(0);
  setEditing(true);
}

void SSIDlist2::selectName(const QNTastrc& text) {
  chosenName = QNTastr(text);
  for (int32_t i = 0; i < itemCount(); ++i) {
    if (item(i)->text == chosenName) {
      setSelection(i);
      return;
    }
  }
}

void SSIDlist2::drawItem(GRCdisplay& display, const GRCpoint& linePosition,
                         const GRCpoint& lineSize, const Rec& rec, int flags) {
  if (!font().isValid()) return;
  const int32_t inset = std::max(textInset(), 0);
  const bool selected = (flags & kSelectedLine) != 0;
  uint32_t gauge = kGaugeIdle;
  if (isEditing()) {
    gauge = kGaugeEditing;
    if (selected) {
      GRCroundrectF box(linePosition, lineSize, highlightColour(), 0);
      display.draw(box);
      gauge = highlightColour();
    }
  }
  const int32_t x = linePosition.x + inset;
  const int32_t y = linePosition.y;
  const int32_t h = lineSize.y;
  GRCboxB frame({x, y}, {kGaugeWidth, h}, 0, 1);
  display.draw(frame);
  GRCboxF body({x + 1, y + 1}, {kGaugeWidth - 2, h - 2}, gauge);
  display.draw(body);
  const int32_t level = std::clamp(rec.flags >> 8, 0, kFullLevel);
  if (level * kTrack / kFullLevel > 0) {
    GRCboxF bar({x + 2, y + 2}, {level * kTrack / kFullLevel, h - 4}, 0);
    display.draw(bar);
  }
  drawText(display, *this, QNTastr(encryptionText(static_cast<uint32_t>(rec.flags & 0xFF))),
           {x + kEncryptionColumn, y}, {kEncryptionColumn, h});

  QNTastr name(selected && !isEditing() ? ">" : " ");
  name += rec.text;
  font().fitText(name, letterSpacing(), lineSize.x - kNameColumn, kCutSuffix);
  drawText(display, *this, name, {x + kNameColumn, y}, {lineSize.x - kNameColumn - inset, h});
}

// TLrcvSelect2

QNTastr TLrcvSelect2::itemText(const QNTtlStrmMgrBase::STI& entry) {
  QNTastr text = QNTastr::fromInt64(std::llabs(static_cast<long long>(entry.number)));
  text += !entry.available && entry.number != 0 ? "? " : " ";
  if (entry.number < 0) text += "To: ";
  text += entry.name;
  return text;
}

void TLrcvSelect2::setStreams(const QNTvector<QNTtlStrmMgrBase::STI>& list) {
  if (isEditing()) return;
  clearItems();
  int32_t line = 0;
  for (int i = 0; i < list.count(); ++i) {
    const QNTtlStrmMgrBase::STI& entry = *list.at(i);
    addItem(itemText(entry), entry.number, 0);
    if (entry.number == chosenStream) line = i;
  }
  setSelection(line);
  notify(kWicChanged, this);
}

void TLrcvSelect2::selectionChanged(int32_t /*line*/, int direction) {
  if (direction != 1) return;
  const Rec* at = selection() >= 0 ? item(selection()) : nullptr;
  chosenStream = at != nullptr ? at->flags : 0;
}
