// Unix password hashes: MD5-crypt hashes with a random salt, checks of a password
// against a hash, an entry ("user:hash...") or a file of entries, and the replacement
// of a user's hash in the shadow database (storage locks the root login with it).
//
// Hashing uses the system's crypt. A failed crypt never matches anything, and a hash
// made by a failed crypt is the locked hash "*". The random salt comes from the
// process-wide rand(); these helpers are for one thread at a time. None of them logs.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"

// The locked hash: no password matches it.
constexpr const char* kLockedHash = "*";
constexpr const char* kSaltAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789./";
constexpr const char* kShadowTemporary = "/etc/shadow_mod";

// 0 nothing; below 0 seeds rand() with the current time; above 0 with the seed.
void seedRandom(int32_t seed);
// "$1$" + 8 salt characters from rand() + "$" + the digest; "*" for a null password.
QNTastr hashPassword(const char* password);
// 1 when crypt of the password with the hash as salt gives the hash, else 0.
[[nodiscard]] int checkPassword(const char* password, const char* hash);
// "user:" + hashPassword(password) ("user:*" for a null password); "" without a user.
QNTastr makePasswordEntry(const char* user, const char* password);
// 0 match, -1 wrong password or empty hash, -2 bad arguments or another user's entry.
[[nodiscard]] int checkPasswordEntry(const char* user, const char* password, const char* entry);
// The same against the lines of a file (a unit path): also -3 cannot open, -4 no
// entry, -5 a line too long.
[[nodiscard]] int checkPasswordFile(const char* user, const char* password, const char* path);
// Replaces the user's hash in the shadow database, through a temporary file that gets
// the mode and owner of the old file (0600 without one), is synced and renamed over
// it. 0, -3 unknown user, -4 cannot create, -5 writing failed, -6 rename failed; on
// every failure the temporary file is gone and the shadow file is as it was.
[[nodiscard]] int writeShadowEntry(const char* user, const char* hash);
// Hashes the password (a null one locks the login) and writes it under the database
// lock: 0, -1 no user, -2 cannot lock, else writeShadowEntry's result.
[[nodiscard]] int setShadowPassword(const char* user, const char* password);
