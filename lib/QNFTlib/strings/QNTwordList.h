// A list of names given as one text whose first character is the separator
// (":none:conso:syslog:both" gives none = 0, conso = 1, ...), translating
// between small codes and their names. Words have at most 126 characters; a
// list with a longer word is refused and has no words. One list belongs to
// one thread: word() and find() rewrite its private copy.
#pragma once

#include <cstdint>

class QNTwordList {
 public:
  QNTwordList() = default;
  QNTwordList(const char* list, int firstValue, int notFound);
  ~QNTwordList();
  QNTwordList(const QNTwordList&) = delete;
  QNTwordList& operator=(const QNTwordList&) = delete;

  // Frees the previous copy, then as the constructor.
  void set(const char* list, int firstValue, int notFound);
  // The word of value, valid until the next call on this list; dflt when
  // there is none.
  const char* word(int value, const char* dflt);
  // firstValue + the index of the first word equal to word; notFound when none.
  int find(const char* word, bool caseSensitive);

  int count() const { return count_; }
  int firstValue() const { return firstValue_; }
  int notFound() const { return notFound_; }

  static constexpr int kMaxWordLength = 126;

 private:
  void restoreCut();
  void cutAfter(int wordStart);

  char* data_ = nullptr;
  int32_t cutPos_ = 0;
  char savedChar_ = 0;
  int32_t firstValue_ = 0;
  int32_t notFound_ = 0;
  int32_t count_ = 0;
};
