// The text escaping of JSON strings, shared by the writer (escapeText) and by values set
// from text (unescapeText). The two are not exact inverses: escapeText also writes the
// control characters without a short form as \u00XX, which unescapeText leaves as they
// stand, as it does every \u form.
#pragma once

#include <string>
#include <string_view>

namespace Jzon {

// The JSON form of a text, without the quotes.
std::string escapeText(std::string_view text);
// Appends the JSON form of text to out.
void appendEscaped(std::string& out, std::string_view text);
// Replaces each two-character escape of the eight short forms by its character.
std::string unescapeText(std::string_view text);

}  // namespace Jzon
