// The public NTP servers the unit knows by itself: the default server set once the
// unit has registered at the directory server, and the fallback list of the querier.
#pragma once

namespace QNNntpServers {
constexpr const char* kDefaultHost = "pool.ntp.org";
constexpr const char* kFallbacks[4] = {"0.pool.ntp.org", "1.pool.ntp.org", "2.pool.ntp.org",
                                       "3.pool.ntp.org"};
}  // namespace QNNntpServers
