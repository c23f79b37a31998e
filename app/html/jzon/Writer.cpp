/*
 * Renders a node tree as text by recursion. writeNode picks a routine by kind; objects and arrays
 * share writeContainer, which calls back into writeNode one level deeper for each child. The
 * routines only append to one result string, so write clears it first. FileWriter runs a temporary
 * Writer and stores its finished text.
 */
#include "app/html/jzon/Writer.h"

#include <fstream>

#include "app/html/jzon/Array.h"
#include "app/html/jzon/Object.h"
#include "app/html/jzon/TextEscape.h"
#include "app/html/jzon/Value.h"

namespace Jzon {

// lineBreak also separates entries when lines do not break: with spaces alone it is a blank, and
// an array of 1 and 2 becomes [ 1, 2 ]; with neither it is empty, giving [1,2].
PreparedStyle::PreparedStyle(const WriteStyle& style)
    : lineBreaks(style.lineBreaks),
      spaces(style.spaces),
      tabIndent(style.tabIndent),
      indentWidth(style.indentWidth),
      indentCharacter(style.tabIndent ? '\t' : ' '),
      lineBreak(style.lineBreaks ? "\n" : (style.spaces ? " " : "")),
      space(style.spaces ? " " : "") {}

Writer::Writer(const Node& root, const WriteStyle& style) : style_(style), root_(&root) {}

void Writer::setStyle(const WriteStyle& style) { style_ = PreparedStyle(style); }

void Writer::write() {
  result_.clear();
  writeNode(*root_, 0);
}

void Writer::indent(std::uint32_t level) {
  // The product is the total, not a step: width 2 at level 3 gives 6 characters.
  if (style_.lineBreaks)
    result_.append(std::size_t{style_.indentWidth} * level, style_.indentCharacter);
}

void Writer::writeNode(const Node& node, std::uint32_t level) {
  switch (node.kind()) {
    case NodeKind::object: writeObject(node, level); break;
    case NodeKind::array: writeArray(node, level); break;
    case NodeKind::value: writeValue(node); break;
  }
}

// Opening bracket, the children separated by commas, each on its own indented line when
// lines break, closing bracket on a line of its own.
template <class Children, class WriteChild>
void Writer::writeContainer(char open, char close, const Children& children, std::uint32_t level,
                            WriteChild writeChild) {
  result_ += open;
  result_ += style_.lineBreak;
  bool first = true;
  for (const auto& child : children) {
    if (!first) {
      result_ += ',';
      result_ += style_.lineBreak;
    }
    first = false;
    indent(level + 1);
    writeChild(child);
  }
  // Written even without children, so an empty array at level 0 has two line breaks between its
  // brackets when lines break.
  result_ += style_.lineBreak;
  indent(level);
  result_ += close;
}

void Writer::writeObject(const Node& node, std::uint32_t level) {
  // Names are written as they are stored, unescaped.
  writeContainer('{', '}', node.asObject(), level, [this, level](const auto& entry) {
    result_ += '"';
    result_ += entry.first;
    result_ += "\":";
    result_ += style_.space;
    writeNode(entry.second, level + 1);
  });
}

void Writer::writeArray(const Node& node, std::uint32_t level) {
  writeContainer('[', ']', node.asArray(), level,
                 [this, level](const Node& child) { writeNode(child, level + 1); });
}

void Writer::writeValue(const Node& node) {
  const Value& value = node.asValue();
  if (value.isString()) {
    result_ += '"';
    appendEscaped(result_, value.text());
    result_ += '"';
  } else {
    // toText rather than text, since the stored text of null is empty. Numbers go out exactly as
    // stored.
    result_ += value.toText();
  }
}

void FileWriter::write(const Node& root, const WriteStyle& style) {
  Writer writer(root, style);
  writer.write();
  // Opening empties the file, so the text is built first: an exception while rendering leaves the
  // old contents in place. Binary mode keeps line feeds untranslated.
  std::ofstream file(fileName_, std::ios::binary | std::ios::trunc);
  if (file)
    file.write(writer.result().data(), static_cast<std::streamsize>(writer.result().size()));
}

void FileWriter::writeFile(const std::string& fileName, const Node& root, const WriteStyle& style) {
  FileWriter(fileName).write(root, style);
}

}  // namespace Jzon
