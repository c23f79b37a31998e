// A text system variable with its own storage that passes every new text through an
// optional validation function first: the hub's form of the names it checks. The
// stored text is what the validator returns; set reports kCorrected when that differs
// (byte for byte) from the text asked for.
#pragma once

#include <cstdint>
#include <functional>

#include "QNFTlib/sysvar/QNTsvarString.h"

class QNTpvarString : public QNTsvarString {
 public:
  using Validator = std::function<QNTastr(const QNTastrc&)>;

  QNTpvarString(int32_t id, const char* name) : QNTsvarString(id, name) {}

  // 0, or kCorrected when the validator changed the text.
  [[nodiscard]] int set(const QNTastr& value) override;

  void setValidator(Validator validator);
  bool hasValidator() const { return static_cast<bool>(validator_); }

 private:
  Validator validator_;
};
