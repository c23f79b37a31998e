// The process types of the hub's clients as the tests speak them on the wire: the type a
// client connects under, and the destination of a message for the process of a type.
#pragma once

namespace qntest {

constexpr int kCore = 0;
constexpr int kHardware = 1;
constexpr int kCodec = 2;
constexpr int kUI = 3;
constexpr int kStorage = 4;
constexpr int kShell = 5;
constexpr int kTelephony = 6;
constexpr int kHTML = 7;
constexpr int kSip = 8;
constexpr int kNetkeeper = 9;
constexpr int kPortman = 10;

}  // namespace qntest
