// The base of every control of the front panel's user interface: geometry relative to the
// parent, the parent link through which changes travel upwards, the three drawing entries
// of the repaint loop, the two-pass key protocol, focus acceptance, the id (also the help
// text id) and the message agent that receives keys nobody handled. Also the key message,
// the value agents through which controls report to their owners, the position agent that
// lists feed their scroll indicators from, and the layout helpers for rows of controls.
// Single-threaded: the whole tree lives on the user interface's select loop.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "QNFTlib/strings/QNTastrc.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCpoint.h"
#include "graphics/GRCrect.h"

class WICkeyxltBase;
class WICctrlMsgAgent;
class WICcButtonBase;

// Notification codes a control sends to its parent.
enum WICnotifyCode : int {
  kWicChanged = 0,
  kWicGone = 1,
  kWicRaise = 2,
  kWicHide = 3,
  kWicShow = 4,
  kWicTakeFocus = 5,
};

// Key code of a point event (the message carries a display position).
inline constexpr int32_t kWicPointKey = 4096;
// Added to a key code when the key is released.
inline constexpr int32_t kWicReleaseKey = 256;

// One key event on its way through the tree. A message with a negative code starts
// handled and is never acted on; whoever acts on a message sets handled.
struct WICkeyMsg {
  explicit WICkeyMsg(int32_t keyCode, int32_t px = 0, int32_t py = 0)
      : code(keyCode), x(px), y(py), handled(keyCode < 0) {}
  int32_t code;
  int32_t x;
  int32_t y;
  bool handled;
};

class WICctrlBase {
 public:
  WICctrlBase() = default;
  WICctrlBase(const WICctrlBase&) = delete;
  WICctrlBase& operator=(const WICctrlBase&) = delete;

  // Hands code and sender to the parent; 0 without one.
  virtual int notify(int code, WICctrlBase* sender);
  // Tells the parent code 1 (gone) before anything else.
  virtual ~WICctrlBase();
  // Stores the size, then reports code 0 through the control's own notify.
  virtual void setSize(const GRCpoint& size);
  // This control when its id matches and it is not the asker; otherwise the parent's
  // search (unless the parent is the asker); else null.
  virtual WICctrlBase* findById(int32_t id, WICctrlBase* asker);
  // Paints the whole control with its top-left corner at origin.
  virtual void draw(GRCdisplay& display, const GRCpoint& origin) = 0;
  // Repaints what changed since the last paint: here the whole control.
  virtual void redraw(GRCdisplay& display, const GRCpoint& origin);
  // Draws only when the control's rectangle meets a used slot of the display's dirty list.
  virtual void drawClipped(GRCdisplay& display, const GRCpoint& origin);
  // First pass (toAgent false): act on the key; second pass: offer it to the agent.
  virtual void onKey(WICkeyMsg& message, bool toAgent);
  virtual int reserved1() { return 0; }
  virtual int reserved2() { return 0; }
  // True when the control takes (or gives up) the focus; a plain control never does.
  virtual bool setFocus(bool on);

  // Calls the agent with an unhandled message; does not mark it handled.
  void sendToAgent(WICkeyMsg& message);
  // Null stores the empty text; the text is not copied.
  void setLabel(const char* text) { label_ = text != nullptr ? text : ""; }
  const char* label() const { return label_; }

  // The position plus those of every ancestor.
  GRCpoint absolutePosition() const;
  // Strips of width n outside the control, in the parent's coordinates.
  GRCrect rectRightOf(int32_t n) const { return {grcWrap(int64_t{x} + width), y, n, height}; }
  GRCrect rectAbove(int32_t n) const { return {x, grcWrap(int64_t{y} - n), width, n}; }
  GRCrect rectLeftOf(int32_t n) const { return {grcWrap(int64_t{x} - n), y, n, height}; }

  GRCpoint position() const { return {x, y}; }
  GRCpoint size() const { return {width, height}; }
  GRCrect rect() const { return {x, y, width, height}; }

  WICctrlBase* parent = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  const WICkeyxltBase* keyTranslator = nullptr;
  int32_t id = 0;
  WICctrlMsgAgent* messageAgent = nullptr;

 private:
  const char* label_ = "";
};

// Receives the keys that no control of a tree handled (second pass).
class WICctrlMsgAgent {
 public:
  virtual void onMessage(WICctrlBase* sender, WICkeyMsg& message);
  virtual ~WICctrlMsgAgent() = default;
};

// Direction of a reported value: a tentative choice, a commit, a cancel.
enum WICvalueDirection : int { kWicTentative = 0, kWicCommitted = 1, kWicCancelled = -1 };

// Lists, grids, selectors and sliders report their value through it.
class WICintvalAgent {
 public:
  virtual void valueChanged(WICctrlBase* control, int tag, int oldValue, int newValue,
                            int direction) = 0;

 protected:
  ~WICintvalAgent() = default;
};

// Text boxes report their text; setByProgram is 1 for a program's set, 0 for the user's.
template <class T>
class WICvalueAgent {
 public:
  virtual void valueChanged(WICctrlBase* control, const T& value, int setByProgram) = 0;

 protected:
  ~WICvalueAgent() = default;
};

// Buttons: event 0 pressed, 1 released, 2 a third event no control sends.
class WICcButtonHandler {
 public:
  virtual void onButton(WICcButtonBase* button, int event) = 0;

 protected:
  ~WICcButtonHandler() = default;
};

// The control a list reports its scroll position to (the scroll indicator draws it).
class WICcPositionAgent : public WICctrlBase {
 public:
  WICcPositionAgent() = default;
  // False when all three are unchanged; else stores them and reports code 0 once.
  bool set(int32_t newPosition, int32_t newPage, int32_t newCount);
  // The scroll thumb on a track: false (outputs untouched) while nothing is set.
  bool thumb(int32_t track, int32_t minimum, int32_t& offset, int32_t& length) const;

  bool selectionBased = true;
  int32_t position = -1;
  int32_t count = -1;
  int32_t page = -1;
};

// Row layouts: each places the controls (x and the common y) and reports code 0 for each.
// The list ends at its first null entry.
using WICctrlList = std::initializer_list<WICctrlBase*>;
// Equal gaps before, between and after the controls.
void WICarrangeRow(int32_t width, int32_t y, WICctrlList controls);
// Side by side with a fixed gap, the group centred.
void WICarrangeCentered(int32_t width, int32_t y, int32_t gap, WICctrlList controls);
// The first control at the margin, the space left shared out between the controls.
void WICarrangeSpread(int32_t width, int32_t y, int32_t margin, WICctrlList controls);

// Two parallel coordinate tables handed out in turn.
class WICpointCycle {
 public:
  // The tables when both are given and count is above 0, else the single point (0, 0).
  void init(const int32_t* xs, const int32_t* ys, int32_t count);
  GRCpoint next();

 private:
  const int32_t* xs_ = nullptr;
  const int32_t* ys_ = nullptr;
  int32_t count_ = 0;
  int32_t next_ = 0;
};
