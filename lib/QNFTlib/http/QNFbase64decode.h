// Decodes the base64 text of an HTTP header (Basic credentials) into out: the standard
// alphabet with "-" and "." also standing for 62 and "_" for 63, "=" counting as 0; a
// rest of fewer than four characters is ignored. out must hold three bytes per four
// characters and a NUL, which is always written; it may be text itself.
#pragma once

// The byte count (three per group, one less per "="), -1 for a null text or output,
// -2 at a character outside the alphabet.
int QNFbase64decode(const char* text, char* out);
