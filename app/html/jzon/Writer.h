// Turns a node tree into JSON text in a chosen layout. The web interface always writes
// with indentedStyle (line breaks, tab indents). The text is rebuilt from scratch on
// every write; callers that serve the same tree again keep the result themselves.
// FileWriter writes the same text into a file and reports nothing.
#pragma once

#include <cstdint>
#include <string>

#include "app/html/jzon/Node.h"

namespace Jzon {

struct WriteStyle {
  bool lineBreaks;            // break lines and indent
  bool spaces;                // a blank after each colon, and as separator where no line breaks
  bool tabIndent;             // indent with tabs instead of blanks
  std::uint32_t indentWidth;  // indent characters per nesting level
};

inline constexpr WriteStyle indentedStyle{true, true, true, 1};

// A style turned into the characters the writer puts down.
struct PreparedStyle {
  explicit PreparedStyle(const WriteStyle& style);

  bool lineBreaks;
  bool spaces;
  bool tabIndent;
  std::uint32_t indentWidth;
  char indentCharacter;
  std::string lineBreak;
  std::string space;
};

class Writer {
 public:
  // The root is the caller's: it stays alive and unchanged while the writer writes.
  Writer(const Node& root, const WriteStyle& style);

  // Takes effect at the next write.
  void setStyle(const WriteStyle& style);
  // Replaces the result by the text of the root as it is now.
  void write();
  const std::string& result() const { return result_; }

 private:
  void writeNode(const Node& node, std::uint32_t level);
  template <class Children, class WriteChild>
  void writeContainer(char open, char close, const Children& children, std::uint32_t level,
                      WriteChild writeChild);
  void writeObject(const Node& node, std::uint32_t level);
  void writeArray(const Node& node, std::uint32_t level);
  void writeValue(const Node& node);
  void indent(std::uint32_t level);

  std::string result_;
  PreparedStyle style_;
  const Node* root_;
};

class FileWriter {
 public:
  explicit FileWriter(const std::string& fileName) : fileName_(fileName) {}

  // Writes the text of root into the file, created or emptied first. A file that cannot
  // be opened or written is not reported: the call returns as usual.
  void write(const Node& root, const WriteStyle& style);
  static void writeFile(const std::string& fileName, const Node& root, const WriteStyle& style);

 private:
  std::string fileName_;
};

}  // namespace Jzon
