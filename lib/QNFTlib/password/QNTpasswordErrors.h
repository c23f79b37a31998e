// The results of the password helpers (QNFpassword.h). Each helper uses the few codes
// its callers test for; they are small numbers of their own, not a module band.
#pragma once

namespace QNNpasswordError {

// checkPasswordEntry, checkPasswordFile
constexpr int kMismatch = -1;      // wrong password, or an empty hash
constexpr int kBadArguments = -2;  // user or password missing, or the entry is not the user's
constexpr int kCannotOpen = -3;    // the password file cannot be opened
constexpr int kNoEntry = -4;       // no line of the user in the file
constexpr int kLineTooLong = -5;   // a line without a line feed within its first 199 characters

// setShadowPassword
constexpr int kNoUser = -1;
constexpr int kCannotLock = -2;
// writeShadowEntry
constexpr int kUnknownUser = -3;
constexpr int kCannotCreate = -4;
constexpr int kWriteFailed = -5;
constexpr int kRenameFailed = -6;

}  // namespace QNNpasswordError
