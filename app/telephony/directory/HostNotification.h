// One report of the call engine to its host: a number (0 to 44), an optional data
// block and two numbers, an IPv4 address (host order) and a port (low 16 bits used).
// The host turns each into one core message.
#pragma once

#include <cstdint>

struct HostNotification {
  int32_t number = 0;
  const void* data = nullptr;
  int32_t length = 0;
  uint32_t ip = 0;
  uint32_t port = 0;
};
