// The call-control log server: keeps the newest debug lines that the call engine sends
// to UDP port 9111, passes them on to the clients that ask, and writes them as a gzip
// file on request. "-v n" sets the verbosity, "-d" runs it as a daemon.
#include "app/tracestore/server/TraceStoreRun.h"

int main(int argc, char** argv) { return runTraceStore(argc, argv); }
