// The web process's objects of the 74 named system variables, one per variable,
// process-wide, in the classes of the shared table (SysvarTable.h), and the order in
// which the web application registers them with its variable manager. Not a manager:
// the objects are created without one and attached by the web application.
#pragma once

#include <cstdint>

#include "QNFTlib/sysvar/QNTsvarBase.h"

namespace QNNwebSysvar {
constexpr int kCount = 74;
}

// The ids in registration order.
extern const int32_t webSysvarOrder[QNNwebSysvar::kCount];

// Creates the objects once (later calls do nothing); they are destroyed at exit.
// BADTHRESH is bound to 0..100, HTTPPORT to 1..65535, TLRCV to the TLXMT object,
// sPPINPUT and sPPOUTPUT are 8-byte blocks.
void initSysvarTable();
// The objects in registration order followed by a null pointer (initSysvarTable first).
QNTsvarBase* const* webSysvarList();
// The object of an id; null for an unnamed id, an id outside 0..90 or before
// initSysvarTable.
QNTsvarBase* webSysvar(int32_t id);
