// The log store of this collector: the line format of the unit's processes
// ("<23-character stamp> <Channel>-<level>: <text>"), the twelve process-type names as
// channel names, and the two channels whose lines may ask for dumps (Core, HTML).
#pragma once

#include "app/logger/store/QNTlogger.h"

class MyLogger : public QNTlogger {
 public:
  static constexpr int kChannels = 12;
  // Where the channel name begins: after the time stamp and one blank.
  static constexpr int kChannelIndex = 24;
  static constexpr int kNoChannel = -1;
  static constexpr int kUnknownChannel = -2;
  static constexpr int kNoLevel = -3;

  explicit MyLogger(QNTout* output, size_t textLimit = kDefaultTextLimit, Clock clock = nullptr)
      : QNTlogger(kChannels, output, textLimit, clock) {}

  int parseLine(const QNTstr& line, int* level, int* textAt) override;
  QNTstr channelName(int channel) override;
  bool mayCommand(int channel) override;
};
