/*
 * Copies a weekday name into the zero-filled text, whose eleventh byte stays the terminator.
 */
#include "QNFTlib/time/QNTdayName.h"

QNTdayName::QNTdayName(const char* const* table, int index, int maxLen) {
  if (!table || index < 0 || index > 6) return;
  if (maxLen < 1 || maxLen > 10) maxLen = 10;
  const char* name = table[index];
  for (int i = 0; i < maxLen && name[i]; ++i) text[i] = name[i];
}
