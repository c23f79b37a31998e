// One parsed reply line of the routing daemon: its kind and the fields of that kind.
// Zeroed before every parse; after a parse error `errorLine` holds the offending line
// (the kind stays when it was already known). Not a protocol state: the driver keeps
// no record of replies.
#pragma once

#include <cstdint>

struct QNTtlReply {
  enum Kind : int32_t {
    kNone = 0,
    kError = 1,
    kGpi = 2,
    kGpo = 3,
    kMeterIn = 4,
    kMeterOut = 5,
    kLevelIn = 6,
    kLevelOut = 7,
    kVersion = 8,
    kSource = 9,
    kDestination = 10,
    kGpoConfig = 11,
    kBegin = 12,
    kEnd = 13,
    kSet = 14,
    kIp = 15,
  };
  struct Pins {
    int32_t port;
    char letters[6];
    uint8_t highMask;
    uint8_t levelMask;
  };
  struct Meter {
    int32_t channel, peakLeft, peakRight, rmsLeft, rmsRight;
  };
  struct Level {
    int32_t channel, side, state;
  };
  struct Version {
    char protocol[10];
    char device[200];
    char system[10];
    int32_t sources, sourceChannels, destinations, unused, gpiPorts, gpoPorts;
  };
  struct Source {
    int32_t number;
    char name[17];
    uint8_t rtpEnabled;
    uint32_t address;
    int32_t addressPort;
    char addressNote[30];
    int32_t inputGain;
    char label[11];
    int32_t channels;
    int32_t packetTime;
  };
  struct Destination {
    int32_t number;
    char name[17];
    uint8_t addressPresent;
    uint32_t address;
    int32_t addressPort;
    char addressNote[30];
    int32_t inputGain;
    int32_t channels;
  };
  struct GpoConfig {
    int32_t port;
    char source[30];
    char name[17];
  };

  int32_t kind;
  union {
    int32_t errorNumber;
    Pins pins;
    Meter meter;
    Level level;
    Version version;
    Source source;
    Destination destination;
    GpoConfig gpoConfig;
    char errorLine[200];
  };
};
