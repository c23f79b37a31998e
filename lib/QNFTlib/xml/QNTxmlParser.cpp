/*
 * Cuts the chunks of a source into tokens, one per nextToken call. state_ carries the reading from
 * call to call: readText runs to the next "<" and hands over to readTag, which completes the tag
 * or leaves state_ at a list that the following call finishes in readList. pos_ and end_ bound the
 * unread part of the current chunk, whose memory the source provides, and depth_ counts the open
 * elements. The search methods compare the text of the tokens that nextToken delivers.
 */
#include "QNFTlib/xml/QNTxmlParser.h"

#include <cstring>

#include "QNFTlib/xml/QNTxmlErrors.h"

namespace {

bool endsName(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>'; }

int indexIn(const char* const* list, const char* token) {
  // Without a list nothing matches: findToken reads on to the end of the input, and expectOneOf
  // fails on the token it reads.
  if (list == nullptr) return -1;
  for (int i = 0; list[i] != nullptr; ++i) {
    if (std::strcmp(list[i], token) == 0) return i;
  }
  return -1;
}

}  // namespace

QNTxmlParser::QNTxmlParser(QNTxmlSource* source) : source_(source) {
  setTokenCapacity(kInitialTokenCapacity);
}

void QNTxmlParser::reset(QNTxmlSource* source) {
  source_ = source;
  // Equal pointers mean "nothing left to read", so the next token asks the new source for a chunk.
  pos_ = end_ = nullptr;
  state_ = kInText;
  depth_ = 0;
  quiet = false;
  line_ = 1;
  previous_ = 0;
  tokenLength_ = 0;
  token_[0] = 0;
}

void QNTxmlParser::setTokenCapacity(int n) {
  if (n < 1) n = 1;
  // The current token is dropped, not carried over; the extra byte is for the NUL.
  token_.reset(new char[static_cast<size_t>(n) + 1]);
  capacity_ = n;
  tokenLength_ = 0;
  token_[0] = 0;
}

void QNTxmlParser::fail(int code) const { throw Err{0, line_, code}; }

// quiet covers only an end outside all elements. Inside an element or a list, readText and
// readList throw kXmlUnexpectedEnd whatever quiet says.
int QNTxmlParser::endOfInput(int code) const {
  if (!quiet) fail(code);
  return -1;
}

// The next chunk of the source; false at the end of the input. A source error ends
// the reading with the source's code, before its length is used for anything.
bool QNTxmlParser::nextChunk() {
  const QNTxmlChunk chunk = source_->next();
  if (chunk.length < 0) fail(chunk.length);
  if (chunk.length == 0 || chunk.text == nullptr) {
    pos_ = end_ = nullptr;
    return false;
  }
  // readTag relies on this rule to find the end of a name within one chunk. The length is above 0
  // here, so the index is valid.
  if (!QNTxmlSource::endsChunk(chunk.text[chunk.length - 1])) fail(kXmlBadChunkEnd);
  pos_ = chunk.text;
  end_ = chunk.text + chunk.length;
  return true;
}

int QNTxmlParser::nextToken(QNTxmlData* sink) {
  if (sink != nullptr) sink->clear();
  tokenLength_ = 0;
  // Emptied before reading, so that token() is "" when kEnd is returned.
  token_[0] = 0;
  if (source_ == nullptr) fail(kXmlNoSource);
  return state_ == kInText ? readText(sink) : readList(sink);
}

int QNTxmlParser::finish(QNTxmlData* sink, int type) {
  if (sink != nullptr) sink->add(nullptr, 0);
  return type;
}

int QNTxmlParser::readText(QNTxmlData* sink) {
  for (;;) {
    if (pos_ == end_ && !nextChunk()) {
      // The input may end only at depth 0; text after the last tag has then gone to the sink and
      // is finished with kEnd.
      if (depth_ > 0) fail(kXmlUnexpectedEnd);
      return finish(sink, kEnd);
    }
    const char* start = pos_;
    while (pos_ < end_ && *pos_ != '<') {
      if (*pos_ == '>') fail(kXmlGtInText);
      if (*pos_ == '\n') ++line_;
      ++pos_;
    }
    if (sink != nullptr && pos_ > start) sink->add(start, static_cast<int32_t>(pos_ - start));
    // Without a "<" the chunk is used up, and the loop goes on with the next one, so the sink may
    // get the text in several pieces.
    if (pos_ < end_) return readTag(sink);
  }
}

int QNTxmlParser::readTag(QNTxmlData* sink) {
  const char* open = pos_;
  const char* p = open + 1;
  while (p < end_ && !endsName(*p)) {
    if (*p == '<') fail(kXmlLtInName);
    ++p;
  }
  // endsName accepts the same five characters as QNTxmlSource::endsChunk, so the last character of
  // a chunk that passed nextChunk stops the loop above before end_.
  if (p == end_) fail(kXmlNameAtChunkEnd);
  const int64_t nameLength = p - (open + 1);
  if (nameLength == 0) fail(kXmlEmptyName);
  const char delimiter = *p;
  // readTag steps over the delimiter itself, so a line feed there is not seen by the counting
  // loops and must be counted here.
  if (delimiter == '\n') ++line_;
  // endsName does not stop at "/", so the slash of "<br/>" is the last character of the name.
  const bool slashBefore = p[-1] == '/';
  int type = kStart;
  switch (open[1]) {
    case '!': fail(kXmlDeclaration);
    case '?':
      type = kPiStart;
      state_ = kInInstruction;
      break;
    case '/':
      if (delimiter != '>') fail(kXmlEndTagAttributes);
      if (slashBefore) fail(kXmlEndTagSlash);
      if (depth_ == 0) fail(kXmlUnmatchedEndTag);
      --depth_;
      type = kEndTag;
      break;
    default:
      if (delimiter != '>') {
        // Counted as open before it is known how the list ends: for "/>" readList takes the level
        // back, while "<br/>" below never changes depth_.
        ++depth_;
        state_ = kInAttributes;
        type = kStartAttrs;
      } else if (slashBefore) {
        if (nameLength - 1 < 1) fail(kXmlEmptyElementName);
        type = kEmpty;
      } else {
        ++depth_;
        type = kStart;
      }
  }
  // The delimiter is part of the token: "<a b='1'>" gives "<a ", with length 3.
  setToken(open, p - open + 1);
  previous_ = delimiter;
  pos_ = p + 1;
  return finish(sink, type);
}

// The rest of an attribute list or a processing instruction, up to its ">".
int QNTxmlParser::readList(QNTxmlData* sink) {
  const bool instruction = state_ == kInInstruction;
  const char closer = instruction ? '?' : '/';
  for (;;) {
    if (pos_ == end_ && !nextChunk()) fail(kXmlUnexpectedEnd);
    const char* start = pos_;
    while (pos_ < end_ && *pos_ != '<' && *pos_ != '>') {
      if (*pos_ == '\n') ++line_;
      ++pos_;
    }
    if (pos_ == end_) {
      // The chunk ended inside the list: the piece goes to the sink whole, and its last character
      // is kept for a ">" that opens the next chunk.
      if (sink != nullptr) sink->add(start, static_cast<int32_t>(pos_ - start));
      previous_ = pos_[-1];
      continue;
    }
    if (*pos_ == '<') fail(instruction ? kXmlLtInInstruction : kXmlLtInAttributes);
    // If ">" is the first character of this piece, the one before it was read earlier and is in
    // previous_.
    const char before = pos_ > start ? pos_[-1] : previous_;
    int64_t length = pos_ - start;
    // The closing "/" or "?" belongs to the token, not to the list: of the six characters b="1"/
    // the sink gets five.
    if (before == closer && length > 0) --length;
    if (sink != nullptr && length > 0) sink->add(start, static_cast<int32_t>(length));
    ++pos_;
    previous_ = '>';
    state_ = kInText;
    if (instruction) {
      if (before != '?') fail(kXmlInstructionNotClosed);
      setToken("?>", 2);
      return finish(sink, kPiEnd);
    }
    if (before == '/') {
      setToken("/>", 2);
      --depth_;
      return finish(sink, kAttrsEmptyEnd);
    }
    setToken(">", 1);
    return finish(sink, kAttrsEnd);
  }
}

void QNTxmlParser::setToken(const char* text, int64_t length) {
  if (length + 1 > capacity_) {
    // The old token is overwritten anyway, so nothing is copied. A token of 100 characters at
    // capacity 100 raises it to 102.
    const int64_t wanted = length + 2;
    token_.reset(new char[static_cast<size_t>(wanted) + 1]);
    capacity_ = static_cast<int32_t>(wanted);
  }
  std::memcpy(token_.get(), text, static_cast<size_t>(length));
  token_[length] = 0;
  tokenLength_ = static_cast<int32_t>(length);
  // A tab delimiter becomes a blank, so that "<a" with a tab compares equal to "<a " in the
  // caller's lists; line breaks stay as they are.
  if (length > 0 && token_[length - 1] == '\t') token_[length - 1] = ' ';
}

int QNTxmlParser::findToken(const char* const* list) {
  for (;;) {
    // The null sink drops the text between the tokens passed over.
    if (nextToken(nullptr) == kEnd) return endOfInput(kXmlEndInFind);
    const int index = indexIn(list, token());
    if (index >= 0) return index;
  }
}

int QNTxmlParser::skipTo(const char* token) {
  for (;;) {
    if (nextToken(nullptr) == kEnd) return endOfInput(kXmlEndInSkip);
    if (token != nullptr && std::strcmp(this->token(), token) == 0) return 0;
  }
}

int QNTxmlParser::expectOneOf(QNTxmlData* sink, const char* const* list) {
  // Only the end of the input under quiet gives -1; a token outside the list throws.
  if (nextToken(sink) == kEnd) return endOfInput(kXmlEndInExpectOneOf);
  const int index = indexIn(list, token());
  if (index < 0) fail(kXmlNotInList);
  return index;
}

int QNTxmlParser::expect(QNTxmlData* sink, const char* token) {
  if (nextToken(sink) == kEnd) return endOfInput(kXmlEndInExpect);
  if (token == nullptr || std::strcmp(this->token(), token) != 0) fail(kXmlUnexpectedToken);
  return 0;
}
