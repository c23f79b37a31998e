// Numbered constant texts for the user interface: a pool that maps (id, sub-id) to a
// text with a fall-back text for ids that have none (the help texts, keyed by control
// id), and a plain numbered list of texts (the status pages' state names). Neither
// copies a text: both refer to static tables that live as long as the process.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTcompare2.h"
#include "QNFTlib/containers/QNTvector2.h"

class QNTstringPool;

namespace qntStringPool {
// One entry of the pool.
struct SD {
  int32_t id;
  int32_t subId;
  const char* text;
};
}  // namespace qntStringPool

// The entries in ascending (id, sub-id) order; equal keys in the order they were added.
class QNTstringPool : public QNTvector2<qntStringPool::SD> {
 public:
  using SD = qntStringPool::SD;
  // A table of {id, text} pairs, each with sub-id 0.
  struct IdText {
    int32_t id;
    const char* text;
  };
  // (id, sub-id) ascending.
  class CompSDrec : public QNTcompare2<SD> {
   public:
    bool less(const SD& a, const SD& b) const override {
      return a.id < b.id || (a.id == b.id && a.subId < b.subId);
    }
  };

  // Pairs up to the first one whose text is null; none for a null table. The tables
  // need not be sorted.
  explicit QNTstringPool(const IdText* table);
  explicit QNTstringPool(const SD* table);

  // The text of (id, sub-id); else the text of this id with the lowest sub-id below it;
  // else the default id's text for the same sub-id; null when the default id has none.
  const char* lookup(int32_t id, int32_t subId) const;

  // What callers pass when they have no sub-id.
  int32_t defaultSubId = 0;
  // The id whose text is the fall-back.
  int32_t defaultId = 0;

 private:
  void addEntry(const SD& entry);
  // The first position whose key is greater than (id, sub-id).
  int upperBound(int32_t id, int32_t subId) const;
};

// A numbered list of constant texts, not owned.
class QNTtextList {
 public:
  // An array ended by a null pointer; a null array gives no items.
  void set(const char* const* texts);
  // The text at n, or fallback outside 0..count-1.
  const char* item(int32_t n, const char* fallback) const;
  // The first index whose text equals text (byte-wise, or ignoring letter case); -1
  // when none or for a null text.
  int32_t find(const char* text, bool ignoreCase) const;
  bool isValid(int32_t n) const { return n >= 0 && n < count_; }
  int32_t count() const { return count_; }

 private:
  const char* const* items_ = nullptr;
  int32_t count_ = 0;
};
