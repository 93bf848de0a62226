// The power goes, or the program is killed, at a chosen point of a session of saves,
// registrations, payments and deletions: from the Nth write or sync on nothing reaches the disk
// any more. A power loss also loses what was written since each file's last sync; a kill keeps
// every write before the Nth. After the restart (which repairs what the cut left) every slip,
// customer and payment that was reported saved (or deleted) is there whole, the others hold
// their earlier or their new version, each is live once and counted once by every list and
// table, and everything else is as it was. All of it also from a database whose record files end
// in a zero tail that a power cut left after the session before (ZeroTailBase): the saves write
// over it, and a cut-off one is finished or taken back as any other.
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
        {"OverwriteLastSlip", Op::OverwriteLastSlip},  // first: its lines still end seikyuu2.db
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

class CutSession : public PowerLoss, public ::testing::WithParamInterface<std::tuple<Cut, Start>> {};

TEST_P(CutSession, EverythingReportedSavedSurvivesAtEveryPointAndCountsOnce) {
  const Cut how = std::get<0>(GetParam());
  const Base& base = BaseOf(std::get<1>(GetParam()));
  const std::vector<OpCase> ops = Sequence();
  const std::set<int32_t> customers = CheckedCustomers(base);

  // The session without a cut: the value of every key after its operation.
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
    ASSERT_EQ(CountedOnce(ref, customers), std::vector<std::string>{});
    for (const OpCase& c : ops) after.push_back(ValueOf(ref, KindOf(c.op), c.key));
  }
  ASSERT_GT(calls, 40);
  RecordProperty("cut_points", calls);

  for (int cut = 1; cut <= calls; ++cut) {
    SCOPED_TRACE(::testing::Message() << CutName(how) << " at call " << cut << " of " << calls);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetProgramFolder(dir.path().toStdString());
    Restore(base.files);
    ResetUnderscoreCopies();
    std::vector<OpResult> results;
    CutAt(how, cut, [&] {
      Session ss;
      for (const OpCase& c : ops) results.push_back(RunOp(ss, c));
      ss.store.closeAll();
    });

    EXPECT_EQ(Restart(), std::vector<std::string>{}) << "the repair at start is silent";
    const LiveDb live = ReadLive();
    EXPECT_EQ(live.problems, std::vector<std::string>{});
    EXPECT_EQ(CountedOnce(live, customers), std::vector<std::string>{});
    for (size_t i = 0; i < ops.size(); ++i) {
      const OpCase& c = ops[i];
      const Kind kind = KindOf(c.op);
      const std::string was = ValueOf(base.live, kind, c.key);
      const std::string value = ValueOf(live, kind, c.key);
      if (results[i].succeeded) {
        EXPECT_EQ(value, after[i]) << c.name << " was reported saved";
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
    // A second start finds nothing left to do.
    const Files repaired = Snapshot();
    EXPECT_EQ(Restart(), std::vector<std::string>{});
    EXPECT_TRUE(Snapshot() == repaired) << "the repair is whole after one start";
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutSession,
                         ::testing::Combine(::testing::Values(Cut::PowerLoss, Cut::Kill, Cut::Torn),
                                            ::testing::Values(Start::Generated, Start::ZeroTails)),
                         [](const auto& info) {
                           const Cut how = std::get<0>(info.param);
                           return std::string(how == Cut::Kill ? "Kill" : how == Cut::Torn ? "Torn" : "PowerLoss") +
                                  StartName(std::get<1>(info.param));
                         });

// One change, cut at each of its writes and syncs: after the restart the record files are those
// the change leaves when it gets through, byte for byte (the repair flagged what the change would
// have flagged), or those before it with whatever it appended flagged (the repair took it back),
// never a mix.
class OneChangeCut : public PowerLoss, public ::testing::WithParamInterface<std::tuple<OpCase, Cut, Start>> {};

TEST_P(OneChangeCut, RepairGivesTheWholeChangeOrNone) {
  const Start start = std::get<2>(GetParam());
  const Base& base = BaseOf(start);
  OpCase c = std::get<0>(GetParam());
  c.key = KeyOf(c.op, base);
  const Cut how = std::get<1>(GetParam());
  CleanRun clean;
  {
    QTemporaryDir dir;
    clean = RunClean(c, dir, start);
  }
  const Files done = RecordFiles(clean.files);
  const Files before = RecordFiles(base.records);
  int forward = 0, back = 0;
  for (int cut = 1; cut <= clean.calls; ++cut) {
    SCOPED_TRACE(::testing::Message() << CutName(how) << " at call " << cut << " of " << clean.calls);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetProgramFolder(dir.path().toStdString());
    Restore(base.files);
    ResetUnderscoreCopies();
    CutAt(how, cut, [&] {
      Session ss;
      RunOp(ss, c);
      ss.store.closeAll();
    });
    EXPECT_EQ(Restart(), std::vector<std::string>{});
    const Files now = RecordFiles(Snapshot());
    if (now == done) {
      ++forward;
    } else {
      ++back;
      EXPECT_EQ(EarlierRecordsChanged(before, now, c.key, false), std::vector<std::string>{}) << "taken back";
      EXPECT_EQ(LiveBeyond(before, now), std::vector<std::string>{}) << "taken back";
    }
    EXPECT_EQ(ReadLive().problems, std::vector<std::string>{});
    if (HasFailure()) break;
  }
  RecordProperty("finished", forward);
  RecordProperty("taken_back", back);
}

INSTANTIATE_TEST_SUITE_P(Cuts, OneChangeCut,
                         ::testing::Combine(::testing::ValuesIn(RecordChanges()),
                                            ::testing::Values(Cut::PowerLoss, Cut::Kill, Cut::Torn),
                                            ::testing::Values(Start::Generated, Start::ZeroTails)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + CutName(std::get<1>(info.param)) +
                                  StartName(std::get<2>(info.param));
                         });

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
