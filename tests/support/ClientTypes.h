// The process types of the hub's clients for the tests: the type a client connects under,
// and the destination of a message for the process of a type (QNNclientType, under the
// short names the tests use).
#pragma once

#include "app/common/SharedNames.h"

namespace qntest {

using QNNclientType::kCodec;
using QNNclientType::kCore;
using QNNclientType::kHardware;
using QNNclientType::kHTML;
using QNNclientType::kNetkeeper;
using QNNclientType::kPortman;
using QNNclientType::kShell;
using QNNclientType::kSIP;
using QNNclientType::kStorage;
using QNNclientType::kTelephony;
using QNNclientType::kUI;

}  // namespace qntest
