/*
 * Turns the list into a chain inside one private copy: each separator byte is replaced by the
 * distance to the next one, and lookups hop along these distances. To hand out a word as a
 * terminated text, the byte after it is temporarily set to NUL and put back before the next walk.
 */
#include "QNFTlib/strings/QNTwordList.h"

#include <cstring>
#include <strings.h>

QNTwordList::QNTwordList(const char* list, int firstValue, int notFound) {
  set(list, firstValue, notFound);
}

QNTwordList::~QNTwordList() { delete[] data_; }

void QNTwordList::set(const char* list, int firstValue, int notFound) {
  delete[] data_;
  data_ = nullptr;
  cutPos_ = 0;
  savedChar_ = 0;
  count_ = 0;
  firstValue_ = firstValue;
  notFound_ = notFound;
  if (list == nullptr) return;
  const size_t length = std::strlen(list);
  if (length < 2) return;
  // Each separator becomes the distance to the next one (a word's length
  // + 1) as a signed byte, so a longer word cannot be stored: the list is
  // refused rather than walked backwards.
  char* copy = new char[length + 1];
  std::memcpy(copy, list, length + 1);
  const char separator = list[0];
  int words = 0;
  for (size_t start = 0; start < length;) {
    size_t end = start + 1;
    while (end < length && list[end] != separator) ++end;
    if (end - start - 1 > kMaxWordLength) {
      delete[] copy;
      return;
    }
    // For ":none:conso" byte 0 becomes 5 and byte 5 becomes 6, which leads to the end at 11.
    copy[start] = static_cast<char>(end - start);
    ++words;
    start = end;
  }
  data_ = copy;
  count_ = words;
}

void QNTwordList::restoreCut() {
  // Position 0 holds the first distance and is never cut, so 0 can mean that no cut is open.
  if (cutPos_ != 0) data_[cutPos_] = savedChar_;
  cutPos_ = 0;
}

void QNTwordList::cutAfter(int wordStart) {
  cutPos_ = wordStart + static_cast<signed char>(data_[wordStart]);
  savedChar_ = data_[cutPos_];
  data_[cutPos_] = 0;
}

const char* QNTwordList::word(int value, const char* dflt) {
  if (data_ == nullptr) return dflt;
  // The open cut may cover a distance byte; walking over its NUL would add 0 and stay in place.
  restoreCut();
  // The subtraction is done in 64 bits because a negative firstValue_ could overflow an int.
  if (value < firstValue_ || static_cast<int64_t>(value) - firstValue_ >= count_) return dflt;
  int at = 0;
  for (int index = value - firstValue_; index > 0; --index)
    at += static_cast<signed char>(data_[at]);
  cutAfter(at);
  return data_ + at + 1;
}

int QNTwordList::find(const char* word, bool caseSensitive) {
  if (word == nullptr || data_ == nullptr) return notFound_;
  restoreCut();
  int at = 0;
  for (int index = 0; index < count_; ++index) {
    cutAfter(at);
    const char* candidate = data_ + at + 1;
    const bool equal =
        caseSensitive ? std::strcmp(candidate, word) == 0 : strcasecmp(candidate, word) == 0;
    // The next word's position must be taken before restoreCut sets cutPos_ to 0.
    const int next = cutPos_;
    restoreCut();
    if (equal) return firstValue_ + index;
    at = next;
  }
  return notFound_;
}
