#include "app/html/jzon/FileReader.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/html/jzon/Parser.h"

namespace Jzon {

FileReader::FileReader(const std::string& fileName) {
  if (!loadFile(fileName)) error_ = "Failed to load file";
}

// The length comes from the position at the file's end, which only a regular file
// gives truly (a directory or a device gives none, or a meaningless one), and the file
// must still hold that many bytes when they are read.
bool FileReader::loadFile(const std::string& fileName) {
  text_.clear();
  // Asked before opening, as opening a pipe would wait for a writer.
  std::error_code failed;
  if (!std::filesystem::is_regular_file(fileName, failed)) return false;
  std::ifstream file(fileName, std::ios::binary);
  if (!file) return false;
  file.seekg(0, std::ios::end);
  const std::streamoff length = file.tellg();
  if (length < 0 || static_cast<std::uintmax_t>(length) > text_.max_size()) return false;
  file.seekg(0, std::ios::beg);
  std::string text(static_cast<std::size_t>(length), '\0');
  file.read(text.data(), length);
  if (file.gcount() != length) return false;
  text_ = std::move(text);
  return true;
}

bool FileReader::read(Node& root) {
  if (!error_.empty()) return false;
  Parser parser(text_);
  const bool parsed = parser.parse(root);
  if (!parsed) error_ = parser.error();
  return parsed;
}

bool FileReader::readFile(const std::string& fileName, Node& root) {
  return FileReader(fileName).read(root);
}

}  // namespace Jzon
