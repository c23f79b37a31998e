// The two console printers every process has from before main until exit: QNTstdPrint
// on standard output and QNTerrPrint on standard error, each over its own stdio device
// (no CR LF translation), with the default format and "\n" as newline text. Not for
// log lines: those go through the process's log client.
#pragma once

#include "QNFTlib/print/QNTprint.h"

extern QNTprint QNTstdPrint;
extern QNTprint QNTerrPrint;
