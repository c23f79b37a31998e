/*
 * Compares the word with each entry in order; a null text can match only an empty entry, and a
 * null table gives -1.
 */
#include "QNFTlib/strings/QNTwordIndex.h"

#include <cstring>
#include <strings.h>

int wordIndex(const char* text, const char* const* table, int caseFlag) {
  if (table == nullptr) return -1;
  const char* word = text != nullptr ? text : "";
  for (int i = 0; table[i] != nullptr; ++i) {
    const bool equal =
        caseFlag < 1 ? strcasecmp(table[i], word) == 0 : std::strcmp(table[i], word) == 0;
    if (equal) return i;
  }
  return -1;
}
