// The escaping of JSON strings: the eight short forms, \u00XX for every other control
// character, everything else (bytes of 128 and above too) unchanged.
#include <string>

#include <gtest/gtest.h>

#include "app/html/jzon/TextEscape.h"

namespace {

struct EscapeCase {
  std::string text;
  std::string escaped;
};

TEST(JzonTextEscape, ShortFormsAndControlCharacters) {
  const EscapeCase cases[] = {
      {"a\\b", "a\\\\b"},
      {"a/b", "a\\/b"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"\n\t\b\f\r", "\\n\\t\\b\\f\\r"},
      {std::string("\0", 1), "\\u0000"},
      {"\x01", "\\u0001"},
      {"\x1f", "\\u001f"},
      {"\x0b", "\\u000b"},
      {"\x7f \xc3\xa9 \xff", "\x7f \xc3\xa9 \xff"},
      {"plain text", "plain text"},
      {"", ""},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.escaped);
    EXPECT_EQ(c.escaped, Jzon::escapeText(c.text));
  }
}

TEST(JzonTextEscape, UnescapeUndoesTheShortFormsButNoUnicodeForm) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string text(1, static_cast<char>(byte));
    const std::string escaped = Jzon::escapeText(text);
    SCOPED_TRACE(byte);
    if (escaped.size() == 2) {
      EXPECT_EQ(text, Jzon::unescapeText(escaped));
    } else {
      EXPECT_EQ(escaped, Jzon::unescapeText(escaped));
    }
  }
}

}  // namespace
