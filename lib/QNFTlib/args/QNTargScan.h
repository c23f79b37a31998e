// Reads keyword arguments of a command line with a compact format: each item names a
// keyword, a '%', an optional second '%' and a type letter, and the caller passes one
// output per item (and a presence flag after it for "%%"):
//   L  long long* the next argument as a number (decimal, 0x hexadecimal, 0 octal)
//   l  int32_t*   the same within 32 bits
//   s  QNTastr*   the next argument's text
//   p  bool*      true when the keyword is present
//   P  bool*      true when the keyword is absent
// An argument matches a keyword it begins with, in any order; each argument is taken
// once across all scans of one object. Not an option parser with "--name=value" forms.
#pragma once

#include <cstdint>
#include <vector>

class QNTargScan {
 public:
  static constexpr uint8_t kUnused = 0;
  static constexpr uint8_t kKeyword = 1;
  static constexpr uint8_t kValue = 2;

  QNTargScan(int argc, const char* const* argv, bool caseSensitive);

  // 0, or a code of QNTargsErrors.h; the outputs of the items before a failing one
  // are stored.
  [[nodiscard]] int scan(const char* format, ...);
  [[nodiscard]] int vscan(const char* format, void** outputs);

  // How argument i was used (kUnused, kKeyword, kValue); for i = 0 the number of the
  // format's keywords that were not found.
  int mark(int i) const { return i >= 0 && i < static_cast<int>(marks_.size()) ? marks_[i] : -1; }

  struct Item;

 private:
  [[nodiscard]] int check() const;
  [[nodiscard]] int apply(const Item& item, void** outputs, int& next);
  int findKeyword(const Item& item) const;
  [[nodiscard]] int takeValue(const Item& item, int at, void* output, bool& present);

  int argc_;
  const char* const* argv_;
  bool caseSensitive_;
  std::vector<uint8_t> marks_;
};
