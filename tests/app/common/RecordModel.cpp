/*
 * Exchanges data with the python model through files: decode writes bytes to in.bin and returns
 * what the script prints, while encode and text let the script write a file and read that back.
 * The file names are fixed within the object's own directory, so each call overwrites the files of
 * the one before.
 */
#include "app/common/RecordModel.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>

#include "support/UnitRoot.h"

namespace qntest {

namespace {

std::string script() { return std::string(QN_SOURCE_DIR) + "/tests/app/common/shared_records.py"; }

}  // namespace

RecordModel::RecordModel() {
  // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/qn-records-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = made;
}

RecordModel::~RecordModel() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string RecordModel::decode(const std::string& command, const uint8_t* data, size_t size) {
  writeBytes(path("in.bin"), data, size);
  int status = 0;
  std::string out = commandOutput({"python3", script(), command, path("in.bin")}, &status);
  EXPECT_EQ(0, status) << command;
  return out;
}

std::vector<uint8_t> RecordModel::encode(const std::string& command, const std::string& lines,
                                         int cut) {
  {
    // The inner block closes the stream, so the lines are on disk before the script opens the
    // file.
    std::ofstream text(path("in.txt"), std::ios::binary);
    text << lines;
  }
  int status = 0;
  commandOutput(
      {"python3", script(), command, path("out.bin"), path("in.txt"), std::to_string(cut)},
      &status);
  EXPECT_EQ(0, status) << command;
  return readBytes(path("out.bin"));
}

std::string RecordModel::text(const std::string& command) {
  int status = 0;
  commandOutput({"python3", script(), command, path("out.txt")}, &status);
  EXPECT_EQ(0, status) << command;
  const std::vector<uint8_t> bytes = readBytes(path("out.txt"));
  return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, not an error.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace qntest
