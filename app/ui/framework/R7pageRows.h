// What the network and directory-server pages build their pages from: a labelled row
// (a label column and the control on one of the window's 16-pixel rows), the number
// entry of a port or a TTL (digits only, no multi-tap, an empty text standing for a
// default value and showing its hint), and the page being filled. Each control becomes
// an owned child of the window and a member of the page in the order it is added, which
// is the order of focus steps.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "app/ui/framework/R7win.h"
#include "graphics/GRCfont.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcTextbox2sv.h"

class WICcButton2;
class WICcCombined1;
class WICcMultiText1;
class WICcScollIndic2;

class R7pageRows {
 public:
  // The help id of a control that has none (and no message agent).
  static constexpr int32_t kNoHelp = 0;
  static constexpr int32_t kTapTimeoutMs = 1000;

  // Fonts: F9x5p for labels, captions and items, F9x5m for the text of the entries.
  explicit R7pageRows(R7win& window);

  // The row of the page being filled: control behind a label column of labelWidth pixels
  // on row of the window. With a help id the row carries it and the window as message
  // agent, so that the help key shows its text.
  WICcCombined1* row(int32_t rowIndex, const QNTastrc& label, int32_t labelWidth,
                     WICctrlBase* control, int32_t helpId = kNoHelp);
  // A button of the page on rect (a cell or a row of the window).
  WICcButton2* button(const char* caption, const GRCrect& rect, int32_t helpId = kNoHelp);
  // A control of the page as it is placed, or moved to rect first.
  void place(WICctrlBase* control, int32_t helpId = kNoHelp);
  void place(WICctrlBase* control, const GRCrect& rect, int32_t helpId = kNoHelp);
  // Closes the page being filled and feeds the scroll indicator.
  void closePage();

  // Selectors of the list string (":Off:On", item i value i) bound to a variable.
  WICcMultiText1svU* selectorU(const char* items, int32_t variable);
  WICcMultiText1svS* selectorS(const char* items, int32_t variable);
  // A text entry bound to a text variable; a masked one shows "*" for each character.
  WICcTextbox2sv* textEntry(int32_t variable, bool masked = false);
  // A text entry bound to no variable.
  WICcTextbox2sv* freeEntry(bool masked = false);

  // A number entry bound to a variable; an empty text stands for emptyValue and shows
  // hint while the entry is not being edited.
  template <class Box>
  Box* numberEntry(int32_t variable, typename Box::Value emptyValue, const char* hint) {
    auto* entry = new Box();
    styleNumberEntry(*entry);
    entry->setEmptyValue(true, emptyValue);
    entry->setHint(hint);
    bind(*entry, variable);
    return entry;
  }

  // The look of the lists of networks, groups and devices: F9x5p text 5 pixels in,
  // colours 15, 0, 0, highlight 8, frame shades 3, 12, 15, margins 3 and 3, as many lines
  // as the font fits, edit mode, no arrows. The list reports to agent with tag 0.
  void styleList(WICcMultiText1& list, WICintvalAgent* agent) const;
  // The list's scroll indicator, an owned child of the window at place, fed once.
  WICcScollIndic2* listIndicator(WICcMultiText1& list, const GRCrect& place) const;

  const GRCfont& labelFont() const { return labelFont_; }
  const GRCfont& entryFont() const { return entryFont_; }

 private:
  // Attaches a variable to the model's variables under its id.
  void bind(QNTsvarBase& control, int32_t variable) const;
  void styleNumberEntry(WICcTextbox2& entry) const;

  R7win& window_;
  GRCfont labelFont_;
  GRCfont entryFont_;
  R7win::Controls page_;
};
