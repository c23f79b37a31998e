// The list of Tessline streams (number and name) that another program of the unit
// writes to a text file ("/tmp/tlstreams"), reloaded only when the file changed. Not
// the writer of that file.
//
// Lines: "Sxxx <dotted address> 'name'", "# comment", or "<hex address> name" (a hex
// address with 0xEF in its lowest byte was written byte-swapped). Stream addresses are
// those of 239.192.0.0/15 (QNTtlStreamAddr::inStreamRange); others are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QNTtlStreamList {
 public:
  static constexpr const char* kDefaultPath = "/tmp/tlstreams";
  static constexpr int kNameBytes = 100;
  static constexpr int kLineBytes = 150;  // 149 characters and the NUL

  struct Record {
    int32_t number;
    char name[kNameBytes];
  };

  // A null or empty path gives none.
  explicit QNTtlStreamList(const char* path = nullptr);

  void setPath(const char* path);
  // 1 loaded, 0 unchanged, kTlStreamBadLine, kTlStreamCannotOpen (also for a file
  // that cannot be read to its end) or kTlStreamNoFile.
  // A failed load keeps the records read before the bad line and the file's time.
  [[nodiscard]] int load(bool force);
  // A number within -65535..65535 and a non-empty name (cut to 99 characters); an empty
  // name would read as the end of the list.
  void add(int number, const char* name);
  void addByAddr(uint32_t address, const char* name);
  // 0 when the number is listed, else add and 1.
  int addIfMissing(int number, const char* name);
  // By the absolute number, or by name without regard to case and then that number.
  void sort(bool byName);
  void clear();

  int count() const { return count_; }
  int capacity() const { return static_cast<int>(records_.size()); }
  // count() records followed by one with an empty name.
  const Record* records() const { return records_.data(); }
  const Record& operator[](int i) const { return records_[static_cast<size_t>(i)]; }

 private:
  int parseLine(const char* line);
  [[nodiscard]] int parseDotted(const char* line);
  [[nodiscard]] int parseHex(const char* line);

  std::string path_;
  std::vector<Record> records_;
  int count_ = 0;
  int64_t fileTime_ = 0;
};
