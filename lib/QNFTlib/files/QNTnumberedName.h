// Numbered file names in the unit's "/tmp/": a pattern with six X that are replaced by
// a running six-digit number, each name created exclusively (mode 0600) so that two
// generators on one pattern skip each other's numbers. Not for unpredictable names
// (createTempFile gives those) and not for names outside "/tmp/".
#pragma once

#include <cstdio>
#include <string>

class QNTnumberedName {
 public:
  QNTnumberedName();
  virtual ~QNTnumberedName() = default;
  QNTnumberedName(const QNTnumberedName&) = delete;
  QNTnumberedName& operator=(const QNTnumberedName&) = delete;

  // A null or empty pattern, or one without "XXXXXX", selects "qktempXXXXXX.tmp".
  void setPattern(const char* pattern);

  // Creates the next free name and returns its unit path, valid until the next call.
  // The numbers run from 0 to 999999 and then start again at 0. Null when none of them
  // is free or when the directory refuses the file for another reason than an
  // existing one.
  virtual const char* next();
  // next(), then the new file opened for writing; null when either fails.
  FILE* nextFile();
  // Deletes the file named by the last result of next(); true when it was deleted.
  bool remove();

  const char* path() const { return path_.c_str(); }
  int counter() const { return counter_; }

 protected:
  static constexpr int kLastNumber = 999999;

  // The next number to try; a derived generator may start further on.
  int counter_ = 0;

 private:
  std::string path_;
  size_t xpos_ = 0;
};
