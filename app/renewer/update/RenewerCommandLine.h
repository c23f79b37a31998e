// The updater's start: "RENEWER started", the check of its one to three words (archive,
// unit name, mode 0..15) and the run of the sequence. Its result is the exit status.
#pragma once

#include <cstdint>

#include "renewer/update/UpdateSequence.h"

class QNTprint;

namespace renewer {
inline constexpr int kBadArgumentCount = -1;
inline constexpr int kBadMode = -2;
}  // namespace renewer

// Reads the mode word as a decimal number: true with mode set when it lies in 0..15 as
// a whole (a text that is no number is 0); false otherwise, with shown set to the
// value for the message (the word itself when it does not fit a long).
bool renewerMode(const char* word, uint32_t& mode, QNTastr& shown);

int renewerMain(int argc, const char* const* argv, QNTprint& out, const RenewerHooks& hooks = {});
