// The global manipulators (QNmNl, QNmHex, QNmLock, QNmEnd ...) and the factories of
// manipulators with arguments (QNTsetwf, QNThexN ...). Stateless, so any thread may stream
// them. Not the time formats: those are user manipulators of the time module.
#pragma once

#include <cstdint>

#include "QNFTlib/print/QNTmodifier0.h"
#include "QNFTlib/print/QNTmodifier1.h"
#include "QNFTlib/print/QNTmodifier2.h"
#include "QNFTlib/print/QNTmodifier3.h"
#include "QNFTlib/print/QNTmodifierFormat.h"

extern const QNTmodifier0 QNmNl;        // the printer's newline text
extern const QNTmodifier0 QNmCrLf;      // "\r\n"
extern const QNTmodifier0 QNmPlus;      // sign '+' for the next decimal number
extern const QNTmodifier0 QNmSpace;     // sign ' '
extern const QNTmodifier0 QNmFlush;     // flush(false)
extern const QNTmodifier0 QNmSync;      // flush(true)
extern const QNTmodifier0 QNmSticky;    // keep the format after each item
extern const QNTmodifier0 QNmUnsticky;  // stop keeping it; format and user formats reset
// Radix only: precision and letter case stay as they are.
inline constexpr QNTmodifierFormat QNmBin(2, QNTmodifierFormat::kKeep, false);
inline constexpr QNTmodifierFormat QNmOct(8, QNTmodifierFormat::kKeep, false);
inline constexpr QNTmodifierFormat QNmDec(10, QNTmodifierFormat::kKeep, false);
inline constexpr QNTmodifierFormat QNmHex(16, QNTmodifierFormat::kKeep, false);
// Radix 16 with a precision; the letter case stays.
inline constexpr QNTmodifierFormat QNmHex2(16, 2, false);
inline constexpr QNTmodifierFormat QNmHex4(16, 4, false);
inline constexpr QNTmodifierFormat QNmHex6(16, 6, false);
inline constexpr QNTmodifierFormat QNmHex8(16, 8, false);
inline constexpr QNTmodifierFormat QNmHex12(16, 12, false);
inline constexpr QNTmodifierFormat QNmHex16(16, 16, false);
// Radix 16, upper-case letters (QNmHEX keeps the precision).
inline constexpr QNTmodifierFormat QNmHEX(16, QNTmodifierFormat::kKeep, true);
inline constexpr QNTmodifierFormat QNmHEX2(16, 2, true);
inline constexpr QNTmodifierFormat QNmHEX4(16, 4, true);
inline constexpr QNTmodifierFormat QNmHEX6(16, 6, true);
inline constexpr QNTmodifierFormat QNmHEX8(16, 8, true);
inline constexpr QNTmodifierFormat QNmHEX12(16, 12, true);
inline constexpr QNTmodifierFormat QNmHEX16(16, 16, true);
// Print-statement brackets.
extern const QNTmodifier0 QNmLock;      // lock()
extern const QNTmodifier0 QNmUnlock;    // unlock()
extern const QNTmodifier0 QNmEnd;       // newline text, unlock()
extern const QNTmodifier0 QNmEndFlush;  // newline text, flush(true), unlock()
extern const QNTmodifier0 QNmNlFlush;   // newline text, flush(true)

QNTmodifier2 QNTsetwf(int width, char fill);
QNTmodifier1 QNThexN(int digits);
QNTmodifier1 QNTHEXN(int digits);
QNTmodifier1 QNToctN(int digits);
QNTmodifier1 QNTbinN(int digits);
QNTmodifier1 QNTdecN(int digits);
// n copies of c.
QNTmodifier2 QNTrepeat(int n, char c);
// setFloatFormat(precision, letter, decimalPoint) inside a statement.
QNTmodifier3 QNTfloatpf(int precision, char letter, int decimalPoint);
// setFloatWidth(width, precision, letter) inside a statement.
QNTmodifier3 QNTfloatwpf(int16_t width, int precision, char letter);
