// Key translation: a control never looks at the panel's raw key codes; its translator maps
// the key of a message to a small logical code whose meaning the control defines. The
// eleven translators of the user interface are constant objects made before main and
// shared by every control. Releases (code + 256) are in no table and translate to -1.
#pragma once

#include <cstdint>

#include "widgets/WICctrlBase.h"

class WICkeyxltBase {
 public:
  // The logical code, or -1 when the key means nothing here.
  virtual int translate(const WICkeyMsg& message) const = 0;

 protected:
  constexpr WICkeyxltBase() = default;
  ~WICkeyxltBase() = default;
};

// A list of key codes ended by -1; a key's logical code is its index. -2 reserves an index
// and never matches. A run above 0 extends the last entry: last + d gives its index + d.
class WICkeyxlt1 final : public WICkeyxltBase {
 public:
  constexpr WICkeyxlt1(const int32_t* keys, int32_t keyRun) : list(keys), run(keyRun) {}
  int translate(const WICkeyMsg& message) const override;

  const int32_t* list;
  int32_t run;
};

// (key, logical code) pairs ended by a pair of two negative values; a run above 0 extends
// the last pair: its key + d gives its code + d.
class WICkeyxlt2 final : public WICkeyxltBase {
 public:
  struct Pair {
    int32_t key;
    int32_t code;
  };
  constexpr WICkeyxlt2(const Pair* table, int32_t keyRun) : pairs(table), run(keyRun) {}
  int translate(const WICkeyMsg& message) const override;

  const Pair* pairs;
  int32_t run;
};

// Windows and the desktop: next, previous, point, escape, help key, phonebook, dial,
// disconnect.
extern const WICkeyxlt1 WICxltWindow;
extern const WICkeyxlt1 WICxltButton;
extern const WICkeyxlt1 WICxltSelector;
extern const WICkeyxlt1 WICxltList;
extern const WICkeyxlt2 WICxltListJump;
extern const WICkeyxlt1 WICxltIPentry;
extern const WICkeyxlt1 WICxltTextEntry;
extern const WICkeyxlt2 WICxltNumberEntry;
extern const WICkeyxlt2 WICxltDigitEntry;
extern const WICkeyxlt1 WICxltSpareA;
extern const WICkeyxlt1 WICxltSpareB;
