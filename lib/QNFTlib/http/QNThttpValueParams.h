// One header value split into its main value and up to three name=value parameters
// separated by semicolons (Content-Type, Content-Disposition). Not a full MIME parser:
// quoted values end at the next double quote, without escapes.
#pragma once

#include <memory>

class QNThttpValueParams {
 public:
  static constexpr int kMaxFields = 4;

  QNThttpValueParams() = default;
  QNThttpValueParams(const QNThttpValueParams&) = delete;
  QNThttpValueParams& operator=(const QNThttpValueParams&) = delete;

  void parse(const char* text);
  // The value of the first field named exactly name, "" for a field without value,
  // null when absent or for a null or empty name.
  const char* param(const char* name) const;
  // Field n's name (0: the main value), null behind the last.
  const char* name(int n) const { return n >= 0 && n <= kMaxFields ? names_[n] : nullptr; }
  const char* value(int n) const { return n >= 0 && n <= kMaxFields ? values_[n] : nullptr; }

 private:
  std::unique_ptr<char[]> copy_;
  const char* names_[kMaxFields + 1] = {};
  const char* values_[kMaxFields + 1] = {};
};
