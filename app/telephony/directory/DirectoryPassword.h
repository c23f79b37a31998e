// The password with which the unit registers at the directory server (server_pwd of
// the own identity), one build-wide setting (build option QN_DIRECTORY_PASSWORD) shared
// by every unit and the server. It is a secret: sent only as a digest, never logged or
// shown.
#pragma once

const char* directoryPassword();
