/*
 * Builds an HTML page in one buffer that is filled from both ends. Page text grows from the front
 * up to insertion_, the closing texts of open elements grow from the back down to tailStart_, and
 * blanks fill the gap between. openPiece writes at both ends, close moves the innermost piece from
 * the tail to the text, and text() moves the whole tail at once and sets final_, after which
 * writes are ignored until clear(). The page, form and list helpers are built from these steps;
 * some leave elements open for the caller to close, others write complete elements as plain text.
 */
#include "QNFTlib/http/QNThtmlGen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "QNFTlib/print/QNTmanipulators.h"
#include "platform/board/Board.h"

namespace {

// The position in this table is the number that openTag and openEmptyTag take, so reordering it
// changes what existing callers open: 6 is "tr" and 7 is "td". A new name belongs at the end,
// together with a higher kTagCount.
constexpr const char* kTags[QNThtmlGen::kTagCount] = {
    "html", "head", "title", "body", "table", "tbody", "tr",     "td",  "big",   "h1",
    "h2",   "h3",   "ul",    "ol",   "li",    "span",  "center", "div", "script"};

constexpr char kCellStyle[] = "style=\"background-color: rgb(238, 238, 238);\"";
constexpr int kMaxListText = 100;
constexpr int kMaxListOptions = 20;

bool isEmpty(const char* text) { return text == nullptr || *text == '\0'; }

}  // namespace

// With a capacity of 0 or less no buffer exists until the first reserve allocates one. Until then
// text() returns null and close does nothing.
QNThtmlGen::QNThtmlGen(int initialCapacity) : QNTprint(static_cast<QNTout*>(this)) {
  setNewline("\r\n");
  if (initialCapacity <= 0) return;
  buffer_.reset(new char[static_cast<size_t>(initialCapacity) + 1]);
  capacity_ = initialCapacity;
  clear();
}

QNThtmlGen::~QNThtmlGen() { leaveFanOuts(); }

// Keeps the buffer and its capacity for the next page. The empty tail starts at the closing NUL,
// which is what close looks for to know that nothing is pending.
void QNThtmlGen::clear() {
  if (!buffer_) return;
  std::memset(buffer_.get(), ' ', static_cast<size_t>(capacity_));
  buffer_[capacity_] = '\0';
  insertion_ = 0;
  tailStart_ = capacity_;
  final_ = false;
}

// Makes sure that n bytes fit into the gap between text and tail. Growing copies the text to the
// front and the tail to the very end of the new buffer, so the tail keeps its distance from the
// end. A capacity of 200 and a request for 50 give 2 * 200 + 50 = 450.
void QNThtmlGen::reserve(int n) {
  if (final_ || tailStart_ - insertion_ >= n) return;
  const int capacity = (capacity_ == 0 ? 100 : 2 * capacity_) + n;
  std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(capacity) + 1]);
  const int tailLength = capacity_ - tailStart_;
  const int tailStart = capacity - tailLength;
  if (insertion_ > 0) std::memcpy(buffer.get(), buffer_.get(), static_cast<size_t>(insertion_));
  std::memset(buffer.get() + insertion_, ' ', static_cast<size_t>(tailStart - insertion_));
  if (tailLength > 0)
    std::memcpy(buffer.get() + tailStart, buffer_.get() + tailStart_,
                static_cast<size_t>(tailLength));
  buffer[capacity] = '\0';
  buffer_ = std::move(buffer);
  capacity_ = capacity;
  tailStart_ = tailStart;
  checkConsistency();
}

// Reports a broken layout to the log, if one is set, and changes nothing. A tail piece starts with
// '>' or '<', and an empty tail is the NUL, so another byte at tailStart_ means that the two ends
// have run into each other or a piece was cut wrongly.
void QNThtmlGen::checkConsistency() {
  int code = 0;
  if (insertion_ > tailStart_) {
    code = -1;
  } else if (insertion_ > capacity_) {
    code = -2;
  } else if (tailStart_ > capacity_) {
    code = -3;
  } else if (buffer_ && buffer_[tailStart_] != '<' && buffer_[tailStart_] != '>' &&
             buffer_[tailStart_] != '\0') {
    code = -4;
  }
  if (code != 0 && log_ != nullptr) *log_ << "HTML code generation error " << code << QNmEnd;
}

// The way in for page text. The text must not point into buffer_, because reserve may free that
// buffer before the copy is made.
void QNThtmlGen::append(const char* text, int n) {
  if (final_ || n < 1) return;
  reserve(n);
  std::memcpy(buffer_.get() + insertion_, text, static_cast<size_t>(n));
  insertion_ += n;
}

int QNThtmlGen::putc(int c) {
  if (c == 0 || final_) return 0;
  const char ch = static_cast<char>(c);
  append(&ch, 1);
  return 1;
}

// Copies up to the first NUL and drops the rest of the block. The result is 0 even then, and also
// when the page is final.
int QNThtmlGen::write(const void* data, int n) {
  if (data == nullptr || n < 1) return QNTout::write(data, n);
  const char* bytes = static_cast<const char*>(data);
  // A NUL would end the page early; the text never holds one.
  const void* nul = std::memchr(bytes, 0, static_cast<size_t>(n));
  append(bytes, nul != nullptr ? static_cast<int>(static_cast<const char*>(nul) - bytes) : n);
  return 0;
}

int QNThtmlGen::puts(const char* text) {
  if (isEmpty(text)) return 0;
  append(text, static_cast<int>(std::strlen(text)));
  return 0;
}

int QNThtmlGen::flush(bool) {
  close(1);
  return 0;
}

// The tail already holds the pending pieces in closing order, innermost first, so one move behind
// the text closes them together. Unlike close, this does not drop a blank in front of a piece. A
// second call returns the same page unchanged.
const char* QNThtmlGen::text() {
  if (!buffer_) return nullptr;
  if (!final_) {
    const int tailLength = capacity_ - tailStart_;
    std::memmove(buffer_.get() + insertion_, buffer_.get() + tailStart_,
                 static_cast<size_t>(tailLength));
    insertion_ += tailLength;
    buffer_[insertion_] = '\0';
    // With the tail start on the new NUL, the layout again describes an empty tail.
    tailStart_ = insertion_;
    final_ = true;
  }
  return buffer_.get();
}

// Takes the text first, so the page is final afterwards even if the file cannot be opened. An
// empty page is not saved.
bool QNThtmlGen::saveToFile(const char* path) {
  const char* page = text();
  if (isEmpty(page) || path == nullptr) return false;
  std::FILE* file = std::fopen(platform::unitPath(path).c_str(), "wbe");
  if (file == nullptr) return false;
  const size_t n = static_cast<size_t>(insertion_);
  const bool written = std::fwrite(page, 1, n, file) == n;
  // The file is closed whether or not the write succeeded, and a failing close counts as a failure
  // because buffered bytes may be written only then.
  return (std::fclose(file) == 0) && written;
}

// Opening after the text was taken would move bytes of a page that may be being sent.
void QNThtmlGen::openPiece(const char* name, bool withEndTag) {
  if (final_ || isEmpty(name)) return;
  const int n = static_cast<int>(std::strlen(name));
  // Room for both ends is reserved in one step, since the tail is written below without a check of
  // its own. For "td" with an end tag this is 2 * 2 + 6 = 10 bytes: 4 for the start of the tag
  // with its blank, and 6 for the tail.
  reserve(withEndTag ? 2 * n + 6 : n + 3);
  append("<", 1);
  append(name, n);
  append(" ", 1);
  if (!withEndTag) {
    buffer_[--tailStart_] = '>';
  } else {
    // These n + 4 bytes are two pieces for close: the first '>' ends the start tag, the rest is
    // the end tag. That is why attributes can be written until the first close(1), and content
    // until the second.
    tailStart_ -= n + 4;
    char* piece = buffer_.get() + tailStart_;
    piece[0] = '>';
    piece[1] = '<';
    piece[2] = '/';
    std::memcpy(piece + 3, name, static_cast<size_t>(n));
    piece[n + 3] = '>';
  }
  checkConsistency();
}

void QNThtmlGen::open(const char* name) { openPiece(name, true); }
void QNThtmlGen::openEmpty(const char* name) { openPiece(name, false); }
void QNThtmlGen::openIf(const char* name) { openPiece(name, true); }
void QNThtmlGen::openEmptyIf(const char* name) { openPiece(name, false); }
const char* QNThtmlGen::tagName(int index) {
  return index >= 0 && index < kTagCount ? kTags[index] : nullptr;
}
void QNThtmlGen::openTag(int index) { openPiece(tagName(index), true); }
void QNThtmlGen::openEmptyTag(int index) { openPiece(tagName(index), false); }

// Moves up to n pieces from the tail to the text, each running to its next '>'. It stops early
// when the tail is empty, so a count that is too high is harmless to the buffer.
void QNThtmlGen::close(int n) {
  if (final_ || !buffer_) return;
  for (int i = 0; i < n && buffer_[tailStart_] != '\0'; ++i) {
    const char* end = std::strchr(buffer_.get() + tailStart_, '>');
    const int length = static_cast<int>(end - (buffer_.get() + tailStart_)) + 1;
    // Drops the blank that openPiece put behind the name when no attribute followed it. One blank
    // at the end of an element's content is dropped in the same way.
    if (insertion_ > 0 && buffer_[insertion_ - 1] == ' ') --insertion_;
    std::memmove(buffer_.get() + insertion_, buffer_.get() + tailStart_,
                 static_cast<size_t>(length));
    insertion_ += length;
    // The gap between text and tail stays blank: only the bytes the piece left behind
    // (those it was not moved onto) need blanking again.
    const int vacated = std::max(insertion_, tailStart_);
    tailStart_ += length;
    std::memset(buffer_.get() + vacated, ' ', static_cast<size_t>(tailStart_ - vacated));
    checkConsistency();
  }
}

// Must follow the opening call and its attributes directly: it closes whatever piece is innermost,
// which is the '>' only as long as the start tag has not been ended.
void QNThtmlGen::endStartTag() { close(1); }

const char* QNThtmlGen::doctype() {
  return "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n";
}

const char* QNThtmlGen::contentTypeMeta() {
  return "<meta content=\"text/html; charset=ISO-8859-1\" http-equiv=\"content-type\">";
}

void QNThtmlGen::titleElement(const char* title) {
  open("title");
  endStartTag();
  puts(title);
  close(1);
  newline();
}

// Leaves html and head open, so the caller can add to the head and then end it with close(1).
void QNThtmlGen::headStart() {
  open("html");
  endStartTag();
  open("head");
  endStartTag();
  puts(contentTypeMeta());
  newline();
}

// Refuses a page that already has text. On success body and html stay open for the content, and
// text() closes them.
bool QNThtmlGen::beginPage(const char* prefix, const char* title, const char* headText,
                           const char* bodyAttributes) {
  if (insertion_ > 0 || final_) return false;
  puts(prefix);
  headStart();
  puts(headText);
  titleElement(isEmpty(title) ? "?" : title);
  // The title has closed itself, so the innermost piece here is the end of head.
  close(1);
  open("body");
  if (bodyAttributes != nullptr) {
    puts(" ");
    puts(bodyAttributes);
  }
  endStartTag();
  newline();
  return true;
}

void QNThtmlGen::errorRow(const char* rowAttributes, int bigCount, const char* text) {
  open("tr");
  puts(rowAttributes);
  endStartTag();
  newline();
  open("td");
  puts(kCellStyle);
  endStartTag();
  newline();
  for (int i = 0; i < bigCount; ++i) {
    open("big");
    if (bigCount > 1 && i == 0) puts("style=\"font-weight: bold;\"");
    endStartTag();
  }
  puts(text);
  newline();
  // The start tags are ended by now, so each element has one piece left: the big ones, then td and
  // tr. A bigCount of 4 closes 6 pieces.
  close(bigCount + 2);
}

// The table, its tbody and the page stay open after the three rows, so more rows may follow before
// the text is taken.
bool QNThtmlGen::errorPage(const char* title, const char* message) {
  if (message == nullptr || !beginPage(nullptr, title, nullptr, nullptr)) return false;
  open("table");
  puts("style=\"text-align: left; width: 100%;\" border=\"1\" cellpadding=\"2\" cellspacing=\"2\"");
  endStartTag();
  open("tbody");
  endStartTag();
  newline();
  errorRow("style=\"color: rgb(204, 0, 0);\" align=\"center\"", 4, "Error");
  errorRow("align=\"center\"", 1, isEmpty(title) ? "?" : title);
  errorRow("align=\"center\"", 1, message);
  return true;
}

// Body is closed here, while html is left to text(). With 0 seconds the body stays empty, as the
// browser moves on at once.
bool QNThtmlGen::redirectPage(const char* url, int seconds) {
  if (insertion_ > 0 || final_ || isEmpty(url)) return false;
  if (seconds < 0) seconds = 0;
  puts(doctype());
  headStart();
  *this << "<meta http-equiv=\"refresh\" content=\"" << seconds << "; URL=" << url << "\">";
  newline();
  titleElement("Redirect");
  close(1);
  open("body");
  endStartTag();
  if (seconds > 0) *this << "Redirecting to " << url << " in " << seconds << " seconds.";
  close(1);
  newline();
  return true;
}

void QNThtmlGen::refresh(int seconds, const char* url) {
  *this << "<meta http-equiv=\"refresh\" content=\"" << seconds;
  if (!isEmpty(url)) *this << "; URL=" << url;
  puts("\">");
  newline();
}

// Writes a finished element without touching the tail. A path "css" and a file "a.css" give
// css/a.css; with a null file the path stands alone, without a slash.
void QNThtmlGen::pathReference(const char* start, const char* path, const char* file,
                               const char* end) {
  puts(start);
  puts(path);
  if (file != nullptr) {
    puts("/");
    puts(file);
  }
  puts(end);
  newline();
}

void QNThtmlGen::styleSheet(const char* path, const char* file) {
  pathReference("<link rel='stylesheet' href='", path, file, "' />");
}

void QNThtmlGen::script(const char* path, const char* file) {
  pathReference("<script type='text/javascript' src='", path, file, "'></script>");
}

// Leaves the span open: the caller writes the content and ends it with one close(1). The same
// holds for bold, monospace and color.
void QNThtmlGen::styledSpan(const char* style) {
  open("span");
  puts(style);
  endStartTag();
  newline();
}

void QNThtmlGen::bold() { styledSpan("style=\"font-weight: bold;\""); }
void QNThtmlGen::monospace() { styledSpan("style=\"font-family: monospace;\""); }

void QNThtmlGen::color(uint32_t rgb) {
  char style[32];
  // The mask keeps 24 bits, so the number has exactly six digits and the text fits the array:
  // 0xFF00 becomes #00FF00.
  std::snprintf(style, sizeof style, "style=\"color: #%06X;\"",
                static_cast<unsigned>(rgb & 0xFFFFFFu));
  styledSpan(style);
}

// Each of the n elements needs its own close, so close(n) undoes this call.
void QNThtmlGen::big(int n) {
  for (int i = 0; i < n; ++i) {
    open("big");
    endStartTag();
  }
}

// Leaves the element open for the link's content. An empty href opens nothing, and a close(1)
// meant for the link would then close the element around it.
void QNThtmlGen::link(const char* href, const char* extraAttributes) {
  if (isEmpty(href) || final_) return;
  open("a");
  *this << "href=\"" << href << "\"";
  if (extraAttributes != nullptr) *this << " " << extraAttributes;
  endStartTag();
  newline();
}

void QNThtmlGen::form(const char* name, const char* action) {
  if (isEmpty(name) || isEmpty(action)) return;
  open("form");
  *this << "name=\"" << name << "\" enctype=\"multipart/form-data\" action=\"" << action
        << "\" method=\"get\"";
  endStartTag();
  newline();
}

// Leaves the '>' pending so that callers can add attributes before endStartTag. Callers check name
// and value for null beforehand.
void QNThtmlGen::inputStart(const char* name, const char* value, const char* type) {
  openEmpty("input");
  *this << "name=\"" << name << "\" value=\"" << value << "\" type=\"" << type << "\"";
}

void QNThtmlGen::textInput(const char* name, const char* value, bool password,
                           const char* extraAttributes) {
  if (isEmpty(name) || value == nullptr) return;
  inputStart(name, value, password ? "password" : "text");
  if (extraAttributes != nullptr) *this << " " << extraAttributes;
  endStartTag();
  newline();
}

void QNThtmlGen::textInputSized(const char* name, const char* value, int size, bool password) {
  if (isEmpty(name) || value == nullptr) return;
  inputStart(name, value, password ? "password" : "text");
  if (size > 0) *this << " size=\"" << size << "\"";
  endStartTag();
  newline();
}

void QNThtmlGen::hidden(const char* name, const char* value) {
  if (isEmpty(name) || value == nullptr) return;
  inputStart(name, value, "hidden");
  endStartTag();
  newline();
}

void QNThtmlGen::radio(const char* name, int value, int current, const char* extraAttributes) {
  if (isEmpty(name)) return;
  openEmpty("input");
  *this << "name=\"" << name << "\" value=\"" << value << "\" type=\"radio\"";
  if (value == current) puts(" checked=\"1\"");
  if (extraAttributes != nullptr) *this << " " << extraAttributes;
  endStartTag();
  newline();
}

// Returns with the '>' still pending, unlike the other inputs, so further attributes can follow;
// the next close(1) ends the tag.
void QNThtmlGen::submit(const char* value) {
  if (isEmpty(value)) return;
  openEmpty("input");
  *this << "value=\"" << value << "\" type=\"submit\"";
}

void QNThtmlGen::checkbox(const char* name, const char* value, bool checked) {
  *this << "<input type=\"checkbox\" name=\"" << name << "\"";
  if (!isEmpty(value)) *this << " value=\"" << value << "\"";
  if (checked) puts(" checked");
  puts(">");
  newline();
}

void QNThtmlGen::fileInput(const char* name, int size) {
  *this << " <input name=\"" << name << "\" type=\"file\" size=" << (size < 10 ? 10 : size) << ">";
  newline();
}

void QNThtmlGen::image(const char* source, int width, int height) {
  if (isEmpty(source)) return;
  openEmpty("img");
  puts("style=\"border: 0px solid;");
  // The size goes into the style only when both numbers are positive. The quote that ends the
  // style is written by the next statement.
  if (height > 0 && width >= 1) *this << " width: " << width << "px; height: " << height << "px;";
  *this << "\" alt=\"\" src=\"" << source << "\"";
  endStartTag();
  newline();
}

// The image ends its own tag, so the close(1) after it closes the link.
void QNThtmlGen::imageLink(const char* source, const char* href, int width, int height) {
  if (isEmpty(source) || isEmpty(href)) return;
  open("a");
  *this << "href=\"" << href << "\"";
  endStartTag();
  image(source, width, height);
  close(1);
}

void QNThtmlGen::selectStart(const char* name) {
  *this << "<select name=\"" << name << "\">";
  newline();
}

void QNThtmlGen::option(int value, bool selected, bool disabled, const char* text) {
  *this << "<option value=\"" << value << "\"";
  if (selected) puts(" selected=\"1\"");
  if (disabled) puts(" disabled=\"1\"");
  *this << ">" << text << "</option>";
  newline();
}

// The value of an option is its index, and current is compared with that index. An empty first
// text writes nothing at all, not even an empty list.
void QNThtmlGen::select(const char* name, const char* const* options, int current) {
  if (isEmpty(name) || options == nullptr || isEmpty(options[0])) return;
  selectStart(name);
  for (int i = 0; !isEmpty(options[i]); ++i) option(i, i == current, false, options[i]);
  puts("</select>");
  newline();
}

// The first character of the list is its separator: "|Off|On" gives Off with value 0 and On with
// value 1. Text beyond kMaxListText characters and options beyond kMaxListOptions are cut off, and
// an empty entry ends the list.
void QNThtmlGen::selectFromList(const char* name, const char* list, int current) {
  if (isEmpty(list)) return;
  const char separator = list[0];
  const std::string body(list + 1, strnlen(list + 1, kMaxListText));
  // The fixed array keeps the strings in place, so the pointers in options stay valid until select
  // returns. The extra null entry in options ends a full list.
  std::string texts[kMaxListOptions];
  const char* options[kMaxListOptions + 1] = {};
  size_t start = 0;
  for (int i = 0; i < kMaxListOptions && start <= body.size(); ++i) {
    size_t end = body.find(separator, start);
    if (end == std::string::npos) end = body.size();
    texts[i] = body.substr(start, end - start);
    if (texts[i].empty()) break;
    options[i] = texts[i].c_str();
    start = end + 1;
  }
  select(name, options, current);
}

template <class Option>
void QNThtmlGen::selectOptions(const char* name, const Option* options, int current) {
  if (isEmpty(name) || options == nullptr || isEmpty(options[0].text)) return;
  selectStart(name);
  for (; !isEmpty(options->text); ++options) {
    bool disabled = false;
    // ValueText has no enabled field, so its options are never disabled; for ValueEnabledText a 0
    // disables the option. Here current is compared with the value, not with the index.
    if constexpr (requires { options->enabled; }) disabled = options->enabled == 0;
    option(options->value, options->value == current, disabled, options->text);
  }
  puts("</select>");
  newline();
}

void QNThtmlGen::selectValues(const char* name, const ValueText* options, int current) {
  selectOptions(name, options, current);
}

void QNThtmlGen::selectValuesEnabled(const char* name, const ValueEnabledText* options,
                                     int current) {
  selectOptions(name, options, current);
}
