// A manipulator: an object streamed into a printer like a value, which changes the
// printer's format or acts on it (newline, flush, lock). Not a value: nothing of its own
// is printed, and streaming it never resets the format.
#pragma once

class QNTprint;

class QNTmodifier {
 public:
  constexpr QNTmodifier() noexcept {}
  constexpr virtual ~QNTmodifier() = default;

  virtual void apply(QNTprint& p) const = 0;
};
