// The port probe of the hub: whether a fresh IPv4 socket of one type could still be
// bound to a port on the any-address, so that a port chosen in a setting is known to
// be free before the setting is taken. Not a reservation: the probe socket is closed
// again at once, and another process may take the port afterwards.
#pragma once

#include <cstdint>

namespace QNNportProbe {
constexpr int kStream = 1;    // TCP
constexpr int kDatagram = 2;  // UDP
}  // namespace QNNportProbe

// True when the bind succeeded. A socket that cannot be made and a bind that fails
// both give false; no socket stays open. Port 0 asks the system for a free port.
bool isPortBindable(uint16_t port, int socketType);

// The same probe with address reuse, as a listening server binds: connections of an
// earlier server on the port that are still closing (TIME_WAIT) do not count as users.
bool isPortBindableReusing(uint16_t port, int socketType);
