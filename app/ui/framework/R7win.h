// The base of every full-screen window of the front panel's user interface: the
// controls grouped into pages of which one is shown at a time, the scroll indicator at
// the right edge, the window keys (knob turns step the focus and page, ESC brings the
// default control forward, the phonebook, dial and disconnect keys open their windows
// from anywhere, the help key shows the focused control's help text), the factories of
// the standard controls in the common look and the 16-pixel row and cell layout.
// Windows reach the rest of the system only through the system model.
// Single-threaded: every window lives on the user interface's select loop.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/containers/QNTvector2.h"
#include "graphics/GRCfont.h"
#include "graphics/GRCrect.h"
#include "widgets/WICcMultiTxtBase.h"
#include "widgets/WICcScollIndic2.h"
#include "widgets/WICcontainer.h"
#include "widgets/WICctrlBase.h"
#include "widgets/WICpalette.h"

class R7sysifc;
class WICcButton2;
class WICcCombined1;
class WICcMultiText1;
class WICcMultiText1svS;
class WICcMultiText1svU;
class WICcTextbox2sv;
class WICcIPnumber2sv;

// Ids of the windows the window keys bring forward.
namespace R7winId {
inline constexpr int32_t kPhonebook = 4;
inline constexpr int32_t kDisconnect = 5;
inline constexpr int32_t kMainMenu = 6;
inline constexpr int32_t kSystemSetup = 14;
inline constexpr int32_t kPopup = 15;
inline constexpr int32_t kManualDial = 29;
}  // namespace R7winId

class R7win : public WICcontainer, public WICcButtonHandler, public WICctrlMsgAgent {
 public:
  using Controls = QNTvector2<WICctrlBase*>;
  // One page: the controls shown together. The window owns them; the page only lists.
  class Cpage {
   public:
    explicit Cpage(const Controls& list) : controls(list) {}
    Controls controls;
  };

  // Logical codes of the window's key translator.
  enum Key : int {
    kKeyNext = 0,
    kKeyPrevious = 1,
    kKeyPoint = 2,
    kKeyEscape = 3,
    kKeyHelp = 4,
    kKeyPhonebook = 5,
    kKeyDial = 6,
    kKeyDisconnect = 7,
  };

  // Geometry of the panel the windows fill.
  static constexpr int32_t kScreenWidth = 256;
  static constexpr int32_t kScreenHeight = 64;
  static constexpr int32_t kRowHeight = 16;
  // The indicator width every window uses.
  static constexpr int32_t kScrollbarWidth = 6;
  // The look of the factories' controls: text colours and frame shades.
  static constexpr uint32_t kTransparent = 0x1000000;

  explicit R7win(R7sysifc* sysifc);
  // Tells the indicator it is gone and drops the page lists; the container then deletes
  // the owned controls.
  ~R7win() override;

  void redraw(GRCdisplay& display, const GRCpoint& origin) override;
  void onKey(WICkeyMsg& message, bool toAgent) override;
  // Fills the area with black and draws the indicator (when it has a size).
  void drawBackground(GRCdisplay& display, const GRCpoint& origin, const GRCrect& area) override;
  // The help key of a control whose message agent is this window: its help text in the
  // popup (the pool's fall-back text for an id without one).
  void onMessage(WICctrlBase* sender, WICkeyMsg& message) override;

  // Pages. addPage takes over the listed controls (already children of the window) and
  // empties the caller's list; an empty list is ignored. A page after the first is
  // hidden at once; the first page added becomes current.
  void addPage(Controls& controls);
  // False for n out of range; true when n is current already (nothing happens) or
  // after the switch.
  bool showPage(int32_t n);
  // The next or previous page; false without a current page or a page that way.
  bool stepPage(bool forward);
  // Shows every control of the page and focuses its first (forward) or last control.
  void showPageControls(int32_t page, bool forward);
  // The knob: the focus with wrap for fewer than two pages, else the page.
  bool stepFocus(bool forward);
  int32_t pageCount() const { return pages.count(); }
  const Cpage* page(int32_t n) const { return n < 0 ? nullptr : pages.at(n); }

  // Raise, take focus and show the control of that id (0 or below: the default id).
  void focusControl(int32_t controlId);
  // The same three notifications for a control or window; nothing for null.
  static void activate(WICctrlBase* control);

  // Places the indicator at the right edge, w wide and the screen high.
  void setScrollbarWidth(int32_t w);
  // Feeds the indicator: (focus index, controls on the page, children) with a focused
  // control, else (current page, 1, pages).
  void updateScrollbar();
  // Draws the indicator when it changed (or always with force) and has a size.
  void drawScrollbar(GRCdisplay& display, const GRCpoint& origin, bool force);

  // Row n across the window less the indicator, and the left or right half of it.
  GRCrect rowRect(int32_t row) const;
  GRCrect cellRect(bool right, int32_t row) const;

  // Factories of the standard controls in the common look; the window positions each,
  // adds it as an owned child and lists it in a page. The bound ones are unattached.
  WICcButton2* newButton(const GRCfont& font);
  WICcButton2* newButtonSized(const char* caption, const GRCpoint& size, const GRCfont& font);
  WICcButton2* newButtonAt(const char* caption, const GRCrect& rect, const GRCfont& font);
  WICcMultiText1* newSelector(const GRCfont& font);
  WICcMultiText1svS* newSelectorS(const GRCfont& font);
  WICcMultiText1svU* newSelectorU(const GRCfont& font);
  WICcTextbox2sv* newTextEntry(const GRCfont& font);
  WICcIPnumber2sv* newIPentry(const GRCfont& font);
  // A row of a label labelWidth wide in font and control beside it, placed at rect,
  // added as an owned child and listed in page.
  WICcCombined1* addLabelledRow(Controls& page, const GRCrect& rect, const char* label,
                                int32_t labelWidth, const GRCfont& font, WICctrlBase* control);

  // The UI palette every control carries: the identity table of 16 grey levels.
  static const WICpalette& uiPalette();

  // ESC brings this control forward (the main menu unless the window sets another).
  int32_t defaultId = R7winId::kMainMenu;
  QNTvector<Cpage> pages;
  // The visible page, -1 while there is none.
  int32_t currentPage = -1;
  // Set by every page change: the next redraw paints the whole window.
  bool fullRedraw = false;
  R7sysifc* sysifc;
  WICcScollIndic2 scrollbar;
  // Whether the indicator must be drawn again.
  bool scrollbarChanged = true;
  WICcMultiTxtBase::SkipAgentASCII skipAgent;

 private:
  void hidePage(int32_t n);
  // The window the key of that code opens, or 0.
  static int32_t targetOf(int code);
};
