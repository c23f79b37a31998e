// The place of a word in a fixed table of zero-terminated texts ended by a null entry,
// for command words and option names. Not a word list with values (QNTwordList).
#pragma once

// The index of the first entry equal to text (a null text counts as the empty text),
// ignoring letter case when caseFlag is below 1; -1 when none matches.
int wordIndex(const char* text, const char* const* table, int caseFlag);
