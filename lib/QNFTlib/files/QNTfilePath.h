// A parsed path: where its separators and its extension lie, so that leading parts of
// it can be taken (and created level by level) and its name and extension read. Not a
// file-system query: parsing never looks at the disk.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"

class QNTfilePath {
 public:
  static constexpr int kMaxSeparators = 50;

  QNTfilePath() = default;
  // Parses a non-empty text; a parse error leaves the path empty (not reported).
  explicit QNTfilePath(const char* text);

  // 0, or -1 empty text, -2 more separators than the table holds, -3 two separators
  // in a row, -4 a ":" in the path. A failed parse leaves the path empty.
  [[nodiscard]] int parse(const char* text);

  const QNTastr& text() const { return text_; }
  int separatorCount() const { return count_; }
  int separatorAt(int i) const { return i >= 0 && i < count_ ? separators_[i] : -1; }
  int extensionDot() const { return extDot_; }
  bool isAbsolute() const { return absolute_ != 0; }
  // Separators minus the leading one, plus one: "/a/b/c" and "a/b/c" have three.
  int componentCount() const { return text_.isEmpty() ? 0 : count_ - absolute_ + 1; }

  QNTastr extension() const;
  QNTastr baseName() const;
  // Index of the first entry of a null-terminated list that equals the extension; -1.
  int extensionIndex(const char* const* list, bool ignoreCase) const;
  bool hasExtension(const char* text, bool ignoreCase) const;
  // The first n + 1 components ("/a/b" for n = 1 of "/a/b/c"); all when fewer; empty
  // for n < 0.
  QNTastr leading(int n) const;
  // The last n + 1 components with the separator before them; all when n < 0 or when
  // there are not enough separators.
  QNTastr trailing(int n) const;

 private:
  void reset();
  [[nodiscard]] int scan(const char* text);

  QNTastr text_;
  int16_t separators_[kMaxSeparators] = {};
  int16_t count_ = 0;
  int16_t extDot_ = -1;
  int32_t absolute_ = 0;
};
