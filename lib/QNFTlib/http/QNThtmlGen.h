// Writes an HTML page into one memory buffer while keeping the elements that are still
// open: their closing texts wait at the end of the buffer and move into the text as
// elements are closed. A printer and an output device at once, so page text is written
// with the print operators and QNmFlush closes the innermost pending piece. Escapes
// nothing: callers pass texts that are valid HTML already. Once the text was taken the
// generator refuses every further change until clear().
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/print/QNTout.h"
#include "QNFTlib/print/QNTprint.h"

class QNThtmlGen : public QNTprint, public QNTout {
 public:
  static constexpr int kTagCount = 19;

  struct ValueText {
    int value;
    const char* text;
  };
  struct ValueEnabledText {
    int value;
    int enabled;
    const char* text;
  };

  explicit QNThtmlGen(int initialCapacity);
  ~QNThtmlGen() override;

  int putc(int c) override;
  int write(const void* data, int n) override;
  int puts(const char* text) override;
  // Closes the innermost pending piece.
  int flush(bool sync) override;
  bool isFull() override { return false; }

  // Closes every open element and returns the page; null without a buffer.
  const char* text();
  int textLength() const { return insertion_; }
  bool saveToFile(const char* path);
  void clear();
  void reserve(int n);
  void checkConsistency();
  void setLog(QNTprint* log) { log_ = log; }
  bool isFinal() const { return final_; }

  void open(const char* name);
  void openEmpty(const char* name);
  void openIf(const char* name);
  void openEmptyIf(const char* name);
  void openTag(int index);
  void openEmptyTag(int index);
  void close(int n);

  static const char* doctype();
  static const char* contentTypeMeta();
  static const char* tagName(int index);
  bool beginPage(const char* prefix, const char* title, const char* headText,
                 const char* bodyAttributes);
  bool beginPageBody(const char* prefix, const char* title, const char* bodyAttributes) {
    return beginPage(prefix, title, nullptr, bodyAttributes);
  }
  bool errorPage(const char* title, const char* message);
  bool redirectPage(const char* url, int seconds);
  void refresh(int seconds, const char* url);
  void styleSheet(const char* path, const char* file);
  void script(const char* path, const char* file);

  void bold();
  void monospace();
  void color(uint32_t rgb);
  void big(int n);
  void link(const char* href, const char* extraAttributes);

  void form(const char* name, const char* action);
  void textInput(const char* name, const char* value, bool password, const char* extraAttributes);
  void textInputSized(const char* name, const char* value, int size, bool password);
  void hidden(const char* name, const char* value);
  void radio(const char* name, int value, int current, const char* extraAttributes);
  void submit(const char* value);
  void checkbox(const char* name, const char* value, bool checked);
  void fileInput(const char* name, int size);
  void image(const char* source, int width, int height);
  void imageLink(const char* source, const char* href, int width, int height);

  // Options end with a null or empty text.
  void select(const char* name, const char* const* options, int current);
  void selectFromList(const char* name, const char* list, int current);
  void selectValues(const char* name, const ValueText* options, int current);
  void selectValuesEnabled(const char* name, const ValueEnabledText* options, int current);

 private:
  void append(const char* text, int n);
  void openPiece(const char* name, bool withEndTag);
  void styledSpan(const char* style);
  void endStartTag();
  void newline() { puts("\r\n"); }
  void headStart();
  void titleElement(const char* title);
  void errorRow(const char* rowAttributes, int bigCount, const char* text);
  void selectStart(const char* name);
  void option(int value, bool selected, bool disabled, const char* text);
  void pathReference(const char* start, const char* path, const char* file, const char* end);
  void inputStart(const char* name, const char* value, const char* type);
  template <class Option>
  void selectOptions(const char* name, const Option* options, int current);

  std::unique_ptr<char[]> buffer_;
  int capacity_ = 0;
  int insertion_ = 0;
  int tailStart_ = 0;
  bool final_ = false;
  QNTprint* log_ = nullptr;
};
