// The print and preview entry of the slip window against a main window that records the
// builds it is asked for: the choice of layout and form No. 2, the box 様式２号, the date
// question, PrintNotDone and the preview hand-over.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "preview/printentry.h"
#include "settings/gridhelpers.h"
#include "handover_fakes.h"

namespace vm {
namespace {

using testing_handover::ProgramFolderTest;

// Stands in for the slip window. Each control and routine the print entry reads is a public field,
// and every build and side effect is appended to calls in order, so a case can check which builds
// ran and whether the 様式２号 box was changed.
class FakeHost : public SlipPrintHost {
 public:
  // Gives the printer a virtual A4 geometry and sets NOUHIN, so a default host has one document
  // kind and passes the kind check without setup.
  FakeHost() {
    printer_.setVirtualGeometry(Printer::VirtualA4());
    kinds.NOUHIN = true;
  }

  // Controls.
  std::string keisyou = sj("様");
  DocKinds kinds;
  bool nigou = false, dateCheck = false, hikazei = false;
  int prnS = 0;
  StringGrid sg1{12, 40};
  // Routines.
  bool ruiChk = false, syokeiMake = true;
  bool setupAccepted = true;  // what the user does with every printer-setup dialog
  bool receiptMode = false, envelopeMode = false;

  std::vector<std::string> calls;
  // Rows 1..n with an item name (row numbers given: only those).
  void UseRows(std::initializer_list<int> rows) {
    // The item name goes into column 2 of each listed row. Gaps are left empty, which lets a case
    // make the last used row larger than the number of filled rows.
    for (int r : rows) sg1.setCell(2, r, sj("品名"));
  }
  void UseRows(int n) {
    for (int r = 1; r <= n; ++r) sg1.setCell(2, r, sj("品名"));
  }
  // The builds only, in order.
  std::vector<std::string> Builds() const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.rfind("PRINT", 0) == 0 || c.rfind("PP_", 0) == 0 || c.rfind("FUUTOU", 0) == 0 ||
          c == "ShowPreview")
        out.push_back(c);
    return out;
  }

  std::string KEISYOU() const override { return keisyou; }
  DocKinds Kinds() const override { return kinds; }
  bool NIGOU() const override { return nigou; }
  // Records each tick and untick, while the field keeps the final state that the cases compare as
  // nigouAfter.
  void SetNIGOU(bool t) override {
    nigou = t;
    calls.push_back(t ? "NIGOU=1" : "NIGOU=0");
  }
  bool DATE_CHECK() const override { return dateCheck; }
  int PRN_S() const override { return prnS; }
  bool HIKAZEI() const override { return hikazei; }
  const StringGrid& SG1() const override { return sg1; }
  void Keisan() override { calls.push_back("Keisan"); }
  bool RUI_CHK() override { return ruiChk; }
  // Returning false stands for the subtotal grid failing to build. The cases expect no build at
  // all after that.
  bool SYOKEI_MAKE() override {
    calls.push_back("SYOKEI_MAKE");
    return syokeiMake;
  }
  // The slip layouts leave PrintNotDone as it was on a cancel; form No. 2 sets 1.
  void Build(const std::string& name, bool cancelSetsOne = false) {
    // The name is recorded before the dialog outcome is applied, so a cancelled build still shows
    // in Builds(). Only ShowPreview tells an accepted preview from a cancelled one.
    calls.push_back(name);
    if (setupAccepted)
      PrintNotDone = 0;
    else if (cancelSetsOne)
      PrintNotDone = 1;
  }
  void PRINTA4() override { Build("PRINTA4"); }
  void PRINT7() override { Build("PRINT7"); }
  void PRINT24() override { Build("PRINT24"); }
  void PRINT36() override { Build("PRINT36"); }
  void PRINT_SEQ(SlipGrid g) override {
    // Clearing first and then passing cancelSetsOne makes a cancelled print on form No. 2 leave
    // exactly 1, whatever PrintNotDone held before. PP_PRINT_SEQ does not clear first.
    PrintNotDone = 0;  // set before its dialog
    Build(g == SlipGrid::SG1 ? "PRINT_SEQ(SG1)" : "PRINT_SEQ(SGD)", true);
  }
  void PRINT_RYOSYUU() override { Build("PRINT_RYOSYUU"); }
  void PRINT_RYOSYUU_S() override { Build("PRINT_RYOSYUU_S"); }
  void FUUTOU() override { Build("FUUTOU"); }
  void FUUTOU3() override { Build("FUUTOU3"); }
  void PP_PRINTA4() override { Build("PP_PRINTA4"); }
  void PP_PRINT7() override { Build("PP_PRINT7"); }
  void PP_PRINT24() override { Build("PP_PRINT24"); }
  void PP_PRINT36() override { Build("PP_PRINT36"); }
  void PP_PRINT_SEQ(SlipGrid g) override {
    Build(g == SlipGrid::SG1 ? "PP_PRINT_SEQ(SG1)" : "PP_PRINT_SEQ(SGD)", true);
  }
  void ShowPreview() override {
    calls.push_back("ShowPreview");
    // Reads the preview sender key at the moment the window would open. This lets a case prove the
    // key was written before the preview was shown.
    keyDuringPreview = INI_key();
  }
  void DefaultCursor() override { calls.push_back("DefaultCursor"); }
  void ProcessMessages() override {}
  TPrintPreview& PP1() override { return pp_; }
  bool ReceiptPreviewMode() const override { return receiptMode; }
  bool EnvelopePreviewMode() const override { return envelopeMode; }
  std::string TITLE() const override { return sj("見積"); }

  std::string keyDuringPreview;

 private:
  static std::string INI_key() { return ReadPreviewSenderKey(); }
  Printer printer_;
  // Declared after printer_, so printer_ is constructed first and the preview is bound to a live
  // printer.
  TPrintPreview pp_{&printer_};
};

// PrintNotDone is a global. Resetting it in both SetUp and TearDown keeps one case's value from
// reaching the next.
class PrintEntryTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    PrintNotDone = 0;
  }
  void TearDown() override {
    PrintNotDone = 0;
    ProgramFolderTest::TearDown();
  }
};

using Strings = std::vector<std::string>;

// How the host is set up for one case.
struct Slip {
  int prnS = 0;
  int rows = 0;
  DocKinds kinds;
  bool nigou = false, hikazei = false, ruiChk = false, syokeiMake = true;
};

// Sets exactly one kind through the pointer to member. The rest keep their DocKinds defaults, the
// same as DocKinds{} used for "no kind".
DocKinds Only(bool DocKinds::*kind) {
  DocKinds k;
  k.*kind = true;
  return k;
}

void Apply(FakeHost& h, const Slip& s) {
  h.prnS = s.prnS;
  // UseRows(n) fills rows 1..n, so rows 0 leaves the grid empty.
  h.UseRows(s.rows);
  h.kinds = s.kinds;
  h.nigou = s.nigou;
  h.hikazei = s.hikazei;
  h.ruiChk = s.ruiChk;
  h.syokeiMake = s.syokeiMake;
}

const DocKinds kNouhin = Only(&DocKinds::NOUHIN);

TEST(LayoutCapacity, ByPrintKind) {
  // PRN_S 0 to 3 map to 5, 7, 24 and 36 lines. Any other value, such as -1 or 9, falls back to 36.
  const std::pair<int, int> cases[] = {{0, 5}, {1, 7}, {2, 24}, {3, 36}, {-1, 36}, {9, 36}};
  for (auto [item, lines] : cases) EXPECT_EQ(LayoutCapacity(item), lines) << item;
}

// A slip longer than its layout switches to form No. 2, and the box ticked for that is unticked
// again afterwards. For example, "7-line, 8 rows" has PRN_S 1, so capacity is 7; 8 rows exceed it,
// so PRINT_SEQ(SG1) runs and nigou ends false. Tax-exempt slips and slips with only IRAI keep
// their layout. Slips with only HATYUU keep it even with the box ticked. RUI_CHK selects the
// subtotal grid.
TEST_F(PrintEntryTest, PrintChoosesTheLayoutOrFormNo2) {
  const struct Case {
    const char* name;
    Slip slip;
    Strings builds;
    bool nigouAfter;
  } cases[] = {
      {"5-line, 5 rows", {0, 5, kNouhin}, {"PRINTA4"}, false},
      {"5-line, 6 rows: form No. 2, box unticked again", {0, 6, kNouhin}, {"PRINT_SEQ(SG1)"}, false},
      {"tax-exempt keeps the layout", {0, 6, kNouhin, false, true}, {"PRINTA4"}, false},
      {"only 見積依頼書 keeps the layout", {0, 6, Only(&DocKinds::IRAI)}, {"PRINTA4"}, false},
      {"only 発注書 with 様式２号 ticked", {1, 3, Only(&DocKinds::HATYUU), true}, {"PRINT7"}, true},
      {"7-line, 7 rows", {1, 7, Only(&DocKinds::SEIKYUU)}, {"PRINT7"}, false},
      {"7-line, 8 rows", {1, 8, Only(&DocKinds::JURYOU)}, {"PRINT_SEQ(SG1)"}, false},
      {"24-line, 24 rows", {2, 24, Only(&DocKinds::HIKAE)}, {"PRINT24"}, false},
      {"24-line, 25 rows", {2, 25, Only(&DocKinds::HIKAE)}, {"PRINT_SEQ(SG1)"}, false},
      {"36-line, 36 rows", {3, 36, kNouhin}, {"PRINT36"}, false},
      {"36-line, 37 rows", {3, 37, kNouhin}, {"PRINT_SEQ(SG1)"}, false},
      {"ticked by the user stays ticked", {0, 2, kNouhin, true}, {"PRINT_SEQ(SG1)"}, true},
      {"category marks: subtotal grid", {0, 2, kNouhin, true, false, true}, {"PRINT_SEQ(SGD)"}, true},
      {"subtotal grid fails: nothing", {0, 2, kNouhin, true, false, true, false}, {}, true},
  };
  for (const Case& c : cases) {
    FakeHost h;
    Apply(h, c.slip);
    ScriptedDialogs d;
    SlipPrint(h);
    EXPECT_EQ(h.Builds(), c.builds) << c.name;
    EXPECT_EQ(h.nigou, c.nigouAfter) << c.name;
    // No dialog appears because every case has the default honorific and at least one kind.
    EXPECT_TRUE(d.boxes.empty()) << c.name;
    // Keisan always runs first, before any choice is made.
    EXPECT_EQ(h.calls.front(), "Keisan") << c.name;
  }
}

TEST_F(PrintEntryTest, EmptyRowsBetweenUsedRowsCount) {
  FakeHost h;
  // Capacity is compared with row 6, the last used row, and 6 exceeds the 5 lines of PRN_S 0.
  h.UseRows({1, 6});  // two lines, but the last used row is 6
  SlipPrint(h);
  EXPECT_EQ(h.Builds(), Strings{"PRINT_SEQ(SG1)"});
}

TEST_F(PrintEntryTest, TheSingleLayoutPrintsUpToTheLastDataRow) {
  FakeHost h;
  h.UseRows({1, 3});
  // Starting from 99 shows that the single layout overwrites LastDataRow with the last used row,
  // 3.
  LastDataRow = 99;
  SlipPrint(h);
  EXPECT_EQ(LastDataRow, 3);
}

TEST_F(PrintEntryTest, NoDocumentKindPrintsNothing) {
  for (auto entry : {&SlipPrint, &SlipPreview}) {
    FakeHost h;
    h.kinds = DocKinds{};
    // The unchanged file afterwards proves that SlipPreview rejects the slip before it writes its
    // sender key.
    WriteRaw("PREV_SENDER.INI", "[]=SEQ\r\n");
    ScriptedDialogs d;
    entry(h);
    EXPECT_EQ(d.texts(), Strings{"伝票の種類の指定がありません。"});
    EXPECT_EQ(d.boxes[0].icon, MsgIcon::Information);
    EXPECT_TRUE(h.Builds().empty());
    EXPECT_EQ(ReadRaw("PREV_SENDER.INI"), "[]=SEQ\r\n");  // nothing written before the check
  }
}

TEST_F(PrintEntryTest, AMissingHonorificIsANoticeAndPrintingGoesOn) {
  const struct {
    std::string keisyou;
    bool notice;
  } cases[] = {{"", true}, {" ", true}, {sj("　"), true}, {sj("様"), false},
               {"  ", false}, {sj("御中"), false}};
  for (const auto& c : cases) {
    for (auto entry : {&SlipPrint, &SlipPreview, &SlipReceipt}) {
      FakeHost h;
      h.keisyou = c.keisyou;
      ScriptedDialogs d;
      entry(h);
      const std::string expected = entry == &SlipReceipt
                                       ? "敬称がありません。白紙領収証の場合は続けてください。"
                                       : "敬称がありません。\r\n";
      EXPECT_EQ(d.texts(), c.notice ? Strings{expected} : Strings{}) << "[" << c.keisyou << "]";
      EXPECT_EQ(h.Builds().empty(), false) << "[" << c.keisyou << "]";
    }
  }
}

TEST_F(PrintEntryTest, TheDateQuestionStopsOnNoAndKeepsTheTick) {
  const struct {
    const char* name;
    bool preview;
    MsgResult answer;
    Strings builds;
    bool nigouAfter;
  } cases[] = {
      {"print, no", false, MsgResult::No, {}, true},
      {"print, yes", false, MsgResult::Yes, {"PRINT_SEQ(SG1)"}, false},
      {"preview, no", true, MsgResult::No, {}, true},
      {"preview, yes", true, MsgResult::Yes, {"PP_PRINT_SEQ(SG1)", "ShowPreview"}, false},
  };
  for (const auto& c : cases) {
    FakeHost h;
    // Six rows on the default 5-line layout force form No. 2, and only there is the date asked. On
    // No, nothing is built and the tick stays. On Yes, the tick is removed after the build.
    h.UseRows(6);
    h.dateCheck = true;
    ScriptedDialogs d;
    d.answers.push_back(c.answer);
    (c.preview ? SlipPreview : SlipPrint)(h);
    EXPECT_EQ(d.texts(), Strings{"「日付なし」で印刷します。"}) << c.name;
    EXPECT_EQ(d.boxes[0].buttons, MsgButtons::YesNo) << c.name;
    EXPECT_EQ(h.Builds(), c.builds) << c.name;
    EXPECT_EQ(h.nigou, c.nigouAfter) << c.name;
  }
}

TEST_F(PrintEntryTest, NoDateQuestionOutsideFormNo2) {
  FakeHost h;
  h.dateCheck = true;
  // Three rows fit the 5-line layout, so the date flag alone raises no question.
  h.UseRows(3);
  ScriptedDialogs d;
  SlipPrint(h);
  EXPECT_TRUE(d.boxes.empty());
  EXPECT_EQ(h.Builds(), Strings{"PRINTA4"});
}

TEST_F(PrintEntryTest, PreviewOpensTheWindowOnlyPastTheSetupDialog) {
  const struct Case {
    const char* name;
    Slip slip;
    bool accepted;
    Strings builds;
    uint8_t printNotDone;
    bool nigouAfter;
  } cases[] = {
      {"5-line accepted", {0, 3, kNouhin}, true, {"PP_PRINTA4", "ShowPreview"}, 0, false},
      {"5-line cancelled", {0, 3, kNouhin}, false, {"PP_PRINTA4"}, 1, false},
      {"7-line", {1, 3, kNouhin}, true, {"PP_PRINT7", "ShowPreview"}, 0, false},
      {"24-line", {2, 3, kNouhin}, true, {"PP_PRINT24", "ShowPreview"}, 0, false},
      {"36-line", {3, 3, kNouhin}, true, {"PP_PRINT36", "ShowPreview"}, 0, false},
      {"form No. 2 accepted", {0, 6, kNouhin}, true, {"PP_PRINT_SEQ(SG1)", "ShowPreview"}, 0, false},
      {"form No. 2 cancelled", {0, 6, kNouhin}, false, {"PP_PRINT_SEQ(SG1)"}, 1, false},
      {"form No. 2 ticked by the user", {0, 2, kNouhin, true}, false, {"PP_PRINT_SEQ(SG1)"}, 1, true},
      {"subtotals", {0, 6, kNouhin, false, false, true}, true,
       {"PP_PRINT_SEQ(SGD)", "ShowPreview"}, 0, false},
      {"nothing recorded", {0, 6, kNouhin, false, false, true, false}, true, {}, 1, false},
  };
  for (const Case& c : cases) {
    FakeHost h;
    Apply(h, c.slip);
    h.setupAccepted = c.accepted;
    PrintNotDone = 0;
    SlipPreview(h);
    EXPECT_EQ(h.Builds(), c.builds) << c.name;
    EXPECT_EQ(PrintNotDone, c.printNotDone) << c.name;
    EXPECT_EQ(h.nigou, c.nigouAfter) << c.name;
  }
}

TEST_F(PrintEntryTest, PreviewWritesRootBeforeRecording) {
  // The key starts as SEQ. ROOT must already be in the file when ShowPreview reads it, and must
  // stay there afterwards.
  WriteRaw("PREV_SENDER.INI", "[]=SEQ\r\n");
  FakeHost h;
  SlipPreview(h);
  EXPECT_EQ(h.keyDuringPreview, "ROOT");
  EXPECT_EQ(ReadRaw("PREV_SENDER.INI"), "[]=ROOT\r\n");
}

TEST_F(PrintEntryTest, AFailedKeyWriteStopsThePreviewBeforeRecording) {
  // The injected write failure escapes as SettingsIoError. No build runs, and PrintNotDone has
  // already been set to 1 by the preview entry.
  SetReplaceFaultForTest(ReplaceFault::Write);
  FakeHost h;
  EXPECT_THROW(SlipPreview(h), SettingsIoError);
  EXPECT_TRUE(h.Builds().empty());
  EXPECT_EQ(PrintNotDone, 1);
}

TEST_F(PrintEntryTest, PrintAfterFormNo2RestoresTheCursorOnlyWhenPrinted) {
  for (bool accepted : {true, false}) {
    FakeHost h;
    h.UseRows(6);
    h.setupAccepted = accepted;
    SlipPrint(h);
    const bool cursor =
        std::find(h.calls.begin(), h.calls.end(), "DefaultCursor") != h.calls.end();
    EXPECT_EQ(cursor, accepted);
    EXPECT_EQ(PrintNotDone, accepted ? 0 : 1);
  }
}

TEST_F(PrintEntryTest, ReceiptFollowsTheSmallReceiptSetting) {
  const struct {
    const char* ini;  // nullptr: no PRINT.INI
    const char* build;
  } cases[] = {
      {nullptr, "PRINT_RYOSYUU"},
      {"[領収証小]=1\r\n", "PRINT_RYOSYUU_S"},
      {"[領収証小]=0\r\n", "PRINT_RYOSYUU"},
      {"[領収証小]=\r\n", "PRINT_RYOSYUU"},
      {"[領収証小]=11\r\n", "PRINT_RYOSYUU"},
      {"[A5縦]=1\r\n", "PRINT_RYOSYUU"},
  };
  for (const auto& c : cases) {
    // Cases share one program folder, so the previous PRINT.INI is removed before each case. The
    // nullptr case then really has no file.
    std::filesystem::remove(ProgramFile("PRINT.INI"));
    if (c.ini) WriteRaw("PRINT.INI", sj(c.ini));
    FakeHost h;
    SlipReceipt(h);
    EXPECT_EQ(h.Builds(), Strings{c.build}) << (c.ini ? c.ini : "(none)");
  }
}

TEST_F(PrintEntryTest, PrintFromThePreviewRunsTheBuildOfWhatWasShown) {
  const struct Case {
    const char* name;
    const char* ini;
    bool receipt, envelope;
    Slip slip;
    Strings builds;
    bool nigouAfter;
  } cases[] = {
      {"receipt", "", true, false, {}, {"PRINT_RYOSYUU"}, false},
      {"small receipt", "[領収証小]=1\r\n", true, false, {}, {"PRINT_RYOSYUU_S"}, false},
      {"envelope", "", false, true, {}, {"FUUTOU"}, false},
      {"long envelope", "[封筒長形３号]=1\r\n", false, true, {}, {"FUUTOU3"}, false},
      // The preview button already ticked 様式２号 when needed; no capacity rule here.
      {"slip, 6 rows on the 5-line form", "", false, false, {0, 6, kNouhin}, {"PRINTA4"}, false},
      {"slip, form No. 2 ticked", "", false, false, {2, 30, kNouhin, true},
       {"PRINT_SEQ(SG1)"}, true},
      {"slip, form No. 2 with subtotals", "", false, false, {0, 3, kNouhin, true, false, true},
       {"PRINT_SEQ(SGD)"}, true},
      {"slip, form No. 2 ticked but only 発注書", "", false, false,
       {3, 3, Only(&DocKinds::HATYUU), true}, {"PRINT36"}, true},
  };
  for (const Case& c : cases) {
    // An empty string still writes a PRINT.INI, replacing the previous case's setting.
    WriteRaw("PRINT.INI", sj(c.ini));
    FakeHost h;
    Apply(h, c.slip);
    // Slip cases that give no rows get row 1 filled. Receipt and envelope cases keep an empty
    // grid.
    if (!c.receipt && !c.envelope && c.slip.rows == 0) h.UseRows(1);
    h.receiptMode = c.receipt;
    h.envelopeMode = c.envelope;
    ScriptedDialogs d;
    SlipPreviewSender sender(h);
    sender.Print();
    EXPECT_EQ(h.Builds(), c.builds) << c.name;
    EXPECT_EQ(h.nigou, c.nigouAfter) << c.name;
    EXPECT_TRUE(d.boxes.empty()) << c.name;
  }
}

TEST_F(PrintEntryTest, PrintFromThePreviewChecksKindsAndHonorific) {
  FakeHost h;
  h.kinds = DocKinds{};
  h.keisyou = "";
  ScriptedDialogs d;
  PrintFromPreview(h);
  // Both notices appear, the honorific first and then the missing kind, and no build follows.
  EXPECT_EQ(d.texts(), (Strings{"敬称がありません。\r\n", "伝票の種類の指定がありません。"}));
  EXPECT_TRUE(h.Builds().empty());
}

}  // namespace
}  // namespace vm
