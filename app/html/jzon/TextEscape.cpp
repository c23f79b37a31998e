#include "app/html/jzon/TextEscape.h"

#include <array>
#include <utility>

namespace Jzon {

namespace {

// Each character with a short form and the character written after the backslash for
// it, in the order unescaping tries them.
constexpr std::array<std::pair<char, char>, 8> kShortForms{{
    {'\\', '\\'},
    {'/', '/'},
    {'"', '"'},
    {'\n', 'n'},
    {'\t', 't'},
    {'\b', 'b'},
    {'\f', 'f'},
    {'\r', 'r'},
}};

// For each byte, the character written after the backslash for it, or 0 when it has no
// short form.
constexpr std::array<char, 256> shortFormTable() {
  std::array<char, 256> table{};
  for (const auto& [plain, escaped] : kShortForms)
    table[static_cast<unsigned char>(plain)] = escaped;
  return table;
}

constexpr std::array<char, 256> kShortFormOf = shortFormTable();

}  // namespace

void appendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (const char escaped = kShortFormOf[byte]; escaped != 0) {
      out += '\\';
      out += escaped;
    } else if (byte < 0x20) {
      // Any other control character would make the document invalid JSON.
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0f];
    } else {
      out += c;
    }
  }
}

std::string escapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text);
  return out;
}

std::string unescapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    bool matched = false;
    if (text[at] == '\\' && at + 1 < text.size()) {
      for (const auto& [plain, escaped] : kShortForms) {
        if (text[at + 1] == escaped) {
          out += plain;
          at += 2;
          matched = true;
          break;
        }
      }
    }
    if (!matched) out += text[at++];
  }
  return out;
}

}  // namespace Jzon
