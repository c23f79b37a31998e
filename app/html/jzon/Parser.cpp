#include "app/html/jzon/Parser.h"

#include "app/html/jzon/Array.h"
#include "app/html/jzon/Object.h"
#include "app/html/jzon/Value.h"

namespace Jzon {

bool Parser::parse(Node& root) {
  tokens_.clear();
  data_.clear();
  error_.clear();
  cursor_ = 0;
  root_ = &root;
  bool parsed = false;
  try {
    tokenize();
    parsed = assemble();
  } catch (const TypeException& e) {
    // Only a node whose kind and class disagree gets here.
    parsed = fail(e.what());
  }
  root_ = nullptr;
  return parsed;
}

void Parser::tokenize() {
  std::string word;
  const std::size_t size = text_.size();
  for (; cursor_ < size; ++cursor_) {
    const char c = text_[cursor_];
    TokenKind structural = TokenKind::unknown;
    switch (c) {
      case ' ':
      case '\n':
      case '\t':
      case '\r':
      case '\f':
        // Blanks do not end a word: "tr ue" reads as true.
        continue;
      case '{': structural = TokenKind::objectBegin; break;
      case '}': structural = TokenKind::objectEnd; break;
      case '[': structural = TokenKind::arrayBegin; break;
      case ']': structural = TokenKind::arrayEnd; break;
      case ',': structural = TokenKind::entrySeparator; break;
      case ':': structural = TokenKind::nameSeparator; break;
      case '"':
        // The pending word comes first, data and token, so that each value token
        // meets its own data even where no separator stands between the two.
        interpretWord(word);
        readString();
        tokens_.push_back(TokenKind::value);
        continue;
      case '/':
        if (cursor_ + 1 < size && (text_[cursor_ + 1] == '*' || text_[cursor_ + 1] == '/')) {
          skipComment();
          continue;
        }
        word += c;
        continue;
      default: word += c; continue;
    }
    interpretWord(word);
    tokens_.push_back(structural);
  }
  interpretWord(word);
}

// From the opening quote, collects the raw characters up to the first quote that no
// backslash escapes, and leaves the cursor on it (or at the end of the text).
void Parser::readString() {
  std::string raw;
  const std::size_t size = text_.size();
  for (++cursor_; cursor_ < size && text_[cursor_] != '"'; ++cursor_) {
    raw += text_[cursor_];
    if (text_[cursor_] == '\\' && cursor_ + 1 < size) raw += text_[++cursor_];
  }
  data_.emplace_back(ValueKind::string, std::move(raw));
}

// From the slash of "/*" or "//", leaves the cursor on the last character of the
// comment: the slash of the first "*/" after the opening pair, the line feed, or the
// end of the text.
void Parser::skipComment() {
  const bool block = text_[cursor_ + 1] == '*';
  const std::size_t end = block ? text_.find("*/", cursor_ + 2) : text_.find('\n', cursor_ + 2);
  if (end == std::string::npos) {
    cursor_ = text_.size();
  } else {
    cursor_ = block ? end + 1 : end;
  }
}

void Parser::interpretWord(std::string& word) {
  if (word.empty()) return;
  std::string upper = word;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper == "NULL") {
    data_.emplace_back(ValueKind::null, std::string());
  } else if (upper == "TRUE") {
    data_.emplace_back(ValueKind::boolean, "true");
  } else if (upper == "FALSE") {
    data_.emplace_back(ValueKind::boolean, "false");
  } else if (word.find_first_not_of("0123456789.-") == std::string::npos) {
    data_.emplace_back(ValueKind::number, word);
  } else {
    data_.emplace_back(ValueKind::string, word);
    tokens_.push_back(TokenKind::unknown);
    word.clear();
    return;
  }
  tokens_.push_back(TokenKind::value);
  word.clear();
}

bool Parser::assemble() {
  std::vector<Open> stack;
  std::string name;
  while (!tokens_.empty()) {
    const TokenKind token = tokens_.front();
    tokens_.pop_front();
    bool kept = true;
    switch (token) {
      case TokenKind::unknown: {
        std::string word;
        if (!data_.empty()) {
          word = std::move(data_.front().second);
          data_.pop_front();
        }
        return fail("Unknown token: " + word);
      }
      case TokenKind::objectBegin: kept = open(NodeKind::object, stack, name); break;
      case TokenKind::arrayBegin: kept = open(NodeKind::array, stack, name); break;
      case TokenKind::objectEnd:
      case TokenKind::arrayEnd: kept = close(token, stack); break;
      case TokenKind::entrySeparator:
      case TokenKind::nameSeparator: break;
      case TokenKind::value: kept = takeValue(stack, name); break;
    }
    if (!kept) return false;
  }
  return true;
}

// Opens the root itself when nothing is open yet, else a new container.
bool Parser::open(NodeKind kind, std::vector<Open>& stack, std::string& name) {
  const bool object = kind == NodeKind::object;
  if (stack.empty()) {
    if (root_->kind() != kind) {
      return fail(object ? "The given root node is not an object"
                         : "The given root node is not an array");
    }
    stack.push_back(Open{root_, nullptr, std::move(name)});
  } else {
    std::unique_ptr<Node> node;
    if (object) {
      node = std::make_unique<Object>();
    } else {
      node = std::make_unique<Array>();
    }
    Node* raw = node.get();
    stack.push_back(Open{raw, std::move(node), std::move(name)});
  }
  name.clear();
  return true;
}

bool Parser::close(TokenKind token, std::vector<Open>& stack) {
  if (stack.empty()) return fail("Found end of object or array without beginning");
  const NodeKind innermost = stack.back().node->kind();
  if (token == TokenKind::objectEnd && innermost != NodeKind::object) {
    return fail("Mismatched end and beginning of object");
  }
  if (token == TokenKind::arrayEnd && innermost != NodeKind::array) {
    return fail("Mismatched end and beginning of array");
  }
  Open closed = std::move(stack.back());
  stack.pop_back();
  if (stack.empty()) return true;  // the root: it is the caller's already
  return addTo(*stack.back().node, closed.name, std::move(closed.owned));
}

bool Parser::takeValue(std::vector<Open>& stack, std::string& name) {
  if (data_.empty()) return fail("Missing data for value");
  auto [kind, text] = std::move(data_.front());
  data_.pop_front();
  if (!tokens_.empty() && tokens_.front() == TokenKind::nameSeparator) {
    tokens_.pop_front();
    if (kind != ValueKind::string) return fail("A name has to be a string");
    name = std::move(text);  // raw, escapes not decoded
    return true;
  }
  Value* value = nullptr;
  std::unique_ptr<Value> made;
  if (stack.empty()) {
    if (root_->kind() != NodeKind::value) return fail("The given root node is not a value");
    value = &root_->asValue();
  } else {
    made = std::make_unique<Value>();
    value = made.get();
  }
  if (kind == ValueKind::string) {
    value->set(text);
  } else {
    value->set(kind, text);
  }
  bool kept = true;
  if (made == nullptr) {
    stack.push_back(Open{root_, nullptr, name});
  } else {
    kept = addTo(*stack.back().node, name, std::move(made));
  }
  name.clear();
  return kept;
}

// Adds a closed container or a new value to the innermost open node. A value can take
// nothing: that is text after a complete root value.
bool Parser::addTo(Node& parent, const std::string& name, std::unique_ptr<Node> child) {
  switch (parent.kind()) {
    case NodeKind::object: parent.asObject().adopt(name, std::move(child)); return true;
    case NodeKind::array: parent.asArray().adopt(std::move(child)); return true;
    case NodeKind::value: break;
  }
  return fail("Can only add elements to objects and arrays");
}

bool Parser::fail(const std::string& error) {
  error_ = error;
  return false;
}

}  // namespace Jzon
