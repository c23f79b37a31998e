/*
 * Supplies the group's fixed name and the password compiled in from the build setting.
 */
#include "app/common/PublicGroup.h"

#ifndef QN_PUBLIC_GROUP_PASSWORD
#error "QN_PUBLIC_GROUP_PASSWORD is set by the build"
#endif

const char kPublicGroupName[] = "public";

const char* publicGroupPassword() { return QN_PUBLIC_GROUP_PASSWORD; }
