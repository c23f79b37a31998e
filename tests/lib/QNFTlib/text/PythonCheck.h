// Runs a python3 script written by the test and hands back its standard output, so
// that converters are checked against python's own codecs rather than against tables
// copied from the same reading.
#pragma once

#include <string>

namespace texttest {

// The script's standard output without its final newline; fails the test when python
// exits with an error.
std::string python(const std::string& script);

// Lower-case hexadecimal of the bytes of s.
std::string hex(const std::string& s);

// The bytes of a hexadecimal text.
std::string unhex(const std::string& hexText);

}  // namespace texttest
