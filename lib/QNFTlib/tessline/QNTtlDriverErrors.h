// Result codes of the routing-daemon driver (QNTtlDriverBase, QNTtlDriverTCP): band
// -4725 to -4749. 0 is success. The band shares -4734 with the stream list's bad line;
// the two never meet in one caller.
#pragma once

inline constexpr int kTlUnknownReply = -4725;       // reply line of unknown kind
inline constexpr int kTlBadSide = -4728;            // LVL: side neither L nor R
inline constexpr int kTlBadRtpe = -4729;            // SRC: RTPE neither 0 nor 1
inline constexpr int kTlSyntax = -4730;             // unexpected character after a value
inline constexpr int kTlUnknownKey = -4731;         // unknown or missing key word
inline constexpr int kTlTextTooLong = -4732;        // text value too long for its field
inline constexpr int kTlNoDigits = -4733;           // number expected, no digits
inline constexpr int kTlBadGpioSource = -4734;      // GPIO source neither number nor addr/chan
inline constexpr int kTlClosed = -4737;             // connection closed by the daemon
inline constexpr int kTlReceiveFailed = -4738;      // receive failed
inline constexpr int kTlNotSent = -4739;            // command not sent completely
inline constexpr int kTlConnectFailed = -4740;      // TCP connect failed
inline constexpr int kTlNoSocket = -4741;           // socket cannot be created
inline constexpr int kTlAlreadyConnected = -4742;   // a socket is open already
inline constexpr int kTlSourceWithoutName = -4743;  // SRC with a stream but no name
inline constexpr int kTlBadArgument = -4744;        // negative count, bad buffer, bad length
inline constexpr int kTlBadPin = -4745;             // pin index above 4
inline constexpr int kTlBadNumber = -4746;          // port/source/channel < 1, source > 32767
inline constexpr int kTlBadStream = -4747;          // stream outside the address ranges
inline constexpr int kTlTooLong = -4748;            // LOGIN name or received line too long
inline constexpr int kTlFull = -4749;               // batch full or receive buffer full
