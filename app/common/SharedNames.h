// The shared vocabulary of every core-family process: the process types (which are
// also the log channel names) and the call states of the call engine, with the call
// manager's call states and disconnect causes of app/common/CallStatus.h. Built before
// main and never changed. Not thread-safe: a word list rewrites its own copy on each lookup, so the
// thread of the select loop uses them.
#pragma once

#include "QNFTlib/strings/QNTidTextTable.h"
#include "QNFTlib/strings/QNTwordList.h"
#include "app/common/CallStatus.h"

namespace QNNclientType {
constexpr int kCore = 0;
constexpr int kHardware = 1;
constexpr int kCodec = 2;
constexpr int kUI = 3;
constexpr int kStorage = 4;
constexpr int kShell = 5;
constexpr int kTelephony = 6;
constexpr int kHTML = 7;
constexpr int kSIP = 8;
constexpr int kNetkeeper = 9;
constexpr int kPortman = 10;
constexpr int kCGI = 11;
}  // namespace QNNclientType

extern QNTwordList clientTypeNames;
extern QNTwordList callStateNames;
