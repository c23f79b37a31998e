// Anything that holds a NUL-terminated text it can hand out (buffer devices, buffer
// printers); printers print it like a text. Not an owner of the text it returns.
#pragma once

class QNTtextarray {
 public:
  virtual ~QNTtextarray() = default;

  virtual const char* text() const = 0;
};
