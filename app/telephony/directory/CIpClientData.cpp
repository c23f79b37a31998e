/*
 * Fills the fixed-size text fields of a unit record and builds the default own identity, whose
 * texts all go through the same zero-filling copy.
 */
#include "app/telephony/directory/CIpClientData.h"

#include <cstring>

#include "app/common/PublicGroup.h"
#include "app/telephony/directory/DirectoryPassword.h"

void copyField(char* field, int size, const char* text) {
  std::memset(field, 0, static_cast<size_t>(size));
  if (text == nullptr) return;
  // Size must be at least 1. A 32-byte field takes up to 31 characters, so the last byte stays
  // zero from the memset.
  const size_t n = strnlen(text, static_cast<size_t>(size - 1));
  std::memcpy(field, text, n);
}

CIpClientData CIpClientData::defaultOwnIdentity() {
  CIpClientData own;
  own.publicPort = kDefaultPublicPort;
  own.status = 1;
  own.version = 1;
  own.publish = 1;
  copyField(own.server_pwd, sizeof own.server_pwd, directoryPassword());
  copyField(own.group, sizeof own.group, kPublicGroupName);
  copyField(own.grp_pwd, sizeof own.grp_pwd, publicGroupPassword());
  return own;
}
