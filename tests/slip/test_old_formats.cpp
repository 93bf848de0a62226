// Index entries written by an old format: every walk over them beeps once per entry, and the
// entries are used as usual.
#include "slipio_fixture.h"

#include <functional>

namespace vm::slipio_test {
namespace {

struct OldFormatCase {
  const char* name;
  std::function<bool(DataStore&, SlipSession&, PlainSlip&)> run;  // true: the operation succeeded
  bool flagsSlip1002;
};

class OldFormatTest : public SlipFolder, public ::testing::WithParamInterface<OldFormatCase> {};

TEST_P(OldFormatTest, BeepsForEachOldEntryWalkedAndUsesThem) {
  // Slips 1001 and 1002, both stored by old formats (4 and 3), without lines.
  DataRec a, b;
  a.BANGOU = 1001;
  a.K_CODE = 1200;
  b.BANGOU = 1002;
  b.K_CODE = 1200;
  const std::string ha = Encode(a);
  put("seikyuu1.db", ha + Encode(b));
  put("main.idx", Encode(SlipIndexEntry{1001, 0, 4, 0, -1}) +
                      Encode(SlipIndexEntry{1002, 0, 3, static_cast<int32_t>(ha.size()), -1}));
  pending_ = 0;  // as after loading slip 1002
  dialogs_.clear();

  const OldFormatCase& c = GetParam();
  PlainSlip s = slip("1002");
  EXPECT_TRUE(c.run(store_, session_, s));
  EXPECT_EQ(dialogs_.beeps, 2);
  const auto idx = index();
  ASSERT_GE(idx.size(), 2u);
  EXPECT_EQ(idx[0].Deleted, 0);
  EXPECT_EQ(idx[1].Deleted, c.flagsSlip1002 ? 1 : 0);
  EXPECT_EQ(headers()[1].second.Deleted, c.flagsSlip1002 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, OldFormatTest,
    ::testing::Values(
        OldFormatCase{"Find",
                      [](DataStore& store, SlipSession&, PlainSlip&) {
                        SlipIndexEntry e;
                        return FindSlipEntry(store, 1002, e) == FindKind::Found && e.FormatVersion == 3;
                      },
                      false},
        OldFormatCase{"Delete",
                      [](DataStore&, SlipSession& session, PlainSlip&) {
                        return DeleteSlip(session, 1002, "1002");
                      },
                      true},
        OldFormatCase{"Overwrite",
                      [](DataStore&, SlipSession& session, PlainSlip& s) {
                        return SaveSlip(session, s) == SaveResult::Saved;
                      },
                      true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vm::slipio_test
