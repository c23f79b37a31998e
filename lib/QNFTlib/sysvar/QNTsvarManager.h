// The system variables of one process: lookup by id and by name, application of
// received wire items (with echo suppression: a value applied from the network is
// never queued for sending back) and the item lists to send (changed variables, all
// variables, requested ones). It writes and reads items only; the message codes
// around them belong to the process code that owns the core link. It does not own its
// variables, and there is no removal: a variable stays registered for the manager's
// life. Not thread-safe: it belongs to the thread that runs the select loop.
#pragma once

#include <cstdint>
#include <functional>

#include "QNFTlib/containers/QNTcompare3.h"
#include "QNFTlib/containers/QNTcompare3L.h"
#include "QNFTlib/containers/QNTvector2.h"
#include "QNFTlib/strings/QNTastr.h"

class QNTsvarBase;
class QNTudpcommMsg;

class QNTsvarManager {
 public:
  // Observer of refused registrations and of unknown ids.
  class Agent {
   public:
    // A registration was refused because the id (idTaken 1) or the name was taken.
    virtual void onDuplicate(QNTsvarManager& manager, QNTsvarBase* variable, int32_t idTaken,
                             bool nameTaken) = 0;
    // code: kBadIdNegative, kBadIdRequested or kBadIdLookup.
    virtual void onBadId(QNTsvarManager& manager, int32_t id, int code) = 0;

   protected:
    ~Agent() = default;
  };

  static constexpr int kBadIdNegative = 0;   // registration with a negative id
  static constexpr int kBadIdRequested = 1;  // unknown id in encodeRequested
  static constexpr int kBadIdLookup = 2;     // unknown id in encodeOne or a get operation

  // One record of a caller's table for decode; a negative state ends the table.
  struct Vardesc {
    int32_t id;
    int32_t state;  // set by decode: 1 received unchanged, 2 received and changed
    QNTsvarBase* variable;
  };
  static constexpr int32_t kStateUnchanged = 1;
  static constexpr int32_t kStateChanged = 2;

  // Orders of the two lookup vectors.
  class CompID : public QNTcompare3L<QNTsvarBase*> {
   public:
    explicit CompID(int32_t id) : id_(id) {}
    int compare(QNTsvarBase* const& variable) const override;

   private:
    int32_t id_;
  };
  class CompN : public QNTcompare3L<QNTsvarBase*> {
   public:
    explicit CompN(const QNTastrc& name) : name_(name) {}
    int compare(QNTsvarBase* const& variable) const override;

   private:
    QNTastrc name_;
  };
  class CompName : public QNTcompare3<QNTsvarBase*> {
   public:
    int compare(QNTsvarBase* const& a, QNTsvarBase* const& b) const override;
  };

  QNTsvarManager() = default;
  QNTsvarManager(const QNTsvarManager&) = delete;
  QNTsvarManager& operator=(const QNTsvarManager&) = delete;
  virtual ~QNTsvarManager() = default;

  // An item of an id no variable has, with the cursor behind the id: negative stops
  // decode with that code, positive means the item was consumed and counts, 0 lets
  // decode skip it. The library's own handler returns 0.
  virtual int onUnknownVariable(int32_t id, QNTudpcommMsg& message);

  // Registration under the variable's own id and name (which must equal id and name):
  // 1, or 0 when the id or the non-empty name is taken (agent told).
  int add(QNTsvarBase* variable, int32_t id, const char* name);
  // 0 for a negative id (agent told), else add.
  int registerVar(QNTsvarBase* variable, int32_t id, const char* name);
  // Sets the variable's options (bit value 2 added for flag), then registerVar.
  int addVar(QNTsvarBase* variable, uint16_t options, bool flag);

  QNTsvarBase* findById(int32_t id) const;
  // Case-sensitive; the empty name gives null.
  QNTsvarBase* findByName(const QNTastrc& name) const;
  // 0 with the value; kTypeMismatch for another type, kUnknownId (agent told).
  int getSlong(int32_t id, int32_t& out);
  int getUlong(int32_t id, uint32_t& out);
  int getString(int32_t id, QNTastr& out);

  // Applies the items from the cursor on: the number applied, or a negative code with
  // the offending id in badId; items before a failing one stay applied. With
  // keepChanges a received change is queued like a local one. table: null or filled
  // in for the ids it lists.
  [[nodiscard]] int decode(QNTudpcommMsg& message, int32_t& badId, bool keepChanges,
                           Vardesc* table);
  // Sees each variable decode applied, in message order (unknown ids skipped are not
  // seen).
  using Applied = std::function<void(QNTsvarBase&)>;
  // The same application, reporting each applied variable to applied (may be empty):
  // 0 when every item was applied unchanged, kCorrected when a variable stored a
  // corrected value, or a negative code with the offending id in badId.
  [[nodiscard]] int decode(QNTudpcommMsg& message, int32_t& badId, bool keepChanges,
                           const Applied& applied);

  // Appends the items of the changed list in its order: their number.
  int encodeChanged(QNTudpcommMsg& message, bool clear);
  // Lowers the flags of the listed variables and empties the list: their number.
  int clearChanged();
  void encodeAll(QNTudpcommMsg& message);
  // Appends the items of the ids read from request: the number of unknown ids.
  int encodeRequested(QNTudpcommMsg& request, QNTudpcommMsg& reply);
  // 1 appended, 0 unknown (agent told).
  int encodeOne(int32_t id, QNTudpcommMsg& message);
  // Lists the variable unless its id is the one being received.
  void queueChanged(QNTsvarBase* variable);
  // Ascending ids of flagged variables that are not listed.
  QNTvector2<int32_t> changedNotQueued() const;

  void setAgent(Agent* agent) { agent_ = agent; }
  Agent* agent() const { return agent_; }
  int32_t receivingId() const { return receivingId_; }
  int count() const { return byId_.count(); }
  int changedCount() const { return changed_.count(); }
  QNTsvarBase* changedAt(int index) const;

 private:
  using Table = QNTvector2<QNTsvarBase*>;

  // The first index whose variable does not sort before the comparator's key.
  static int lowerBound(const Table& table, const QNTcompare3L<QNTsvarBase*>& key);
  static QNTsvarBase* findIn(const Table& table, const QNTcompare3L<QNTsvarBase*>& key);
  QNTsvarBase* lookup(int32_t id);
  // What one decode reports besides its items.
  struct Report {
    Vardesc* table;
    const Applied* applied;
    bool corrected;
  };
  // The number of items applied, or a negative code with the id in badId.
  int decodeItems(QNTudpcommMsg& message, int32_t& badId, bool keepChanges, Report& report);
  [[nodiscard]] int applyKnown(QNTsvarBase& variable, QNTudpcommMsg& message, bool keepChanges,
                               Report& report);
  [[nodiscard]] int skipUnknown(QNTudpcommMsg& message);
  static void noteInTable(Vardesc* table, QNTsvarBase& variable);
  bool isListed(const QNTsvarBase* variable) const;

  Table byId_;
  Table byName_;
  Table changed_;
  Agent* agent_ = nullptr;
  int32_t receivingId_ = -1;
};
