// The rule for request paths into the static web content: a path is served only when
// each of its segments names a file or folder plainly (no empty, "." or ".." segment, no
// backslash, no NUL), and the file is opened beneath the content folder, so no link
// leads out of it either. Not a decoder: the path is taken as it came.
#pragma once
#include <cstddef>
#include <string_view>

class QNThttpResponse;

// path begins with "/".
bool staticPathIsSafe(std::string_view path);
// The file response of path below webRoot; a response without header (sent as a missing
// file: the connection closes without an answer) for a refused path, a missing file or
// anything but a regular file.
QNThttpResponse* staticFileResponse(const char* webRoot, std::string_view path);
