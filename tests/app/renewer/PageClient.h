// A browser's side of the updater's status page on port 80 of 127.0.0.1: the raw bytes
// of one request and what the server sent until it closed.
#pragma once

#include <string>

namespace renewertest {

struct Answer {
  std::string bytes;
  bool closed = false;  // the server ended the connection
};

// Sends request and reads until the server closes or 3 s pass without a byte.
Answer exchange(const std::string& request);
// The body of an HTTP response; empty without a complete header.
std::string bodyOf(const std::string& response);
// The page of "GET /" (its body), empty when none came.
std::string fetchPage();

}  // namespace renewertest
