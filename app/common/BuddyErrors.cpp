/*
 * Maps each phonebook error code to a fixed text through a table indexed by its distance from the
 * lowest code.
 */
#include "app/common/BuddyErrors.h"

const char* buddyErrorText(int code) {
  // The texts must follow the numeric order of the codes: -197 minus -199 is index 2, "Bad type".
  static const char* const kTexts[] = {
      "Name missing",
      "Name not found",
      "Bad type",
      "Group name missing",
      "Group password missing",
      "Group name not needed",
      "Group password not needed",
      "Alias missing",
      "RVCP name invalid",
      "Phonebook format invalid",
      "Peer invalid",
      "Peer already exists",
      "Alias already in use",
      "ID not found",
      "Invalid IPv4 address",
  };
  if (code < QNNbuddyError::kNameMissing || code > QNNbuddyError::kBadIPv4)
    return "Unknown buddy error";
  return kTexts[code - QNNbuddyError::kNameMissing];
}
