// The power goes at a chosen point of a session of saves, registrations, payments and
// deletions: from the Nth write or sync on, nothing reaches the disk any more (every call fails),
// and what was written since each file's last sync is lost. After the restart every slip,
// customer and payment that was reported saved (or deleted) is there whole, the others hold
// their earlier or their new version, and everything else is as it was.
#include "durability_fixture.h"

namespace vm::durability {
namespace {

class PowerLoss : public ::testing::Test {
 protected:
  void TearDown() override {
    testing::SetWriteFault({});
    ResetUnderscoreCopies();
    SetProgramFolder({});
  }

  // One session: each operation on its own key, in this order.
  static std::vector<OpCase> Sequence() {
    const Base& b = GeneratedBase();
    std::vector<OpCase> ops = {
        {"NewSlip", Op::NewSlip},
        {"OverwriteSlip", Op::OverwriteSlip},
        {"DeleteSlip", Op::DeleteSlip},
        {"NewCustomer", Op::NewCustomer},
        {"OverwriteCustomer", Op::OverwriteCustomer},
        {"DeleteCustomer", Op::DeleteCustomer},
        {"NewPayment", Op::NewPayment},
        {"CorrectPayment", Op::CorrectPayment},
        {"DeletePayment", Op::DeletePayment},
        {"SlipWithoutLines", Op::SlipWithoutLines},
    };
    for (OpCase& c : ops) c.key = KeyOf(c.op, b);
    ops.back().key = b.nextSlip + 1;  // after the new slip's number
    return ops;
  }
};

TEST_F(PowerLoss, EverythingReportedSavedSurvivesAtEveryPoint) {
  const Base& base = GeneratedBase();
  const std::vector<OpCase> ops = Sequence();

  // The session without a power loss: the value of every key after its operation.
  std::vector<std::string> after;
  int calls = 0;
  {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetProgramFolder(dir.path().toStdString());
    Restore(base.files);
    ResetUnderscoreCopies();
    Session ss;
    testing::SetWriteFault([](int) { return false; });  // counts the calls
    for (const OpCase& c : ops) ASSERT_TRUE(RunOp(ss, c).succeeded) << c.name;
    calls = testing::WriteFaultCalls();
    testing::SetWriteFault({});
    ss.store.closeAll();
    const LiveDb ref = ReadLive();
    ASSERT_EQ(ref.problems, std::vector<std::string>{});
    for (const OpCase& c : ops) after.push_back(ValueOf(ref, KindOf(c.op), c.key));
  }
  ASSERT_GT(calls, 40);
  RecordProperty("cut_points", calls);

  for (int cut = 1; cut <= calls; ++cut) {
    SCOPED_TRACE(::testing::Message() << "power lost at call " << cut << " of " << calls);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetProgramFolder(dir.path().toStdString());
    Restore(base.files);
    ResetUnderscoreCopies();
    std::vector<OpResult> results;
    {
      PowerLossModel model;
      {
        Session ss;
        testing::SetWriteFault([cut](int call) { return call >= cut; });
        for (const OpCase& c : ops) results.push_back(RunOp(ss, c));
        testing::SetWriteFault({});
        ss.store.closeAll();
      }
      model.powerLoss();
    }

    // The restart. A key whose operation was not reported done may hold a record that its
    // index entry never reached (data files are synced first), or, for a payment correction
    // cut between its two syncs, both versions.
    Orphans unreported;
    for (size_t i = 0; i < ops.size(); ++i) {
      if (results[i].succeeded) continue;
      switch (KindOf(ops[i].op)) {
        case Kind::Slip: unreported.slips.insert(ops[i].key); break;
        case Kind::Customer: unreported.customers.insert(ops[i].key); break;
        case Kind::Payment: unreported.payments.insert(ops[i].key); break;
        case Kind::Database: break;
      }
    }
    const LiveDb live = ReadLive(unreported);
    EXPECT_EQ(live.problems, std::vector<std::string>{});
    for (size_t i = 0; i < ops.size(); ++i) {
      const OpCase& c = ops[i];
      const Kind kind = KindOf(c.op);
      const std::string was = ValueOf(base.live, kind, c.key);
      const std::string value = ValueOf(live, kind, c.key);
      if (results[i].succeeded) {
        EXPECT_EQ(value, after[i]) << c.name << " was reported saved";
      } else if (c.op == Op::CorrectPayment) {
        EXPECT_TRUE(value == was || value == after[i] || value == was + after[i]) << c.name << ": " << value;
      } else {
        EXPECT_TRUE(value == was || value == after[i]) << c.name << ": " << value;
      }
    }
    // Every other record as it was.
    LiveDb others = live;
    for (const OpCase& c : ops) {
      others.slips.erase(c.key);
      others.customers.erase(c.key);
      others.payments.erase(c.key);
    }
    LiveDb baseOthers = base.live;
    for (const OpCase& c : ops) {
      baseOthers.slips.erase(c.key);
      baseOthers.customers.erase(c.key);
      baseOthers.payments.erase(c.key);
    }
    EXPECT_EQ(OthersChanged(baseOthers, others, Kind::Database, 0), std::vector<std::string>{});
    if (HasFailure()) break;
  }
}

// The database deletion deletes the files only once their backups are on the disk: wherever the
// power goes, every data file is there as it was or its backup holds it whole.
TEST_F(PowerLoss, DeletionLeavesEveryFileOrItsWholeBackup) {
  const Base& base = GeneratedBase();
  for (int cut = 1;; ++cut) {
    SCOPED_TRACE(::testing::Message() << "power lost at call " << cut);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetProgramFolder(dir.path().toStdString());
    Restore(base.files);
    ResetUnderscoreCopies();
    bool reached = false;
    {
      PowerLossModel model;
      {
        Session ss;
        testing::SetWriteFault([cut](int call) { return call >= cut; });
        RunOp(ss, {"DeleteDatabase", Op::DeleteDatabase});
        reached = testing::WriteFaultCalls() >= cut;
        testing::SetWriteFault({});
        ss.store.closeAll();
      }
      model.powerLoss();
    }
    std::map<std::string, std::string> backups;
    for (const auto& e : fs::directory_iterator(ProgramFolder())) {
      const std::string n = PathToSjis(e.path().filename());
      const std::string prefix = sj("削除");
      if (n.rfind(prefix, 0) == 0) backups[n.substr(prefix.size() + 14)] = ReadAll(e.path());
    }
    const Files now = Snapshot();
    for (const auto& [name, bytes] : base.files) {
      const bool kept = now.count(name) && now.at(name) == bytes;
      const bool backedUp = backups.count(name) && backups.at(name) == bytes;
      EXPECT_TRUE(kept || backedUp) << name;
    }
    if (!reached || HasFailure()) {
      RecordProperty("cut_points", cut);
      break;
    }
  }
}

}  // namespace
}  // namespace vm::durability
