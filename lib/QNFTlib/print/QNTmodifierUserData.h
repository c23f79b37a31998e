// Per-printer state of one kind of user format (the time formats are one), kept in the
// printer's user-data list and owned by the printer. Not shared between printers.
#pragma once

class QNTmodifierUserData {
 public:
  QNTmodifierUserData() = default;
  QNTmodifierUserData(const QNTmodifierUserData&) = delete;
  QNTmodifierUserData& operator=(const QNTmodifierUserData&) = delete;
  virtual ~QNTmodifierUserData() = default;

  // Deletes the object.
  virtual void destroy() = 0;
  // Returns the record to its defaults.
  virtual void reset() = 0;

  QNTmodifierUserData* next = nullptr;
  int word = 0;              // set to 0 when the record is attached
  const void* id = nullptr;  // identity of the kind: QNTmodifierUser::id()
};
