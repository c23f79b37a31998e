// The line history of a console: entries packed newest first as NUL-terminated texts
// in one buffer, an empty text ending the list, with a browsing cursor and prefix
// search. Adding moves everything back; what passes the end of the buffer is lost.
#pragma once

#include <memory>

class QNTlineHistory {
 public:
  static constexpr int kAdded = 0;
  static constexpr int kTooLong = -1;
  static constexpr int kPresent = -2;

  QNTlineHistory() = default;
  explicit QNTlineHistory(int size) { init(size); }

  // A zeroed buffer of its own.
  void init(int size);
  // The caller's buffer (kept, not owned), zeroed.
  void init(char* buffer, int size);
  void clear();
  // kAdded (also for an empty text, which adds nothing), kTooLong, or kPresent (with
  // unique: an older equal entry moved to the front).
  int add(const char* text, bool unique);
  // Entry n (0 = newest), or null.
  const char* entryAt(int n) const;
  // The entry after the given one (the newest for null), null at the end.
  const char* after(const char* entry) const;
  // Browsing: the entry reached, or null (cursor unchanged).
  const char* older();
  const char* newer();
  const char* olderMatching(const char* prefix);
  const char* newerMatching(const char* prefix);
  const char* cursor() const { return cursor_; }
  void resetCursor() { cursor_ = nullptr; }
  void setCaseSensitive(bool on) { caseSensitive_ = on; }
  bool caseSensitive() const { return caseSensitive_; }
  int size() const { return size_; }

 private:
  // The entry before the given one, null for the newest.
  const char* before(const char* entry) const;
  bool matches(const char* entry, const char* prefix) const;
  bool equal(const char* a, const char* b) const;

  std::unique_ptr<char[]> own_;
  char* buffer_ = nullptr;
  int size_ = 0;
  const char* cursor_ = nullptr;
  bool caseSensitive_ = false;
};
