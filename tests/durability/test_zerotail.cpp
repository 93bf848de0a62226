// A save, a registration and a payment, new or a correction, on a database whose record file ends
// in a tail a power cut left after the session that wrote there ended, in a folder without that
// session's copies (the start leaves the tail as found). A zero tail is no record: the record goes
// right after the last whole one, so the files are those the same change leaves without the tail,
// byte for byte, and what was reported saved is listed, billed and read after a restart, once. A
// tail that is no zeros (a fragment of a record) is damage: a slip or customer, which its index
// leads to, is written after it as it always was; a payment, which only a walk of nyuukin.db from
// its start finds, is refused, and nothing is written.
#include "durability_fixture.h"

namespace vm::durability {
namespace {

struct TailCase {
  const char* name;
  size_t zeros;  // a zero tail of this many bytes; 0: a fragment instead
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }

// The record files an operation writes its records to.
std::vector<std::string> WrittenBy(Op op) {
  switch (KindOf(op)) {
    case Kind::Slip: return {std::string(kSeikyuu1Db), std::string(kSeikyuu2Db)};
    case Kind::Customer: return {std::string(kKokyakuDb)};
    case Kind::Payment: return {std::string(kNyuukinDb)};
    case Kind::Database: break;
  }
  return {};
}

// The base files, each record file the operation writes ending in the tail, as the folder `dir`
// holds them now, without copies.
Files RestoreWithTail(const QTemporaryDir& dir, const Base& base, Op op, const TailCase& tail) {
  SetProgramFolder(dir.path().toStdString());
  Files found = base.files;
  for (const std::string& name : WrittenBy(op))
    found[name] += tail.zeros ? std::string(tail.zeros, '\0') : base.files.at(name).substr(0, 10);
  Restore(found);
  ResetUnderscoreCopies();
  return found;
}

class SaveOverTail : public ::testing::TestWithParam<std::tuple<OpCase, TailCase>> {
 protected:
  void TearDown() override {
    ResetUnderscoreCopies();
    SetProgramFolder({});
  }
};

TEST_P(SaveOverTail, GoesWhereTheWholeRecordsEndAndIsFoundByEveryWalk) {
  const Base& base = GeneratedBase();
  OpCase c = std::get<0>(GetParam());
  c.key = KeyOf(c.op, base);
  const TailCase& tail = std::get<1>(GetParam());
  CleanRun clean;
  std::string saved;  // the key's value after the change
  {
    QTemporaryDir dir;
    clean = RunClean(c, dir);
    saved = ValueOf(ReadLive(), KindOf(c.op), c.key);
  }
  const Files done = RecordFiles(clean.files);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const Files found = RestoreWithTail(dir, base, c.op, tail);
  {
    Session ss;
    ScriptedDialogs boxes;
    const OpResult r = RunOp(ss, c, &boxes);
    ss.store.closeAll();
    if (!tail.zeros && KindOf(c.op) == Kind::Payment) {
      EXPECT_FALSE(r.succeeded) << c.name;
      ASSERT_FALSE(boxes.boxes.empty());
      EXPECT_EQ(boxes.boxes.back().icon, MsgIcon::Warning);
      EXPECT_NE(boxes.boxes.back().text.find(sj("Error(w822)")), std::string::npos) << utf8(boxes.boxes.back().text);
    } else {
      EXPECT_TRUE(r.succeeded && !r.warned) << c.name;
    }
    EXPECT_EQ(ss.abnormal, 0);
  }
  const Files now = RecordFiles(Snapshot());

  if (!tail.zeros && KindOf(c.op) == Kind::Payment) {
    EXPECT_TRUE(now == RecordFiles(found)) << "a refused payment writes nothing";
    return;
  }
  if (!tail.zeros) {
    // Damage stays as found, and the record follows it.
    for (const std::string& name : WrittenBy(c.op)) {
      const std::string& before = base.files.at(name);
      EXPECT_TRUE(now.at(name) == found.at(name) + done.at(name).substr(before.size())) << name;
    }
    return;
  }
  EXPECT_TRUE(now == done) << "the files the change leaves without the tail";

  // The session ends by a crash right after the change, its copies left: the start finds the
  // change whole and writes nothing; then everything is read from the folder anew.
  EXPECT_EQ(Restart(), std::vector<std::string>{});
  EXPECT_TRUE(RecordFiles(Snapshot()) == done);
  const LiveDb live = ReadLiveAsStored();
  EXPECT_EQ(live.problems, std::vector<std::string>{});
  EXPECT_EQ(ValueOf(live, KindOf(c.op), c.key), saved);
  EXPECT_EQ(CountedOnceAsStored(live, CheckedCustomers(base)), std::vector<std::string>{});
}

const std::vector<OpCase> kChanges = {
    {"NewSlip", Op::NewSlip},         {"OverwriteLastSlip", Op::OverwriteLastSlip},
    {"NewCustomer", Op::NewCustomer}, {"OverwriteCustomer", Op::OverwriteCustomer},
    {"NewPayment", Op::NewPayment},   {"CorrectPayment", Op::CorrectPayment},
};

auto CaseName = [](const auto& info) {
  return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
};

INSTANTIATE_TEST_SUITE_P(ZeroTails, SaveOverTail,
                         ::testing::Combine(::testing::ValuesIn(kChanges),
                                            ::testing::Values(TailCase{"AfterZeros40", 40}, TailCase{"AfterZeros512", 512},
                                                              TailCase{"AfterZeros4096", 4096})),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(Damage, SaveOverTail,
                         ::testing::Combine(::testing::Values(OpCase{"NewSlip", Op::NewSlip},
                                                              OpCase{"NewCustomer", Op::NewCustomer},
                                                              OpCase{"NewPayment", Op::NewPayment},
                                                              OpCase{"CorrectPayment", Op::CorrectPayment}),
                                            ::testing::Values(TailCase{"AfterAFragment", 0})),
                         CaseName);

// A deletion writes no record, only Deleted bytes: a zero tail after the records stays as found,
// and the reader that meets it tells it, but it is no part of the record deleted. The deletion goes
// through, the record is no longer live, and the database is not in doubt (the slip whose lines end
// seikyuu2.db: its walk met the zeros and took them for damage in its own lines, and every later
// save was refused).
class DeleteBeforeTail : public SaveOverTail {};

TEST_P(DeleteBeforeTail, FlagsTheRecordAndLeavesTheTailAsFound) {
  const Base& base = GeneratedBase();
  OpCase c = std::get<0>(GetParam());
  c.key = c.op == Op::DeleteSlip ? base.lastSlip : KeyOf(c.op, base);
  const TailCase& tail = std::get<1>(GetParam());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const Files found = RestoreWithTail(dir, base, c.op, tail);
  {
    Session ss;
    ScriptedDialogs boxes;
    const OpResult r = RunOp(ss, c, &boxes);
    ss.store.closeAll();
    EXPECT_TRUE(r.succeeded) << c.name;
    EXPECT_EQ(ss.abnormal, 0) << c.name;
    for (const RecordedBox& b : boxes.boxes)
      EXPECT_TRUE(b.icon == MsgIcon::Information || b.icon == MsgIcon::Question || b.text.rfind("Read Error(", 0) == 0)
          << utf8(b.text);
  }
  const Files now = RecordFiles(Snapshot());
  for (const std::string& name : WrittenBy(c.op)) {
    EXPECT_EQ(now.at(name).size(), found.at(name).size()) << name;
    EXPECT_EQ(now.at(name).substr(now.at(name).size() - tail.zeros), std::string(tail.zeros, '\0')) << name;
  }
  const LiveDb live = ReadLive();
  switch (KindOf(c.op)) {
    case Kind::Slip: EXPECT_EQ(live.slips.count(c.key), 0u); break;
    case Kind::Customer: EXPECT_EQ(live.customers.count(c.key), 0u); break;
    case Kind::Payment: EXPECT_EQ(live.payments.count(c.key), 0u); break;
    case Kind::Database: break;
  }
}

INSTANTIATE_TEST_SUITE_P(ZeroTails, DeleteBeforeTail,
                         ::testing::Combine(::testing::Values(OpCase{"DeleteLastSlip", Op::DeleteSlip},
                                                              OpCase{"DeleteCustomer", Op::DeleteCustomer},
                                                              OpCase{"DeletePayment", Op::DeletePayment}),
                                            ::testing::Values(TailCase{"BeforeZeros40", 40},
                                                              TailCase{"BeforeZeros4096", 4096})),
                         CaseName);

}  // namespace
}  // namespace vm::durability
