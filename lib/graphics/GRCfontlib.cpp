/*
 * Walks a constant block of named fonts, where each entry's length leads to the next. attach
 * checks the start of the block and counts the entries; the lookups and the next cursor then
 * follow the same nextEntry chain. They return pointers into the block, which must therefore
 * outlive the library and its results.
 */
#include "graphics/GRCfontlib.h"

#include <cstring>

#include "QNFTlib/strings/QNTcharTable.h"
#include "graphics/GRCbuiltinFonts.h"

namespace {

// The length and the name take 4 + 16 = 20 bytes, so font data starts 20 bytes into an entry.
constexpr int kHeader = 4 + GRCfontlibS::kNameSize;
// An entry shorter than its header and a font's own header cannot be followed: the
// library ends there rather than walking in place for ever.
constexpr uint32_t kShortestEntry = kHeader + 5;

const char* nameOf(const uint8_t* entry) { return reinterpret_cast<const char*>(entry + 4); }

bool sameName(const char* field, const char* name) {
  for (int i = 0; i < GRCfontlibS::kNameSize; ++i) {
    if (QNFtoUpper(field[i]) != QNFtoUpper(name[i])) return false;
    if (field[i] == '\0') return true;
  }
  // A name that fills all 16 bytes has no NUL in its field, so the given name must end right after
  // them to match.
  return name[GRCfontlibS::kNameSize] == '\0';
}

}  // namespace

uint32_t GRCfontlibS::lengthAt(const uint8_t* entry) {
  return uint32_t(entry[0]) << 24 | uint32_t(entry[1]) << 16 | uint32_t(entry[2]) << 8 |
         uint32_t(entry[3]);
}

int GRCfontlibS::attach(const uint8_t* block) {
  block_ = nullptr;
  count_ = 0;
  if (block == nullptr) return -1;
  if (std::memcmp(block, "FONT", 4) != 0) return -2;
  const uint8_t* first = block + 4;
  if (lengthAt(first) == kEnd) return -3;
  if (nameOf(first)[0] == '\0') return -4;
  block_ = block;
  for (const uint8_t* entry = first; entry != nullptr; entry = nextEntry(entry)) ++count_;
  return 0;
}

const uint8_t* GRCfontlibS::nextEntry(const uint8_t* entry) const {
  const uint32_t length = lengthAt(entry);
  if (length < kShortestEntry) return nullptr;
  const uint8_t* next = entry + length;
  return lengthAt(next) == kEnd ? nullptr : next;
}

const uint8_t* GRCfontlibS::findByName(const char* name) const {
  if (block_ == nullptr || name == nullptr) return nullptr;
  for (const uint8_t* entry = block_ + 4; entry != nullptr; entry = nextEntry(entry)) {
    if (sameName(nameOf(entry), name)) return entry + kHeader;
  }
  return nullptr;
}

const uint8_t* GRCfontlibS::findByIndex(int index, const char** name) const {
  if (block_ == nullptr) return nullptr;
  const uint8_t* entry = block_ + 4;
  for (int i = 0; i < index && entry != nullptr; ++i) entry = nextEntry(entry);
  if (entry == nullptr) return nullptr;
  if (name != nullptr) *name = nameOf(entry);
  return entry + kHeader;
}

const char* GRCfontlibS::next(const uint8_t*& cursor, const uint8_t** data) const {
  // Where a cursor stands after the last entry.
  static const uint8_t kEndMark[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  const uint8_t* entry = cursor != nullptr ? cursor : block_ != nullptr ? block_ + 4 : kEndMark;
  if (lengthAt(entry) == kEnd) {
    cursor = nullptr;
    return nullptr;
  }
  if (data != nullptr) *data = entry + kHeader;
  const uint8_t* following = nextEntry(entry);
  // A null cursor means start at the first entry, so the end needs a mark of its own. The call
  // after the last entry finds the mark, returns null and resets the cursor; one more call would
  // begin again, so loops must stop on the null name.
  cursor = following != nullptr ? following : kEndMark;
  return nameOf(entry);
}

const GRCfontlibS& grcBuiltinFontLibrary() {
  // Built on the first call and shared by later ones.
  static const GRCfontlibS library(kGrcBuiltinFonts);
  return library;
}
