// The public directory group ("public") and its password, one build-wide setting of
// every process that carries the phonebook code (build option
// QN_PUBLIC_GROUP_PASSWORD). Peers and stored phonebooks rely on its value. The
// password is a secret: it is sent to the call engine and stored with the phonebook,
// never logged or shown.
#pragma once

// "public".
extern const char kPublicGroupName[];
// The password of the public group.
const char* publicGroupPassword();
