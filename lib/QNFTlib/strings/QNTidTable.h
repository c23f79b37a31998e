// Lookup over a constant array of {id, text} pairs ended by a pair with a
// null text: the shared name tables (process types, call states, ...).
#pragma once

#include <cstdint>

struct QNTidPair {
  int32_t id;
  const char* text;  // null ends the array
};

struct QNTidTable {
  const QNTidPair* pairs;
};

// The text of the first pair with id; dflt when none.
const char* QNFidTableLookup(const QNTidTable& table, int id, const char* dflt);
// The id of the first pair whose text equals text; dflt when none.
int QNFidTableFind(const QNTidTable& table, const char* text, bool caseSensitive, int dflt);
