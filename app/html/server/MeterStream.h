// The web server's side of the meter stream: the paths under "/tlr/". "/tlr/mtr" takes
// the request's connection away from the HTTP server and hands it to the meter thread
// (R7MeterThread), which answers it; its query may carry "interval" (milliseconds between
// blocks, at least 25, default 1000) and "duration" (seconds, default without end).
// Every other path is left parked without an answer. Not the stream itself.
#pragma once

class PageHost;
class QNThttpRequest;
class QNThttpResponse;

// path: the request path after "/tlr". Always null (no response from the HTTP server).
QNThttpResponse* handleTlrRequest(QNThttpRequest& request, const char* path, PageHost& host);
// path: the request path after "/mtr" (not looked at).
void startMeterStream(QNThttpRequest& request, const char* path, PageHost& host);
