// Where the parallel port and the poller send their messages and log lines: the core
// link of the hardware process, or a test's recorder. Not a transport of its own.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

class HWportSink {
 public:
  static constexpr int kToCore = 0;
  static constexpr int kToCodec = 2;

  virtual ~HWportSink() = default;
  // One message: the code, then the u32 items.
  virtual void sendWords(uint32_t code, std::initializer_list<uint32_t> items, int destination) = 0;
  virtual void sendNotice(const std::string& text) = 0;
  // Message 15 to the core with one variable item: the number for 'l' and 'u', the
  // text for 's'.
  virtual void sendVariable(uint32_t id, char type, uint32_t number, const std::string& text) = 0;
  virtual void logLine(int level, const std::string& text) = 0;
};
