/*
 * Scans the pairs in order up to the null text, so with duplicate ids or texts the first one wins;
 * a null table gives dflt, as does a null text to find.
 */
#include "QNFTlib/strings/QNTidTable.h"

#include <cstring>
#include <strings.h>

const char* QNFidTableLookup(const QNTidTable& table, int id, const char* dflt) {
  if (table.pairs == nullptr) return dflt;
  for (const QNTidPair* p = table.pairs; p->text != nullptr; ++p) {
    if (p->id == id) return p->text;
  }
  return dflt;
}

int QNFidTableFind(const QNTidTable& table, const char* text, bool caseSensitive, int dflt) {
  if (table.pairs == nullptr || text == nullptr) return dflt;
  for (const QNTidPair* p = table.pairs; p->text != nullptr; ++p) {
    if ((caseSensitive ? std::strcmp(p->text, text) : strcasecmp(p->text, text)) == 0) return p->id;
  }
  return dflt;
}
