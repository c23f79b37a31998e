// A growable array of fixed-size elements in one contiguous block, grown by a fixed
// number of elements at a time. Not for objects with constructors: elements are bytes.
#pragma once

#include <cstdint>
#include <memory>

class QNTelemArray {
 public:
  // elemSize 0 counts as 1; growBy 0 means 4096 / elemSize elements, at least 1.
  QNTelemArray(int elemSize, int growBy);

  // The element's address, or null for an index outside 0..count-1.
  uint8_t* at(int index);
  // Copies elemSize bytes in before position; a negative position or one at or beyond
  // count appends.
  void insert(const void* element, int position);
  // Removes the element and closes the gap; an index outside 0..count-1 does nothing.
  void remove(int index);
  // Shrinks the block to max(count, growBy) elements when that frees at least growBy.
  void compact();

  int count() const { return count_; }
  int capacity() const { return capacity_; }
  int elemSize() const { return elemSize_; }
  int growBy() const { return growBy_; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  int elemSize_;
  int capacity_;
  int count_ = 0;
  int growBy_;
};
