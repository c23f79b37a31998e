// What the setup pages read of the web variables: the object of an id and its value as a
// number. Not the variables' store: HVmanager and the web variable table hold them.
#pragma once

#include <cstdint>

class QNTsvarBase;

// The web object of a named id (ids of QNNsysvar); the pages ask only for ids the web
// table holds.
const QNTsvarBase& webVar(int32_t id);
// The variable's text read as a decimal number (0 when it holds none).
int64_t webNumber(int32_t id);
