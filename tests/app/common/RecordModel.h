// Runs the python3 struct model of the shared records (shared_records.py) on files in a
// private temporary directory, so that what the code writes is read, and what it reads
// is written, by an independent implementation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qntest {

class RecordModel {
 public:
  RecordModel();
  ~RecordModel();
  RecordModel(const RecordModel&) = delete;
  RecordModel& operator=(const RecordModel&) = delete;

  // The model's lines for the bytes (decode-25, decode-97, decode-v2, ...).
  std::string decode(const std::string& command, const uint8_t* data, size_t size);
  // The bytes the model writes for the lines (encode-25, ...), cut short by cut bytes.
  std::vector<uint8_t> encode(const std::string& command, const std::string& lines, int cut = 0);
  // A file path inside the model's directory.
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const uint8_t* data, size_t size);

}  // namespace qntest
