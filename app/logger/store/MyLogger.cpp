/*
 * Splits a log line into channel, level and text start, and turns channel numbers back into names
 * through the same word table.
 */
#include "app/logger/store/MyLogger.h"

#include <string>

#include "app/common/SharedNames.h"

int MyLogger::parseLine(const QNTstr& line, int* level, int* textAt) {
  // Searching from index 24 keeps dashes inside the time stamp from being taken for the separator.
  const int dash = line.findChar('-', kChannelIndex);
  if (dash < 0) return kNoChannel;
  const std::string name(line.cstr() + kChannelIndex, static_cast<size_t>(dash - kChannelIndex));
  const int channel = clientTypeNames.find(name.c_str(), false);
  if (channel < 0 || channel >= kChannels) return kUnknownChannel;
  const int colon = line.findChar(':', dash + 1);
  if (colon < 0) return kNoLevel;
  long long value = 0;
  // The end index of sub is inclusive, and the first test keeps an empty range away from it. With
  // "Core-3: x" from index 24, the dash is at 28, the colon at 30, the level is sub(29, 29) and
  // the text starts at 32.
  if (colon == dash + 1 || line.sub(dash + 1, colon - 1).toInt64(&value, 10) != 0) value = 0;
  *level = static_cast<int>(value);
  // The text follows ": "; a line without the blank has its text right after the colon.
  if (textAt != nullptr) *textAt = line.charAt(colon + 1) == ' ' ? colon + 2 : colon + 1;
  return channel;
}

QNTstr MyLogger::channelName(int channel) {
  if (channel < 0 || channel >= kChannels) return QNTstr("<unknown>");
  return QNTstr(clientTypeNames.word(channel, "<unknown>"));
}

bool MyLogger::mayCommand(int channel) {
  return channel == QNNclientType::kCore || channel == QNNclientType::kHTML;
}
