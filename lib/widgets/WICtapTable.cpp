/*
 * Repeated presses of one key step through that key's group of characters. A table text starts
 * with two digits for the number of groups, and load works out the common group length from what
 * follows. press remembers the key and the tap index, and its answer tells the caller whether to
 * insert, to accept the previous character and insert, or to replace.
 */
#include "widgets/WICtapTable.h"

namespace {

// 12 keys of 10 characters each; the blanks after a group's repeated first character
// only pad the group.
constexpr char kDefault[] =
    "12"
    "0 +$&\"~0  "
    "1:/@!=|^\\1"
    "2ABCabc2  "
    "3DEFdef3  "
    "4GHIghi4  "
    "5JKLjkl5  "
    "6MNOmno6  "
    "7PQRSpqrs7"
    "8TUVtuv8  "
    "9WXYZwxyz9"
    "*()<>[]{}*"
    ".#,-_%?;'.";

constexpr char kLettersFirst[] =
    "12"
    "0 +$&\"~0  "
    "1:/@!=|^\\1"
    "ABCabc2A  "
    "DEFdef3D  "
    "GHIghi4G  "
    "JKLjkl5J  "
    "MNOmno6M  "
    "PQRSpqrs7P"
    "TUVtuv8T  "
    "WXYZwxyz9W"
    "*()<>[]{}*"
    "#.,-_%?;'#";

// Two count digits, twelve groups of ten and the terminator: one character too many or too few
// would shift the groups after it.
static_assert(sizeof kDefault == 2 + 12 * 10 + 1 && sizeof kLettersFirst == sizeof kDefault);

}  // namespace

const char* WICtapTable::defaultTable() { return kDefault; }
const char* WICtapTable::lettersFirstTable() { return kLettersFirst; }

void WICtapTable::clear() {
  table_.clear();
  keyCount_ = 0;
  groupLength_ = 0;
  currentKey_ = -1;
  tapIndex_ = -1;
}

bool WICtapTable::load(const char* text) {
  // Clearing first means that a rejected text leaves the table empty, not with its former
  // contents.
  clear();
  const QNTastrc whole(text);
  if (whole.length() <= 2) return false;
  const int32_t count = 10 * (whole.text()[0] - '0') + (whole.text()[1] - '0');
  if (count <= 0) return false;
  const QNTastrc rest(whole, 2);
  const int32_t length = rest.length() / count;
  if (length * count != rest.length()) return false;
  table_ = rest;
  keyCount_ = count;
  groupLength_ = length;
  return true;
}

char WICtapTable::at(int32_t key, int32_t index) const {
  // There is no range check here, so callers must pass a valid key and index. With groups of 10,
  // key 2 and index 3 read character 23.
  return table_.text()[key * groupLength_ + index];
}

int WICtapTable::press(int key, char& character) {
  if (isEmpty() || key < 0 || key >= keyCount_) return kNoKey;
  if (tapIndex_ < 0 || key != currentKey_) {
    const int answer = tapIndex_ < 0 ? kInsert : kAcceptInsert;
    currentKey_ = key;
    tapIndex_ = 0;
    character = at(key, 0);
    return answer;
  }
  ++tapIndex_;
  // A group ends at its length or where its first character comes back. For \"2ABCabc2  \" the
  // eighth press reaches index 7, finds 2 again and returns to index 0, so the padding is not
  // shown.
  if (tapIndex_ >= groupLength_ || at(key, tapIndex_) == at(key, 0)) tapIndex_ = 0;
  character = at(key, tapIndex_);
  return kReplace;
}

char WICtapTable::pendingChar() const {
  return tapIndex_ >= 0 && currentKey_ >= 0 ? at(currentKey_, tapIndex_) : '\0';
}

char WICtapTable::keyChar() const { return currentKey_ >= 0 ? at(currentKey_, 0) : '\0'; }
