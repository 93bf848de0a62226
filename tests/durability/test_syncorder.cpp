// The order in which an operation changes and syncs its files, and shows its messages: a data
// file is synced after its record is appended and before the index entry that points at it is
// written; the index is synced before the earlier records are flagged and before success is
// reported; nothing is reported done while a change is not on the disk. The same from a database
// whose record files end in a zero tail (ZeroTailBase): a save cuts it as it begins to append, and
// the order holds.
#include "durability_fixture.h"

namespace vm::durability {
namespace {

// Records the file layer's changes and syncs and the message boxes, in order; consecutive
// equal events are one.
class Trace : public testing::FileObserver, public ScriptedDialogs {
 public:
  Trace() { testing::SetFileObserver(this); }
  ~Trace() override { testing::SetFileObserver(nullptr); }
  // A file changed again before anything else is synced or shown is the same step (the zero tail
  // cut, then the record appended).
  void changing(const fs::path& p) override {
    const std::string e = "change " + p.filename().string();
    for (auto it = events.rbegin(); it != events.rend() && it->rfind("change ", 0) == 0; ++it)
      if (*it == e) return;
    add(e);
  }
  void synced(const fs::path& p) override { add("sync " + p.filename().string()); }
  MsgResult message(const std::string& text, MsgIcon icon, MsgButtons buttons, const std::string& caption) override {
    std::string t = utf8(text);
    while (t.size() >= 2 && t.substr(t.size() - 2) == "\r\n") t.resize(t.size() - 2);
    add("box " + t);
    return ScriptedDialogs::message(text, icon, buttons, caption);
  }
  std::vector<std::string> events;

 private:
  void add(const std::string& e) {
    if (events.empty() || events.back() != e) events.push_back(e);
  }
};

struct OrderCase {
  const char* name;
  Op op;
  std::vector<std::string> events;
  std::vector<std::string> afterZeroTails = {};  // where they differ from events
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class SyncOrder : public ::testing::TestWithParam<std::tuple<OrderCase, Start>> {
 protected:
  void TearDown() override {
    ResetUnderscoreCopies();
    SetProgramFolder({});
  }
};

TEST_P(SyncOrder, RecordsBeforeTheirEntryAndEverythingBeforeSuccess) {
  const OrderCase& c = std::get<0>(GetParam());
  const Start start = std::get<1>(GetParam());
  const Base& base = BaseOf(start);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  SetProgramFolder(dir.path().toStdString());
  Restore(base.files);
  ResetUnderscoreCopies();
  ASSERT_TRUE(MakeUnderscoreCopies());  // the session's first change is not this one
  Session ss;
  OpCase op{c.name, c.op, KeyOf(c.op, base)};
  std::vector<std::string> events;
  {
    Trace trace;
    ASSERT_TRUE(RunOp(ss, op, &trace).succeeded);
    events = trace.events;
  }
  // The keys in the boxes' texts.
  std::vector<std::string> want;
  for (std::string e : start == Start::ZeroTails && !c.afterZeroTails.empty() ? c.afterZeroTails : c.events) {
    const size_t at = e.find("{key}");
    if (at != std::string::npos) e.replace(at, 5, std::to_string(op.key));
    want.push_back(e);
  }
  EXPECT_EQ(events, want);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, SyncOrder,
    ::testing::Combine(::testing::Values(
        OrderCase{"NewSlip", Op::NewSlip,
                  {"change seikyuu1.db", "change seikyuu2.db", "sync seikyuu1.db", "sync seikyuu2.db", "change main.idx",
                   "sync main.idx", "change set.db", "box 登録しました。"}},
        OrderCase{"OverwriteSlip", Op::OverwriteSlip,
                  {"box 既存データがあります。\r\n\r\n請求№ [ {key} ] を上書きします。", "change seikyuu1.db",
                   "change seikyuu2.db", "sync seikyuu1.db", "sync seikyuu2.db", "change main.idx", "sync main.idx",
                   "change seikyuu1.db", "change seikyuu2.db", "sync seikyuu1.db", "sync seikyuu2.db",
                   "box 登録しました。"}},
        // seikyuu2.db is made, empty, and on the disk like the others; its zero tail is cut all the
        // same, so that the walk of an earlier version's lines ends where they do.
        OrderCase{"SlipWithoutLines", Op::SlipWithoutLines,
                  {"change seikyuu1.db", "sync seikyuu1.db", "sync seikyuu2.db", "change main.idx", "sync main.idx",
                   "change set.db", "box 登録しました。"},
                  {"change seikyuu1.db", "change seikyuu2.db", "sync seikyuu1.db", "sync seikyuu2.db", "change main.idx",
                   "sync main.idx", "change set.db", "box 登録しました。"}},
        OrderCase{"DeleteSlip", Op::DeleteSlip,
                  {"change main.idx", "sync main.idx", "change seikyuu1.db", "change seikyuu2.db", "sync seikyuu1.db",
                   "sync seikyuu2.db"}},
        // The caller reports the registration once the counter has moved.
        OrderCase{"NewCustomer", Op::NewCustomer,
                  {"change kokyaku.db", "sync kokyaku.db", "change kokyaku.idx", "sync kokyaku.idx", "change set.db"}},
        OrderCase{"OverwriteCustomer", Op::OverwriteCustomer,
                  {"box 既存データがあります。\r\n\r\n顧客CODE [ {key} ] を上書きします。", "change kokyaku.db",
                   "sync kokyaku.db", "change kokyaku.idx", "sync kokyaku.idx", "change kokyaku.db", "sync kokyaku.db",
                   "change set.db"}},
        OrderCase{"DeleteCustomer", Op::DeleteCustomer,
                  {"change kokyaku.idx", "sync kokyaku.idx", "change kokyaku.db", "sync kokyaku.db"}},
        OrderCase{"NewPayment", Op::NewPayment,
                  {"box 新規データを登録します。", "change set.db", "sync set.db", "change nyuukin.db", "sync nyuukin.db",
                   "box 登録しました。"}},
        OrderCase{"CorrectPayment", Op::CorrectPayment,
                  {"box 入金№[ {key} ]のデータを再登録します。", "box 既存データを上書きします。", "change nyuukin.db",
                   "sync nyuukin.db", "change nyuukin.db", "sync nyuukin.db", "box 登録しました。"}},
        OrderCase{"DeletePayment", Op::DeletePayment,
                  {"box 入金№[ {key} ]のデータを削除します。", "box 本当に削除しますか？", "change nyuukin.db",
                   "sync nyuukin.db"}}),
                       ::testing::Values(Start::Generated, Start::ZeroTails)),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + StartName(std::get<1>(info.param)); });

}  // namespace
}  // namespace vm::durability
