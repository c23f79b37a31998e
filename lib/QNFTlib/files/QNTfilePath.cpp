/*
 * Parsing makes one pass over the text and notes the index of each separator that has something
 * after it, and of the last component's extension dot. The other methods cut their results out of
 * the stored text by these indexes. parse fills them through scan and resets everything when scan
 * fails, so no indexes remain from a refused text.
 */
#include "QNFTlib/files/QNTfilePath.h"

#include <cstring>

#include "QNFTlib/files/QNTfileErrors.h"

QNTfilePath::QNTfilePath(const char* text) {
  // A text that does not parse leaves the path empty, which the caller sees.
  if (text != nullptr && *text != '\0') (void)parse(text);
}

void QNTfilePath::reset() {
  text_.clear();
  count_ = 0;
  extDot_ = -1;
  absolute_ = 0;
}

int QNTfilePath::parse(const char* text) {
  reset();
  if (text == nullptr || *text == '\0') return QNNfileError::kPathEmpty;
  const int rc = scan(text);
  if (rc != 0) {
    reset();
    return rc;
  }
  // A leading slash is in the table only when text follows it; "/" alone has no entries and counts
  // as one component.
  absolute_ = count_ > 0 && separators_[0] == 0 ? 1 : 0;
  text_ = QNTastrc(text);
  return 0;
}

int QNTfilePath::scan(const char* text) {
  const size_t length = std::strlen(text);
  // The table holds 16-bit indexes: a longer text cannot be described by it.
  if (length > 0x7FFF) return QNNfileError::kPathTooManySeparators;
  const int n = static_cast<int>(length);
  // Starts at -2, because -1 would make a slash at index 0 look like the second of a pair.
  int previous = -2;
  int dot = -1;
  for (int i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == ':') return QNNfileError::kPathColon;
    // A dot that opens a component starts no extension: .profile has none, while a.tar.gz keeps
    // its last dot, at index 5, and gives gz.
    if (c == '.') dot = (i == 0 || text[i - 1] == '/') ? -1 : i;
    if (c != '/') continue;
    if (previous == i - 1) return QNNfileError::kPathDoubleSeparator;
    if (i + 1 < n) {
      // Never written past the table: such a path is refused.
      if (count_ == kMaxSeparators) return QNNfileError::kPathTooManySeparators;
      separators_[count_++] = static_cast<int16_t>(i);
    }
    previous = i;
    dot = -1;
  }
  extDot_ = static_cast<int16_t>(dot);
  return 0;
}

QNTastr QNTfilePath::extension() const {
  if (text_.isEmpty() || extDot_ < 0) return QNTastr();
  return QNTastr::mid(text_, extDot_ + 1);
}

QNTastr QNTfilePath::baseName() const {
  if (text_.isEmpty()) return QNTastr();
  const int from = count_ > 0 ? separators_[count_ - 1] + 1 : 0;
  const int to = extDot_ >= 0 ? extDot_ : text_.length();
  return QNTastr::midRange(text_, from, to);
}

int QNTfilePath::extensionIndex(const char* const* list, bool ignoreCase) const {
  if (list == nullptr || text_.isEmpty() || extDot_ < 0) return -1;
  const QNTastr ext = extension();
  for (int i = 0; list[i] != nullptr; ++i) {
    if (ext.compare(QNTastrc(list[i]), !ignoreCase) == 0) return i;
  }
  return -1;
}

bool QNTfilePath::hasExtension(const char* text, bool ignoreCase) const {
  if (text_.isEmpty() || extDot_ < 0) return false;
  return extension().compare(QNTastrc(text), !ignoreCase) == 0;
}

QNTastr QNTfilePath::leading(int n) const {
  if (n < 0) return QNTastr();
  // An absolute path has one extra entry at the front. For /a/b/c the table is 0, 2, 4, so n = 1
  // picks entry 2 and cuts at index 4: /a/b.
  const int sep = n + absolute_;
  if (sep >= count_) return text_;
  return QNTastr::left(text_, separators_[sep]);
}

QNTastr QNTfilePath::trailing(int n) const {
  // Counts from the end: /a/b/c with n = 0 gives entry 2, index 4 and the text /c.
  const int sep = count_ - n - 1;
  if (n < 0 || sep < 0) return text_;
  return QNTastr::mid(text_, separators_[sep]);
}
