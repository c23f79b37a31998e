// Result codes of the character-set converters and the encoding checks (band -7345 to
// -7349). Not for the tokenizer, whose reads report through false and failedToken.
#pragma once

inline constexpr int kCharsetConverted = 1;          // something was converted
inline constexpr int kCharsetUnchanged = 0;          // nothing needed converting
inline constexpr int kCharsetDosReplaced = -1;       // QNTutf8ToDOS replaced characters
inline constexpr int kCharsetBadEntity = -7345;      // malformed or unknown entity, or no ANSI form
inline constexpr int kCharsetNoForm = -7346;         // a character without a form in the target
inline constexpr int kCharsetShortSequence = -7347;  // lead byte without its continuation bytes
inline constexpr int kCharsetBadLead = -7348;        // a byte that cannot start a valid sequence
inline constexpr int kCharsetNullText = -7349;       // the input text is null
