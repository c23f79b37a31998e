// A list of text items on the list core: it owns the items, divides its height into
// lines, paints the lines shown through three hooks (frame, item, line height) and lets
// a keypad key jump to an item by its first letter. The look comes from a subclass
// (WICcMultiText1); with one line shown it is a selector, with more a scrolling list.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "QNFTlib/containers/QNTcompare2.h"
#include "QNFTlib/containers/QNTvector.h"
#include "QNFTlib/strings/QNTastr.h"
#include "widgets/WICcMultilineBase.h"

class GRCtext;

class WICcMultiTxtBase : public WICcMultilineBase {
 public:
  // One item: its text, flags the list does not interpret (only addItem sets them) and
  // the number it stands for.
  struct Rec {
    QNTastr text;
    int32_t flags = 0;
    int32_t value = 0;
  };
  // {value, text} records ended by one whose text is null or empty.
  struct ValueText {
    int32_t value;
    const char* text;
  };
  // {text, value} records ended by one whose text is null; an empty text is an item.
  struct TextValue {
    const char* text;
    int32_t value;
  };

  // Finds the line a key jumps to.
  class SkipAgentBase {
   public:
    virtual ~SkipAgentBase() = default;
    // The line index, or -1 when the key means no line.
    virtual int32_t find(const WICkeyMsg& message, const WICcMultiTxtBase& list) = 0;
  };
  // Jumps to the first item whose first character is at or after the key's character
  // (the last item when none is); unless exact case both are folded to upper case.
  class SkipAgentASCII : public SkipAgentBase {
   public:
    explicit SkipAgentASCII(bool exact = false) : exactCase(exact) {}
    int32_t find(const WICkeyMsg& message, const WICcMultiTxtBase& list) override;
    bool exactCase;
  };

  // Flags of drawItem.
  static constexpr int kSavedLine = 1;     // the line chosen when editing began, editing
  static constexpr int kSelectedLine = 2;  // the selected line

  WICcMultiTxtBase() = default;
  ~WICcMultiTxtBase() override = default;

  // Stores the size, reports code 0 and lays the lines out again.
  void setSize(const GRCpoint& size) override;
  // The frame, then the lines shown from the top line.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  // The list core's keys, then, while editing, a jump by the key's letter.
  void onKey(WICkeyMsg& message, bool toAgent) override;

  // The height of one line of text; below 1 when there is no font.
  virtual int32_t lineHeight() const = 0;
  virtual void drawFrame(GRCdisplay& display, const GRCpoint& origin) = 0;
  virtual void drawItem(GRCdisplay& display, const GRCpoint& linePosition, const GRCpoint& lineSize,
                        const Rec& item, int flags) = 0;
  // Asks the jump agent; -1 without one.
  virtual int32_t findByKey(const WICkeyMsg& message);

  // The number of lines the height is divided into; 0 or less: as many as the font
  // allows. Lays out again when it changes.
  void setVisibleLines(int32_t n);
  using WICcMultilineBase::setVisibleLines;
  void setMargins(int32_t horizontal, int32_t vertical);

  // Filling. Each one replaces (or, for addItem and removeItem, changes) the items,
  // then makes the count the number of items, selects line 0 without telling the
  // agent and leaves the editing state. None of them reports code 0.
  void addItem(const QNTastrc& text, int32_t flags, int32_t value);
  // Pieces of a text whose first character is the separator (":Off:On"); item i gets
  // values[i], or i without values.
  void setItems(const QNTastrc& list, const int32_t* values);
  void setItemsFromTable(const ValueText* table);
  void setItemsFromEntries(const TextValue* table);
  // texts[i] with values[i] (or i), up to the first null or empty text.
  void setItemsFromArray(const char* const* texts, const int32_t* values);
  // The texts up to the first null or empty one; item i gets value i.
  void setItemList(std::initializer_list<const char*> texts);
  template <class... More>
  void setItemList(const char* first, More... more) {
    setItemList({first, static_cast<const char*>(more)...});
  }
  // The lines of text word-wrapped to the inner width with the measurer's font and
  // spacing, split at CR and at LF; line i gets value i.
  void setWrappedText(const QNTastrc& text, const GRCtext& measurer);
  // Removes every item and reports code 0; nothing when the list is empty.
  void clearItems();
  void removeItem(int32_t index);
  // Replaces the text and reports code 0; count and selection stay.
  void setItemText(int32_t index, const QNTastrc& text);
  // Sorts the items (a fixed shuffle first: equal keys always end the same way);
  // selection, top and state stay, nothing is reported.
  void sort(const QNTcompare2<Rec>& comparator);

  // Null outside the items; valid until the items change.
  const Rec* item(int32_t index) const { return items_.at(index < 0 ? items_.count() : index); }
  // A copy; the empty text outside the items.
  QNTastr itemText(int32_t index) const;
  int32_t itemCount() const { return items_.count(); }
  // The selected item's value; 0 while there is none (an empty list).
  int32_t selectedValue() const;
  // Selects the first item with value v (line v first when it has it) and reports
  // code 0; false, with nothing changed, when no item has it. The agent is not told.
  bool selectValue(int32_t v);

  void setJumpAgent(SkipAgentBase* jumper) { jumpAgent_ = jumper; }
  int32_t wantedLines() const { return wanted_; }
  // The pixels of one line as laid out.
  int32_t linePixels() const { return linePixels_; }
  int32_t horizontalMargin() const { return hMargin_; }
  int32_t verticalMargin() const { return vMargin_; }
  int32_t innerWidth() const { return width - 2 * hMargin_; }

 protected:
  // Divides the inner height into lines (after a size or line-count change).
  void layout();

 private:
  void appendItem(const char* text, int length, int32_t flags, int32_t value);
  void removeAll() { items_.clear(); }
  // The common end of every filling.
  void filled() { setCount(items_.count()); }

  QNTvector<Rec> items_;
  int32_t wanted_ = 1;
  int32_t linePixels_ = 0;
  int32_t hMargin_ = 0;
  int32_t vMargin_ = 0;
  SkipAgentBase* jumpAgent_ = nullptr;
};
