// Reads a JSON file into a node tree: the file is loaded whole when the reader is made,
// then parsed by read into the caller's root. Only a regular file that gives all the
// bytes it claims loads; anything else fails with "Failed to load file".
#pragma once

#include <string>

#include "app/html/jzon/Node.h"

namespace Jzon {

class FileReader {
 public:
  explicit FileReader(const std::string& fileName);

  // False at once when the file did not load; else the parse of its text into root,
  // whose error text becomes the reader's on failure.
  bool read(Node& root);
  // The kind of node the loaded text holds.
  NodeKind kindOfText() const { return Node::kindOfText(text_); }
  const std::string& error() const { return error_; }

  // Loads and parses in one call; the error text is dropped.
  static bool readFile(const std::string& fileName, Node& root);

 private:
  bool loadFile(const std::string& fileName);

  std::string text_;
  std::string error_;
};

}  // namespace Jzon
