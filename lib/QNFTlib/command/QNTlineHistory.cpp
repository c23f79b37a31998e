/*
 * Stores command lines back to back in one character buffer and walks them by their NULs. Forward
 * steps go through after(), while before() rescans from the newest entry because nothing links
 * backwards. The browsing calls move a cursor that is a pointer into the buffer, null meaning that
 * browsing has not begun. add() shifts the bytes under that pointer and therefore resets it first.
 */
#include "QNFTlib/command/QNTlineHistory.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

void QNTlineHistory::init(int size) {
  own_ = std::make_unique<char[]>(size > 0 ? size : 0);
  init(own_.get(), size);
}

void QNTlineHistory::init(char* buffer, int size) {
  // init(int) arrives here with own_'s own buffer, which must survive; for another buffer the
  // owned one is released.
  if (buffer != own_.get()) own_.reset();
  buffer_ = buffer;
  size_ = buffer != nullptr && size > 0 ? size : 0;
  caseSensitive_ = false;
  clear();
}

void QNTlineHistory::clear() {
  cursor_ = nullptr;
  if (size_ > 0) memset(buffer_, 0, size_);
}

bool QNTlineHistory::equal(const char* a, const char* b) const {
  return caseSensitive_ ? strcmp(a, b) == 0 : strcasecmp(a, b) == 0;
}

bool QNTlineHistory::matches(const char* entry, const char* prefix) const {
  // An empty prefix compares zero characters and so matches every entry, which turns the prefix
  // search into plain stepping.
  const size_t n = std::min(strlen(entry), strlen(prefix));
  return caseSensitive_ ? strncmp(entry, prefix, n) == 0 : strncasecmp(entry, prefix, n) == 0;
}

const char* QNTlineHistory::after(const char* entry) const {
  if (size_ == 0) return nullptr;
  const char* next = buffer_;
  // The length is bounded by the buffer's end, so the step does not read past it even when a text
  // has no NUL there.
  if (entry != nullptr) next = entry + strnlen(entry, buffer_ + size_ - entry) + 1;
  if (next >= buffer_ + size_ || *next == '\0') return nullptr;
  return next;
}

const char* QNTlineHistory::entryAt(int n) const {
  if (n < 0) return nullptr;
  const char* entry = after(nullptr);
  for (; entry != nullptr && n > 0; --n) entry = after(entry);
  return entry;
}

const char* QNTlineHistory::before(const char* entry) const {
  const char* previous = nullptr;
  for (const char* e = after(nullptr); e != nullptr && e != entry; e = after(e)) previous = e;
  return previous;
}

int QNTlineHistory::add(const char* text, bool unique) {
  cursor_ = nullptr;
  const int len = text != nullptr ? static_cast<int>(strlen(text)) : 0;
  if (len == 0) return kAdded;
  if (len + 1 > size_) return kTooLong;
  if (unique) {
    // Equal texts have equal lengths, so moving the earlier entries back fills the old slot
    // exactly. With "c", "b", "a" stored, adding "b" shifts the two bytes of "c" and gives "b",
    // "c", "a".
    for (const char* e = after(nullptr); e != nullptr; e = after(e)) {
      if (!equal(e, text)) continue;
      if (e == buffer_) return kPresent;
      // The entries before it move back over it; the text goes to the front.
      memmove(buffer_ + len + 1, buffer_, e - buffer_);
      memcpy(buffer_, text, len + 1);
      return kPresent;
    }
  }
  // In a buffer of 8 holding "abc" and "de", adding "xy" shifts by 3 and leaves a lone 'd' in the
  // last byte; the loop below clears it, so "xy" and "abc" remain.
  memmove(buffer_ + len + 1, buffer_, size_ - len - 1);
  memcpy(buffer_, text, len + 1);
  // An entry cut at the end of the buffer goes.
  for (int i = size_ - 1; i >= 0 && buffer_[i] != '\0'; --i) buffer_[i] = '\0';
  return kAdded;
}

const char* QNTlineHistory::older() {
  const char* entry = after(cursor_);
  if (entry != nullptr) cursor_ = entry;
  return entry;
}

const char* QNTlineHistory::newer() {
  // On the newest entry the cursor stays where it is, so before() is never asked for something in
  // front of it.
  if (cursor_ == nullptr || cursor_ == buffer_) return nullptr;
  cursor_ = before(cursor_);
  return cursor_;
}

const char* QNTlineHistory::olderMatching(const char* prefix) {
  // The search starts behind the cursor, so repeated calls go on to further matches; without a
  // match the cursor stays.
  for (const char* e = after(cursor_); e != nullptr; e = after(e)) {
    if (matches(e, prefix)) return cursor_ = e;
  }
  return nullptr;
}

const char* QNTlineHistory::newerMatching(const char* prefix) {
  if (cursor_ == nullptr) return nullptr;
  for (const char* e = before(cursor_); e != nullptr; e = before(e)) {
    if (matches(e, prefix)) return cursor_ = e;
  }
  return nullptr;
}
