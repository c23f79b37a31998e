// Keeps the most recent records of a fixed size in a ring: once it is full, every new
// record replaces the oldest. It survives a restart through a ring file: the records
// oldest first, nothing else, so the reader must know the record size. Not for
// records of varying size, and the layout of a record belongs to the user.
#pragma once

#include <cstdint>
#include <memory>

class QNTrecordRing {
 public:
  // Storage for slots records of recordSize bytes when both are 1 or more.
  QNTrecordRing(int recordSize, int slots);

  // Frees the storage, then as the constructor; the ring is empty.
  void reset(int recordSize, int slots);
  // Copies recordSize bytes into the next slot; nothing without storage or record.
  void add(const void* record);
  // The i-th oldest record, or null outside 0 to count() - 1.
  uint8_t* at(int i);

  // Writes the ring file, oldest record first, through a temporary file in the same
  // directory that then replaces the old file; 0, or a kRing code.
  [[nodiscard]] int save(const char* path);
  // Reads a ring file of this record size; the ring is then full, with as many slots
  // as the file has records. A missing, unreadable or misfitting file gives false and
  // an empty ring of the old size; so does, with true, an empty file.
  bool load(const char* path);

  int recordSize() const { return recordSize_; }
  int slots() const { return slots_; }
  int count() const { return count_; }

 private:
  // An empty ring with storage for slots records.
  void allocate(int slots);
  bool readFile(const char* path);

  std::unique_ptr<uint8_t[]> data_;
  int slots_ = 0;
  int recordSize_ = 0;
  int next_ = 0;
  int count_ = 0;
};
