// A stand-in for the hardware process's core link: records the messages and log lines
// of the parallel port, the poller and the routing client.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hardware/hw/HWportSink.h"

struct SentMessage {
  uint32_t code;
  std::vector<uint32_t> items;
  int destination;
  bool operator==(const SentMessage&) const = default;
};

class RecordingSink : public HWportSink {
 public:
  void sendWords(uint32_t code, std::initializer_list<uint32_t> items, int destination) override {
    sent.push_back({code, items, destination});
  }
  void sendNotice(const std::string& text) override { notices.push_back(text); }
  void sendVariable(uint32_t id, char type, uint32_t number, const std::string& text) override {
    variables.push_back(std::to_string(id) + ":" + type + ":" +
                        (type == 's' ? text : std::to_string(static_cast<int32_t>(number))));
  }
  void logLine(int level, const std::string& text) override {
    lines.push_back(std::to_string(level) + ":" + text);
  }
  void clear() {
    sent.clear();
    notices.clear();
    lines.clear();
    variables.clear();
  }

  std::vector<SentMessage> sent;
  std::vector<std::string> notices;
  std::vector<std::string> lines;
  // "id:type:value", numbers signed.
  std::vector<std::string> variables;
};
