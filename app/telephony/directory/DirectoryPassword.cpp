/*
 * Hands out the password set at build time; a build without it stops at the #error.
 */
#include "app/telephony/directory/DirectoryPassword.h"

#ifndef QN_DIRECTORY_PASSWORD
#error "QN_DIRECTORY_PASSWORD is set by the build"
#endif

const char* directoryPassword() { return QN_DIRECTORY_PASSWORD; }
