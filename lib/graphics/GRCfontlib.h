// Font libraries: named fonts handed out as font data. GRCfontlibS reads a constant
// "FONT" block in place: the magic, then entries of a big-endian 32-bit length (from
// this entry to the next), a 16-byte NUL-padded name and the font data; a length of
// FF FF FF FF ends it. Lookups by name ignore case.
#pragma once

#include <cstdint>

class GRCfontlibBase {
 public:
  virtual ~GRCfontlibBase() = default;
  virtual const uint8_t* findByName(const char* name) const = 0;
  // Index 0 or below: the first; none past the end. name (if given) points at the
  // entry's name field (16 bytes, NUL-padded).
  virtual const uint8_t* findByIndex(int index, const char** name) const = 0;
  virtual int count() const = 0;
};

class GRCfontlibS : public GRCfontlibBase {
 public:
  static constexpr int kNameSize = 16;
  static constexpr uint32_t kEnd = 0xFFFFFFFF;

  explicit GRCfontlibS(const uint8_t* block = nullptr) { attach(block); }

  // 0, or -1 no block, -2 no magic, -3 no fonts, -4 the first name empty; on failure
  // the library is empty.
  int attach(const uint8_t* block);
  const uint8_t* findByName(const char* name) const override;
  const uint8_t* findByIndex(int index, const char** name) const override;
  int count() const override { return count_; }
  // The name of the entry at cursor (none: the first) with its data; the cursor moves
  // on, and becomes none with a result of none at the end.
  const char* next(const uint8_t*& cursor, const uint8_t** data) const;

  // The length field of the entry at entry.
  static uint32_t lengthAt(const uint8_t* entry);

 private:
  const uint8_t* nextEntry(const uint8_t* entry) const;

  const uint8_t* block_ = nullptr;
  int count_ = 0;
};
