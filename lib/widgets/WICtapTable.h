// The multi-tap engine of the text entries: several presses of one keypad key cycle
// through that key's characters as on a telephone, another key accepts the pending one.
// A table is a text "NN" (the key count) followed by one group of characters per key,
// all groups of one length. Holds no text of its own: the table text must outlive it.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastrc.h"

class WICtapTable {
 public:
  // What a press asks of the text entry.
  enum Press : int {
    kNoKey = -1,        // not a key of the table (or no table)
    kInsert = 0,        // insert a new pending character
    kReplace = 1,       // replace the pending character
    kAcceptInsert = 2,  // accept the pending character, insert a new one after it
  };

  // False (and empty) unless the text splits into its key count of equal groups.
  bool load(const char* text);
  // Press key; the character to insert or put in place.
  int press(int key, char& character);
  // The pending character is left where it is; the next press starts a new one.
  void endPending() { tapIndex_ = -1; }
  void clear();

  bool isEmpty() const { return keyCount_ == 0; }
  bool isPending() const { return tapIndex_ >= 0; }
  // 0 when nothing is pending.
  char pendingChar() const;
  // The first character of the current key's group, 0 when none.
  char keyChar() const;
  int32_t keyCount() const { return keyCount_; }
  int32_t groupLength() const { return groupLength_; }
  int32_t currentKey() const { return currentKey_; }
  int32_t tapIndex() const { return tapIndex_; }

  // Digits first: key 2 gives 2, A, B, C, a, b, c.
  static const char* defaultTable();
  // Letters first: key 2 gives A, B, C, a, b, c, 2.
  static const char* lettersFirstTable();

 private:
  char at(int32_t key, int32_t index) const;

  QNTastrc table_;
  int32_t keyCount_ = 0;
  int32_t groupLength_ = 0;
  int32_t currentKey_ = -1;
  int32_t tapIndex_ = -1;
};
