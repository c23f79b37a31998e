// What the GET form processing (processGetForm) leaves for the pages: the
// outcome of the last time setting, the decoder-buffer steps of the coding settings and
// the number rule of the special fields. The processing itself assigns every query
// argument of a checked request to its variable, carries out the special fields
// (sCOMMIT0, sSETTIME, sPASSWD1/sPASSWD2, the parallel-port bytes, sREBOOT on
// "/reboot", the coding fields, sMACADDR, sUPDATE, sUID) and then sends the changes:
// one message 15 to the hub, 46 to the network configurator when an interface group
// changed, 171 to storage when a registration setting changed. A setup page posts into
// it by naming its fields after the variables (see FormBuilder.h).
#pragma once
#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"

class PageHost;
struct GetFormResult;

// Empty at start; "Time successfully set" or "? " and the refused text after an
// sSETTIME field. The system page shows it in its time field.
extern QNTastr setTimeResult;
inline constexpr const char* kTimeSetText = "Time successfully set";
// The password fields' text when the user left them alone.
inline constexpr const char* kUntouchedPassword = "*****";

// The largest decoder buffers (ms) the coding settings may use, ascending.
inline constexpr int kDecoderBufferSteps = 16;
inline constexpr int32_t kDecoderBuffersMs[kDecoderBufferSteps] = {
    0, 20, 50, 100, 200, 300, 500, 1000, 2000, 3000, 5000, 8000, 11000, 30000, 60000, 300000};
// The first step that is at least frameMs and at least requestedMs; the last when none is.
int32_t decoderBufferStep(int32_t frameMs, int32_t requestedMs);
// A special field's number as strtol reads it in base 10 (blanks, sign, leading
// digits); 0 without digits.
int32_t formNumber(const char* value);
// Assigns the query arguments of a checked request and carries out its special fields
// (see above), leaving the reboot bank, the result text and the MAC address written with
// the host.
void processGetForm(PageHost& host, GetFormResult& form);
