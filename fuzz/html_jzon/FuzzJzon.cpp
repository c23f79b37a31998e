// Any text given to the JSON parser: parsed into a root of each kind, it must come back
// as a result and an error text, never a crash, a hang or an exception, and whatever it
// put into the root must be writable in every layout. A second parse of the same text
// into a fresh root gives the same tree and the same error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/html/jzon/Jzon.h"

namespace {

std::unique_ptr<Jzon::Node> rootOf(Jzon::NodeKind kind) {
  switch (kind) {
    case Jzon::NodeKind::object: return std::make_unique<Jzon::Object>();
    case Jzon::NodeKind::array: return std::make_unique<Jzon::Array>();
    case Jzon::NodeKind::value: break;
  }
  return std::make_unique<Jzon::Value>();
}

std::string written(const Jzon::Node& root, const Jzon::WriteStyle& style) {
  Jzon::Writer writer(root, style);
  writer.write();
  return writer.result();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto kind : {Jzon::NodeKind::object, Jzon::NodeKind::array, Jzon::NodeKind::value}) {
    const auto root = rootOf(kind);
    Jzon::Parser parser(text);
    const bool parsed = parser.parse(*root);
    if (parsed != parser.error().empty()) std::abort();
    const std::string indented = written(*root, Jzon::indentedStyle);
    const std::string bare = written(*root, Jzon::WriteStyle{false, false, false, 0});
    if (bare.size() > indented.size()) std::abort();

    const auto again = rootOf(kind);
    Jzon::Parser second(text);
    if (second.parse(*again) != parsed || second.error() != parser.error()) std::abort();
    if (written(*again, Jzon::indentedStyle) != indented) std::abort();
  }
  return 0;
}
