// Helpers of the list, selector and grid tests: an agent that records every report, a
// parent that counts the changes its child reports, and a translator with a key for
// every logical code of the lists.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "widgets/WICctrlBase.h"
#include "widgets/WICkeyxlt.h"

namespace listtest {

// Keys of kAllCodes beyond the knob and escape keys.
enum Key : int {
  kKnobBack = 12,
  kKnobForward = 13,
  kKnobPress = 14,
  kEscape = 15,
  kAcceptKey = 100,
  kLastKey = 101,
  kFirstKey = 102,
  kPageDownKey = 103,
  kPageUpKey = 104,
};

// Logical codes 0..8 of the lists: press, accept, cancel, next, previous, last, first,
// page down, page up.
inline constexpr int32_t kAllCodesTable[] = {kKnobPress, kAcceptKey, kEscape,   kKnobForward,
                                             kKnobBack,  kLastKey,   kFirstKey, kPageDownKey,
                                             kPageUpKey, -1};
inline const WICkeyxlt1 kAllCodes(kAllCodesTable, 0);

// (old, new, direction) of each report.
using Report = std::tuple<int, int, int>;

class RecordingAgent : public WICintvalAgent {
 public:
  void valueChanged(WICctrlBase* control, int tag, int oldValue, int newValue,
                    int direction) override {
    lastControl = control;
    lastTag = tag;
    reports.emplace_back(oldValue, newValue, direction);
  }
  std::vector<Report> reports;
  WICctrlBase* lastControl = nullptr;
  int lastTag = -1;
};

// Counts the changes (code 0) its children report.
class ChangeCounter : public WICctrlBase {
 public:
  int notify(int code, WICctrlBase* /*sender*/) override {
    if (code == kWicChanged) ++changes;
    return 0;
  }
  void draw(GRCdisplay& /*display*/, const GRCpoint& /*origin*/) override {}
  int changes = 0;
};

// Sends each key in turn (first pass only) and tells which were handled: "H" or "U".
template <class List>
std::string press(List& list, const std::vector<int>& keys) {
  std::string handled;
  for (const int key : keys) {
    WICkeyMsg message(key);
    list.onKey(message, false);
    handled += message.handled ? 'H' : 'U';
  }
  return handled;
}

}  // namespace listtest
