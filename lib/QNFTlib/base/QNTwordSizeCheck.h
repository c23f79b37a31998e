// The start-up check that the integer sizes and byte order the library's
// binary formats rely on are those of the build. The build itself asserts them
// at compile time; the run-time object reports any row of a table that
// differs and then aborts, before main. Not a general platform probe.
#pragma once

struct QNTwordSizeRow {
  int expected;  // bytes; 0 ends a table
  int actual;
  const char* name;
};

class QNTwordSizeCheck {
 public:
  // Runs the check over the built-in table; aborts after reporting a mismatch.
  QNTwordSizeCheck();

  // Writes "Word size mismatch for '<name>': Expected <e>, is <a>\r\n" to
  // standard error for each differing row of a table ended by expected 0.
  // Returns the number of differing rows.
  static int reportMismatches(const QNTwordSizeRow* rows);

  // The built-in table, ended by a row with expected 0.
  static const QNTwordSizeRow* table();
};
