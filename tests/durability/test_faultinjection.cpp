// Every write and sync of an operation is made to fail in turn (the Nth call for N = 1, 2, ...
// until the operation gets through without a fault), on a generated database of a few hundred
// slips, customers and payments. After each run:
// - every record and entry that was in the files before is still there byte for byte (only the
//   operation's own earlier version may have been flagged, and only when it reported success);
// - what a fresh start reads through the real readers is the base database, record for record,
//   with the operation's key at its earlier value after a reported failure and at its new value
//   after a reported success;
// - a reported failure left the data files exactly as they were and the database not abnormal,
//   and the same operation, tried again, gets through;
// - a restart finds nothing to repair, and every slip, payment and customer is counted once by
//   the lists and tables.
// The start-up repair itself is put through the same: each of its writes and syncs failing, and
// a power loss or a kill at each of them. All of it also from a database whose record files end in
// a zero tail (ZeroTailBase): a failure puts the zeros back, the files byte for byte as before.
#include "durability_fixture.h"

namespace vm::durability {
namespace {

class FaultInjection : public ::testing::TestWithParam<std::tuple<OpCase, Start>> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetProgramFolder(dir_.path().toStdString());
  }
  void TearDown() override {
    testing::SetWriteFault({});
    ResetUnderscoreCopies();
    SetProgramFolder({});
  }

  // A new session on the base database in a new folder.
  void freshFolder(QTemporaryDir& dir) {
    ASSERT_TRUE(dir.isValid());
    SetProgramFolder(dir.path().toStdString());
    Restore(base().files);
    ResetUnderscoreCopies();
  }
  Start start() const { return std::get<1>(GetParam()); }
  const Base& base() const { return BaseOf(start()); }

  // The database deletion: done, every data file is gone and its backup holds it whole; not
  // done, every data file is as it was and a backup that exists holds its file whole.
  void checkDeletion(const OpResult& res) {
    const Files& base = GeneratedBase().files;
    std::map<std::string, std::string> backups;
    for (const auto& e : fs::directory_iterator(ProgramFolder())) {
      const std::string n = PathToSjis(e.path().filename());
      const std::string prefix = sj("削除");
      if (n.rfind(prefix, 0) == 0) backups[n.substr(prefix.size() + 14)] = ReadAll(e.path());
    }
    for (const auto& [name, bytes] : backups) {
      ASSERT_TRUE(base.count(name)) << name;
      EXPECT_EQ(bytes.size(), base.at(name).size()) << "backup of " << name;
      EXPECT_TRUE(bytes == base.at(name)) << "backup of " << name;
    }
    if (res.succeeded) {
      EXPECT_EQ(backups.size(), base.size());
      EXPECT_EQ(Snapshot(), Files{});
    } else {
      EXPECT_TRUE(Snapshot() == base) << "a deletion that failed deletes nothing";
    }
  }

  QTemporaryDir dir_;
};

TEST_P(FaultInjection, EveryWriteAndSyncFailingInTurnKeepsEveryRecord) {
  const Base& base = this->base();
  OpCase c = std::get<0>(GetParam());
  c.key = KeyOf(c.op, base);
  const Kind kind = KindOf(c.op);

  // The operation without a fault: what its key holds after a success.
  std::string after;
  {
    QTemporaryDir dir;
    freshFolder(dir);
    Session ss;
    const OpResult res = RunOp(ss, c);
    ASSERT_TRUE(res.succeeded && !res.warned) << c.name << " must get through without a fault";
    ss.store.closeAll();
    const LiveDb ref = ReadLive();
    EXPECT_EQ(ref.problems, std::vector<std::string>{});
    after = ValueOf(ref, kind, c.key);
  }
  const std::string before = ValueOf(base.live, kind, c.key);
  if (kind != Kind::Database) {
    ASSERT_NE(before, after);
  }

  int failuresInjected = 0;
  for (int n = 1; n < 400; ++n) {
    SCOPED_TRACE(::testing::Message() << c.name << " " << c.key << ", failing call " << n);
    QTemporaryDir dir;
    freshFolder(dir);
    Session ss;
    testing::SetWriteFault([n](int call) { return call == n; });
    const OpResult res = RunOp(ss, c);
    const bool injected = testing::WriteFaultCalls() >= n;
    testing::SetWriteFault({});
    ss.store.closeAll();

    if (kind == Kind::Database) {
      checkDeletion(res);
    } else {
      const Files now = Snapshot();
      EXPECT_EQ(EarlierRecordsChanged(base.records, now, c.key, res.succeeded), std::vector<std::string>{});
      EXPECT_TRUE(now.count(std::string(kSetDb)) && now.at(std::string(kSetDb)).size() == kSetRecSize);
      const LiveDb live = ReadLive();
      EXPECT_EQ(live.problems, std::vector<std::string>{});
      EXPECT_EQ(OthersChanged(base.live, live, kind, c.key), std::vector<std::string>{});
      const std::string value = ValueOf(live, kind, c.key);
      if (!res.succeeded) {
        EXPECT_EQ(value, before) << "a failure leaves the earlier version";
        // Taken back whole: the files are as they were, and the next attempt may go ahead.
        EXPECT_EQ(ss.abnormal, 0);
        for (const auto& [name, bytes] : base.files) {
          if (name != kSetDb) {
            EXPECT_TRUE(now.count(name) && now.at(name) == bytes) << name << " as before";
          }
        }
        ss.store.openSetDb();  // closed for the reads above, as the program holds it
        const OpResult again = RunOp(ss, c);
        EXPECT_TRUE(again.succeeded && !again.warned) << "the next attempt gets through";
        ss.store.closeAll();
        if (c.op != Op::NewPayment) {
          EXPECT_EQ(ValueOf(ReadLive(), kind, c.key), after);
        }
      } else if (!res.warned) {
        EXPECT_EQ(value, after);
        EXPECT_EQ(ss.abnormal, 0);
      } else {
        // Stored, but a step after it failed (a counter): either version, never a mix.
        EXPECT_TRUE(value == before || value == after) << value;
      }
    }
    if (kind != Kind::Database) {
      // Whatever the fault left, a restart has nothing to repair.
      const Files now = Snapshot();
      EXPECT_EQ(Restart(), std::vector<std::string>{});
      EXPECT_TRUE(Snapshot() == now) << "nothing left for the repair at start";
      EXPECT_EQ(CountedOnce(ReadLive(), CheckedCustomers(base)), std::vector<std::string>{});
    }
    if (!injected) {
      EXPECT_TRUE(res.succeeded && !res.warned) << "the run without a fault must succeed";
      break;
    }
    ++failuresInjected;
    if (HasFailure()) break;  // one broken call is enough to read
  }
  // Each operation writes more than once (copies, record, entry, syncs): a small count would
  // mean the hook never fired and the test proved nothing.
  EXPECT_GE(failuresInjected, 3);
  RecordProperty("failing_calls", failuresInjected);
}

// The states a kill of the operation leaves that the start-up repair changes (one for each set
// of files it changes), each with the record files the repair makes of it, and every write and
// sync of that repair failing, cut by a kill and cut by a power loss in turn: a failure shows one
// coded message and takes the repair back whole; after a cut the next start finishes it; either
// way the next start gives the record files the repair gives without a fault, and tells what the
// repair did as the repair without a fault tells it (also when the start cut off had written
// all of it and nothing is left to write).
class RepairFaults : public FaultInjection {};

TEST_P(RepairFaults, EveryWriteAndSyncOfTheRepairFailingOrCutInTurn) {
  const Base& base = this->base();
  OpCase c = std::get<0>(GetParam());
  c.key = KeyOf(c.op, base);
  int calls = 0;
  {
    QTemporaryDir dir;
    calls = RunClean(c, dir, start()).calls;
  }
  enum class Fault { Fails, Killed, PowerLost };
  std::set<Files> seen;
  std::set<std::set<std::string>> repairsSeen;  // the files each repair changes
  int traces = 0, repairCalls = 0;
  for (int cut = 1; cut <= calls; ++cut) {
    QTemporaryDir dir;
    freshFolder(dir);
    CutAt(Cut::Kill, cut, [&] {
      Session ss;
      RunOp(ss, c);
      ss.store.closeAll();
    });
    const Files killed = SnapshotFolder();
    if (!seen.insert(RecordFiles(killed)).second) continue;
    // As the kill left the folder (with the session's copies), and without those copies (a state
    // a start can meet that no cut-off session announces: nothing there may be written).
    Files bare;
    for (const auto& [name, bytes] : killed)
      if (name[0] != '_') bare[name] = bytes;
    for (const Files* state : {static_cast<const Files*>(&killed), static_cast<const Files*>(&bare)}) {
      Restore(*state);
      testing::SetWriteFault([](int) { return false; });
      RecoveryResult clean;
      ASSERT_EQ(Restart(&clean), std::vector<std::string>{});
      const int repairWrites = testing::WriteFaultCalls();
      testing::SetWriteFault({});
      const Files repaired = RecordFiles(Snapshot());
      std::set<std::string> changed;
      for (const auto& [name, bytes] : repaired)
        if (RecordFiles(*state).at(name) != bytes) changed.insert(name);
      if (state == &bare) {
        EXPECT_EQ(changed, std::set<std::string>{}) << "without the session's copies nothing is written";
        continue;
      }
      // Nothing to repair, or a repair of the same files as one tried already.
      if (changed.empty() || !repairsSeen.insert(changed).second) continue;
      ++traces;
      for (int n = 1; n <= repairWrites; ++n) {
        for (const Fault f : {Fault::Fails, Fault::Killed, Fault::PowerLost}) {
          SCOPED_TRACE(::testing::Message() << c.name << " killed at call " << cut
                                            << ", repair call " << n << " of " << repairWrites
                                            << (f == Fault::Fails ? " fails" : f == Fault::Killed ? " killed" : " power lost"));
          Restore(*state);
          std::vector<std::string> shown;
          if (f == Fault::Fails) {
            testing::SetWriteFault([n](int call) { return call == n; });
            shown = Restart();
            testing::SetWriteFault({});
          } else {
            CutAt(f == Fault::Killed ? Cut::Kill : Cut::PowerLoss, n, [&] { shown = Restart(); });
          }
          if (f == Fault::Fails) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].rfind("repair failed: ", 0), 0u) << shown[0];
            EXPECT_NE(shown[0].find("Error(996)"), std::string::npos) << shown[0];
            EXPECT_TRUE(RecordFiles(Snapshot()) == RecordFiles(*state)) << "taken back whole";
          }
          RecoveryResult next;
          EXPECT_EQ(Restart(&next), std::vector<std::string>{});
          EXPECT_TRUE(RecordFiles(Snapshot()) == repaired) << "the next start repairs";
          // What was done, up to where the files as found are kept.
          auto done = [](const RecoveryResult& r) { return utf8(r.message.substr(0, r.message.find("\r\n\r\n"))); };
          EXPECT_EQ(next.kind, RecoveryResult::Repaired);
          EXPECT_EQ(done(next), done(clean));
          ++repairCalls;
          if (HasFailure()) return;
        }
      }
    }
  }
  RecordProperty("traces", traces);
  RecordProperty("repairs_cut", repairCalls);
  if (c.op != Op::NewPayment && c.op != Op::DeletePayment) {
    EXPECT_GT(traces, 0) << "a kill of this operation leaves something to repair";
  }
}

auto OpName = [](const auto& info) {
  return std::string(std::get<0>(info.param).name) + StartName(std::get<1>(info.param));
};

INSTANTIATE_TEST_SUITE_P(Operations, RepairFaults,
                         ::testing::Combine(::testing::ValuesIn(RecordChanges()),
                                            ::testing::Values(Start::Generated, Start::ZeroTails)),
                         OpName);

INSTANTIATE_TEST_SUITE_P(Operations, FaultInjection,
                         ::testing::Combine(::testing::ValuesIn([] {
                                              std::vector<OpCase> all = RecordChanges();
                                              all.push_back({"DeleteDatabase", Op::DeleteDatabase});
                                              return all;
                                            }()),
                                            ::testing::Values(Start::Generated)),
                         OpName);

INSTANTIATE_TEST_SUITE_P(OperationsAfterZeroTails, FaultInjection,
                         ::testing::Combine(::testing::ValuesIn(RecordChanges()), ::testing::Values(Start::ZeroTails)),
                         OpName);

}  // namespace
}  // namespace vm::durability
