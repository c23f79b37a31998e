// Before the flash is rewritten the unit's log collectors stop writing to it: every
// process whose executable is ".../current/bin/logger" or ".../current/bin/tracestore"
// (letter case counts) receives SIGKILL. Processes that end meanwhile or whose
// executable cannot be read are passed over; the signals' results are not looked at.
#pragma once

// The executable paths' endings that mark a log collector.
inline constexpr const char* kLogCollectorSuffixes[] = {"/current/bin/logger",
                                                        "/current/bin/tracestore"};

void QNFstopLogCollectors();
