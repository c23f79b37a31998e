// The global manipulators (QNmNl, QNmHex, QNmLock, QNmEnd ...) and the factories of
// manipulators with arguments (QNTsetwf, QNThexN ...). Stateless, so any thread may stream
// them. Not the time formats: those are user manipulators of the time module.
#pragma once

#include <cstdint>

#include "QNFTlib/print/QNTmodifier0.h"
#include "QNFTlib/print/QNTmodifier1.h"
#include "QNFTlib/print/QNTmodifier2.h"
#include "QNFTlib/print/QNTmodifier3.h"

extern const QNTmodifier0 QNmNl;        // the printer's newline text
extern const QNTmodifier0 QNmCrLf;      // "\r\n"
extern const QNTmodifier0 QNmPlus;      // sign '+' for the next decimal number
extern const QNTmodifier0 QNmSpace;     // sign ' '
extern const QNTmodifier0 QNmFlush;     // flush(false)
extern const QNTmodifier0 QNmSync;      // flush(true)
extern const QNTmodifier0 QNmSticky;    // keep the format after each item
extern const QNTmodifier0 QNmUnsticky;  // stop keeping it; format and user formats reset
// Radix only: precision and letter case stay as they are.
extern const QNTmodifier0 QNmBin;
extern const QNTmodifier0 QNmOct;
extern const QNTmodifier0 QNmDec;
extern const QNTmodifier0 QNmHex;
// Radix 16 with a precision; the letter case stays.
extern const QNTmodifier0 QNmHex2;
extern const QNTmodifier0 QNmHex4;
extern const QNTmodifier0 QNmHex6;
extern const QNTmodifier0 QNmHex8;
extern const QNTmodifier0 QNmHex12;
extern const QNTmodifier0 QNmHex16;
// Radix 16, upper-case letters (QNmHEX keeps the precision).
extern const QNTmodifier0 QNmHEX;
extern const QNTmodifier0 QNmHEX2;
extern const QNTmodifier0 QNmHEX4;
extern const QNTmodifier0 QNmHEX6;
extern const QNTmodifier0 QNmHEX8;
extern const QNTmodifier0 QNmHEX12;
extern const QNTmodifier0 QNmHEX16;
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
