// Reads JSON text into a node tree that the caller provides as root. The grammar is
// lenient, for hand-written files: separators are not checked, blanks may stand
// anywhere outside strings (and join the characters around them), /* */ and // comments
// are allowed, and null, true and false may be written in any letter case. Parsed
// entries are appended to what the root already holds. Errors come back as a false
// result with a text; no exception leaves the parser.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/html/jzon/Node.h"

namespace Jzon {

enum class TokenKind : std::int32_t {
  unknown = 0,
  objectBegin = 1,
  objectEnd = 2,
  arrayBegin = 3,
  arrayEnd = 4,
  entrySeparator = 5,
  nameSeparator = 6,
  value = 7,
};

class Parser {
 public:
  Parser() = default;
  explicit Parser(const std::string& text) : text_(text) {}

  void setText(const std::string& text) { text_ = text; }
  // Each parse starts afresh from the text: no tokens and no error of an earlier parse
  // are left over.
  bool parse(Node& root);
  // The text of the last parse's error; empty after a parse that succeeded.
  const std::string& error() const { return error_; }

 private:
  // A node being filled, and the name it is added under when it is closed.
  struct Open {
    Node* node;
    std::unique_ptr<Node> owned;  // empty for the caller's root
    std::string name;
  };

  void tokenize();
  void readString();
  void skipComment();
  void interpretWord(std::string& word);
  bool assemble();
  bool open(NodeKind kind, std::vector<Open>& stack, std::string& name);
  bool close(TokenKind token, std::vector<Open>& stack);
  bool takeValue(std::vector<Open>& stack, std::string& name);
  bool addTo(Node& parent, const std::string& name, std::unique_ptr<Node> child);
  bool fail(const std::string& error);

  std::string text_;
  std::deque<TokenKind> tokens_;
  std::deque<std::pair<ValueKind, std::string>> data_;
  std::size_t cursor_ = 0;
  Node* root_ = nullptr;
  std::string error_;
};

}  // namespace Jzon
