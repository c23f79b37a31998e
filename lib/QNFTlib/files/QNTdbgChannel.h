// A switchable debug print of one module to the standard error stream: up to 20
// enabled category ids, each print tagged with the module and a source line. Not a
// log: nothing goes to the log collector and nothing is checked.
#pragma once

#include <cstdarg>
#include <cstdint>

class QNTdbgChannel {
 public:
  explicit QNTdbgChannel(const char* module) : module_(module) {}

  // Id 0 is ignored; a new id with no free slot is dropped.
  void enable(uint32_t id, bool on);
  bool isEnabled(uint32_t id) const;

  // "<module> (<line>): " and the formatted message; no line end is added.
  void print(int line, const char* fmt, ...) const __attribute__((format(printf, 3, 4)));
  void printIf(int line, uint32_t id, const char* fmt, ...) const
      __attribute__((format(printf, 4, 5)));

 private:
  static constexpr int kSlots = 20;

  void vprint(int line, const char* fmt, va_list args) const;

  const char* module_;
  uint32_t enabled_[kSlots] = {};
};
