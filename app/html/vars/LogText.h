// Outside text (request values and names, peer names) made safe for one log line.
#pragma once
#include <cstddef>
#include <string>

constexpr size_t kMaxLoggedText = 200;

// Control characters become '?', and the text is cut to kMaxLoggedText bytes; a null
// text gives the empty text.
std::string safeLogText(const char* text);
