// A participant of QNTselectSet: before every wait it adds what it wants to wait for in
// its present state (a descriptor for reading or writing, a deadline), and it is called
// for every event of those entries. Not registered anywhere: it adds itself anew before
// each wait, so nothing has to be removed when its state changes or it goes away.
#pragma once

#include <cstdint>

class QNTselectSet;

class QNTselectHolder {
 public:
  // The events handed to onSelect.
  static constexpr int kReadable = 1;
  static constexpr int kWritable = 2;
  static constexpr int kExceptional = 4;
  static constexpr int kTimeout = 8;

  QNTselectHolder() = default;
  QNTselectHolder(const QNTselectHolder&) = delete;
  QNTselectHolder& operator=(const QNTselectHolder&) = delete;
  virtual ~QNTselectHolder() = default;

  // Adds this holder's entries for the next wait; nowUs is the caller's clock reading.
  virtual void addToSelect(QNTselectSet& set, int64_t nowUs) = 0;
  // One event of an entry of this holder, with the entry's user word and the time read
  // after the wait.
  virtual void onSelect(int event, uint32_t userWord, int64_t nowUs) = 0;
};
