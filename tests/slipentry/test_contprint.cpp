// Continuous printing over the marked customers: numbering and BANGO.INI, the modes, the
// question every 20 customers, the flags the printer builds read (also when the run breaks
// off), the marking commands, and the real small-slip printer build driven by the run.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "settings/textfile.h"
#include "slipentry/contprint.h"
#include "customers/customermaster.h"
#include "slipprint/smallslip.h"
#include "support/poppler.h"

namespace vm::test {
namespace {

// The four message texts are compared byte for byte with what ScriptedDialogs recorded, so the
// trailing CR LF pairs belong to each expected text.
const char* const kSelectNotice = "印刷する顧客をスペースキーで選択(複数可)してください。\r\n\r\n\r\n\r\n";
const char* const kStartQuestion = "連続伝票印刷を開始します。\r\nよろしいですか？\r\n\r\n\r\n";
const char* const kGoOnQuestion = "印刷を続けますか？\r\n\r\n\r\n\r\n";
const char* const kEnded = "終了しました。\r\n\r\n\r\n\r\n";

// One print command as the window saw it.
struct PrintCall {
  std::string what;  // "slip" or "receipt"
  std::string bangou;
  std::string name1;
  // Both flags are copied at the moment of each print command, which is how the tests see that the
  // first customer prints with 0/0 and every later one with 1/1.
  uint8_t running, skipSetup;
  bool operator==(const PrintCall&) const = default;
};

// Lets gtest show a PrintCall in failure output; name1 holds sj bytes and goes through utf8, and
// the uint8_t flags are cast to int so they print as digits instead of raw characters.
std::ostream& operator<<(std::ostream& os, const PrintCall& c) {
  return os << c.what << " " << c.bangou << " " << utf8(c.name1) << " " << int(c.running)
            << int(c.skipSetup);
}

// Records each print command together with the number and first header name the run has set at
// that moment, and keeps grid, number text, header and flags in plain members that tests read
// after the run.
class FakeWindow : public ContPrintWindow {
 public:
  // Row 0 is the fixed heading row, so customer rows begin at 1, as addCustomer and markCustomers
  // use them.
  FakeWindow() { sg.setFixedRows(1); }
  StringGrid& CustomerList() override { return sg; }
  void RepaintCustomerList() override { ++repaints; }
  std::string BangouText() const override { return bangou; }
  void SetBangouText(const std::string& t) override { bangou = t; }
  CustomerHeaderTexts CustomerHeader() const override {
    return {header[0], header[1], header[2], header[3], header[4]};
  }
  void SetCustomerHeader(const std::string& n1, const std::string& n2, const std::string& y,
                         const std::string& a1, const std::string& a2) override {
    header = {n1, n2, y, a1, a2};
  }
  // The call is recorded before onSlip runs, so a hook that throws still leaves its call counted;
  // ContPrintFailures relies on this when it throws on the second slip and expects two calls.
  void SpeedButton6Click() override {
    calls.push_back({"slip", bangou, header[0], running, skip});
    if (onSlip) onSlip();
  }
  void SpeedButton16Click() override { calls.push_back({"receipt", bangou, header[0], running, skip}); }
  // Returning references lets the run raise and lower the flags directly in this fake's members,
  // where the tests check them afterwards.
  uint8_t& ContinuousPrintRunning() override { return running; }
  uint8_t& ContinuousPrintSkipSetup() override { return skip; }

  // A customer row: code, IDX, names, postal code, addresses, tel, mark.
  void addCustomer(int row, const std::string& name, bool marked, bool withIdx = true) {
    // Grows the grid only when the row lies past its current end.
    if (row >= sg.rowCount()) sg.setRowCount(row + 1);
    const std::string n = sj(name);
    // Cells in order: code 1000+row, the reading (empty when withIdx is false, which N88Click
    // treats as unselectable), name, second name, postal code, two addresses, tel, mark ("1" or
    // empty), last cell empty.
    sg.setRowCells(row, {std::to_string(1000 + row), withIdx ? sj("ｱｲ") : "", n, "N2-" + n,
                         "123-4567", "A1-" + n, "A2-" + n, "tel", marked ? "1" : "", ""});
  }

  StringGrid sg{kCustomerListColumns, kCustomerListRows};
  // Start number; with "1234" the first continuous number is 1235.
  std::string bangou = "1234";
  // Five empty header texts, which a broken-off run must restore exactly.
  std::vector<std::string> header = std::vector<std::string>(5);
  std::vector<PrintCall> calls;
  std::function<void()> onSlip;
  uint8_t running = 0, skip = 0;
  int repaints = 0;
};

class ContPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Each test gets a fresh temporary program folder, so BANGO.INI and set.db start absent unless
    // the test writes them.
    SetProgramFolder(dir_.path().toStdString());
  }
  void TearDown() override {
    // Clears any write fault a failure case switched on so it cannot leak into later tests.
    SetReplaceFaultForTest(ReplaceFault::None);
    SetProgramFolder({});
  }
  std::string fileBytes(std::string_view name) const {
    // When the file is missing the stream fails and the result is an empty string.
    std::ifstream in(ProgramFile(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void putFile(std::string_view name, const std::string& bytes) const {
    std::ofstream(ProgramFile(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // n marked customers in rows 1..n named C1..Cn.
  void markCustomers(int n) {
    for (int r = 1; r <= n; ++r) w_.addCustomer(r, "C" + std::to_string(r), true);
  }

  QTemporaryDir dir_;
  ScriptedDialogs boxes_;
  FakeWindow w_;
};

// Row 2 is unmarked and skipped without taking a number: 1234 gives 1235, 1236 and 1237 to rows 1,
// 3 and 4, and only BANGO.INI records the last one.
TEST_F(ContPrintTest, ThreeMarkedCustomersGetTheNextNumbersWithoutTouchingTheCounter) {
  // Arbitrary fixed content, used only to prove the run leaves set.db byte for byte unchanged.
  const std::string setDb(24, '\x07');
  putFile("set.db", setDb);
  w_.addCustomer(1, "山田", true);
  w_.addCustomer(2, "佐藤", false);
  w_.addCustomer(3, "鈴木", true);
  w_.addCustomer(4, "田中", true);
  const std::vector<std::string> own = {sj("元の客"), sj("本社"), "100-0001", sj("東京都"), "1-1"};
  w_.header = own;

  RENZOKU_PRN(w_, kModeSlip);

  const std::vector<PrintCall> expected = {{"slip", "1235", sj("山田"), 0, 0},
                                           {"slip", "1236", sj("鈴木"), 1, 1},
                                           {"slip", "1237", sj("田中"), 1, 1}};
  EXPECT_EQ(w_.calls, expected);
  EXPECT_EQ(fileBytes("BANGO.INI"), "1237\r\n");
  EXPECT_EQ(fileBytes("set.db"), setDb);
  // The header and the number are back as they were before the run; the flags are down again.
  EXPECT_EQ(w_.header, own);
  EXPECT_EQ(w_.bangou, "1234");
  EXPECT_EQ(w_.running, 0);
  EXPECT_EQ(w_.skip, 0);
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{kSelectNotice, kStartQuestion, kEnded}));
  // The marks stay.
  EXPECT_EQ(w_.sg.cell(kKMark, 1), "1");
  EXPECT_EQ(w_.sg.cell(kKMark, 2), "");
}

struct ModeCase {
  const char* name;
  std::string_view mode;
  // The print commands each customer receives, in order.
  std::vector<std::string> perCustomer;
};

class ContPrintModes : public ContPrintTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ContPrintModes, PrintsWhatTheModeAsksForEachCustomer) {
  const ModeCase& c = GetParam();
  markCustomers(2);
  RENZOKU_PRN(w_, c.mode);
  std::vector<std::string> expected;
  // Customer-major order; for Both this builds slip 1235, receipt 1235, slip 1236, receipt 1236.
  for (const std::string b : {"1235", "1236"})
    for (const std::string& what : c.perCustomer) expected.push_back(what + " " + b);
  std::vector<std::string> got;
  for (const PrintCall& p : w_.calls) got.push_back(p.what + " " + p.bangou);
  EXPECT_EQ(got, expected);
  // Whichever prints the run made, the next single print asks for its printer again.
  EXPECT_EQ(w_.running, 0);
  EXPECT_EQ(w_.skip, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, ContPrintModes,
                         ::testing::Values(ModeCase{"Both", kModeBoth, {"slip", "receipt"}},
                                           ModeCase{"SlipOnly", kModeSlip, {"slip"}},
                                           ModeCase{"ReceiptOnly", kModeReceipt, {"receipt"}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NumberCase {
  const char* bangou;
  int64_t next;
};

class ContPrintNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ContPrintNumbers, FirstNumberFollowsBangou) {
  EXPECT_EQ(NextContinuousNumber(GetParam().bangou), GetParam().next) << GetParam().bangou;
}

// Plain numbers step by one, with "2147483647" giving 2147483648 so no 32-bit wrap occurs; empty,
// letter-bearing and the eleven-digit input all fall back to 10001.
INSTANTIATE_TEST_SUITE_P(Bangou, ContPrintNumbers,
                         ::testing::Values(NumberCase{"1234", 1235}, NumberCase{"A1234", 10001},
                                           NumberCase{"", 10001}, NumberCase{"0", 1},
                                           NumberCase{"1", 2}, NumberCase{"12a", 10001},
                                           NumberCase{"2147483647", 2147483648LL},
                                           NumberCase{"99999999999", 10001}));

struct BatchCase {
  const char* name;
  int marked;
  std::vector<MsgResult> answers;  // after the start question
  size_t printed;
  int questions;
};

class ContPrintBatches : public ContPrintTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(ContPrintBatches, AsksEveryTwentyCustomers) {
  const BatchCase& c = GetParam();
  markCustomers(c.marked);
  // Ok answers the select notice and Yes the start question; the case's answers then go to each
  // go-on question in turn.
  boxes_.answers = {MsgResult::Ok, MsgResult::Yes};
  boxes_.answers.insert(boxes_.answers.end(), c.answers.begin(), c.answers.end());

  RENZOKU_PRN(w_, kModeSlip);

  EXPECT_EQ(w_.calls.size(), c.printed);
  int questions = 0;
  // Counts only the go-on questions among all recorded texts.
  for (const std::string& t : boxes_.texts()) questions += t == kGoOnQuestion;
  EXPECT_EQ(questions, c.questions);
  // Numbers already used stay used.
  EXPECT_EQ(fileBytes("BANGO.INI"), std::to_string(1234 + c.printed) + "\r\n");
  EXPECT_EQ(boxes_.texts().back(), kEnded);
}

INSTANTIATE_TEST_SUITE_P(
    Batches, ContPrintBatches,
    ::testing::Values(BatchCase{"TwentyFiveYes", 25, {MsgResult::Yes}, 25, 1},
                      BatchCase{"TwentyFiveNo", 25, {MsgResult::No}, 20, 1},
                      BatchCase{"NineteenNoQuestion", 19, {}, 19, 0},
                      BatchCase{"FortyAsksTwice", 40, {MsgResult::Yes, MsgResult::Yes}, 40, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContPrintTest, NoAtTheStartOrNoMarkPrintsNothing) {
  markCustomers(2);
  boxes_.answers = {MsgResult::Ok, MsgResult::No};
  RENZOKU_PRN(w_, kModeBoth);
  EXPECT_TRUE(w_.calls.empty());
  EXPECT_EQ(w_.bangou, "1234");
  // Declining at the start creates no BANGO.INI at all.
  EXPECT_FALSE(std::filesystem::exists(ProgramFile("BANGO.INI")));
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{kSelectNotice, kStartQuestion}));

  boxes_.clear();
  // With every mark cleared the run still shows its notice, question and end message but prints
  // nothing.
  N89Click(w_);
  RENZOKU_PRN(w_, kModeBoth);
  EXPECT_TRUE(w_.calls.empty());
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{kSelectNotice, kStartQuestion, kEnded}));
}

struct FailureCase {
  const char* name;
  bool slipThrows;   // the second slip print raises
  bool bangoFails;   // the second BANGO.INI write fails
  size_t printed;
  const char* bangoIni;
};

class ContPrintFailures : public ContPrintTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ContPrintFailures, FlagsAreDownWhenTheRunBreaksOff) {
  const FailureCase& c = GetParam();
  markCustomers(3);
  // With bangoFails the write fault is switched on inside the first slip print; BANGO.INI still
  // ends at 1235 with one print, so a customer's number is written before its slip and the failing
  // write for customer two stops the run before its print.
  w_.onSlip = [this, &c] {
    // Throws on the second slip, after it was recorded and after 1236 was written, hence two calls
    // and 1236 in BANGO.INI.
    if (c.slipThrows && w_.calls.size() == 2) throw std::runtime_error("printer gone");
    if (c.bangoFails) SetReplaceFaultForTest(ReplaceFault::Write);
  };

  EXPECT_ANY_THROW(RENZOKU_PRN(w_, kModeSlip));

  EXPECT_EQ(w_.running, 0);
  EXPECT_EQ(w_.skip, 0);
  // Broken off, the window shows the slip as before the run, not a customer of it.
  EXPECT_EQ(w_.header, std::vector<std::string>(5));
  EXPECT_EQ(w_.bangou, "1234");
  EXPECT_EQ(w_.calls.size(), c.printed);
  EXPECT_EQ(fileBytes("BANGO.INI"), c.bangoIni);
  // A broken-off run never reaches the end message.
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{kSelectNotice, kStartQuestion}));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ContPrintFailures,
    ::testing::Values(FailureCase{"SlipPrintThrows", true, false, 2, "1236\r\n"},
                      FailureCase{"BangoIniUnwritable", false, true, 1, "1235\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContPrintTest, SelectAllMarksRowsWithAReadingAndClearAllEmptiesEveryMark) {
  w_.addCustomer(1, "A", false);
  w_.addCustomer(2, "B", false, /*withIdx=*/false);
  w_.addCustomer(3, "C", true);
  // Row 5 has no customer; the stray text must not count as a mark and N89Click must still clear
  // it.
  w_.sg.setCell(kKMark, 5, "x");  // stray text in an empty row

  N88Click(w_);
  EXPECT_EQ(w_.sg.cell(kKMark, 1), "1");
  EXPECT_EQ(w_.sg.cell(kKMark, 2), "");
  EXPECT_EQ(w_.sg.cell(kKMark, 3), "1");
  EXPECT_EQ(w_.sg.cell(kKMark, 4), "");
  // One repaint per data row below the heading.
  EXPECT_EQ(w_.repaints, w_.sg.rowCount() - 1);

  N89Click(w_);
  for (int r = 1; r < w_.sg.rowCount(); ++r) EXPECT_EQ(w_.sg.cell(kKMark, r), "") << r;
}

// The run driving the real 5-line printer build on the virtual printer: the set-up dialog is
// shown for the first customer only, and again for a single print after the run.
class ContPrintSmallSlip : public ContPrintTest {
 protected:
  void SetUp() override {
    ContPrintTest::SetUp();
    Printer::instance().setVirtualGeometry(Printer::VirtualA4());
    Printer::instance().SetOutputFile(ProgramFolder() / "out.pdf");
    // Every recorded 印刷 drives a real small-slip build, using the number and name the run has just
    // set.
    w_.onSlip = [this] { printSlip(); };
  }
  void TearDown() override {
    Printer::instance().Abort();
    Printer::instance().setVirtualGeometry(Printer::VirtualA4());
    Printer::instance().SetOutputFile({});
    ContPrintTest::TearDown();
  }
  void printSlip() {
    SmallSlipView v;
    // Six rows of twelve cells with row 1 as the only item line; LastDataRow marks it as the last
    // filled row.
    v.grid.assign(6, std::vector<std::string>(12));
    v.grid[1][2] = sj("品物");
    v.grid[1][5] = "1";
    v.grid[1][7] = "100";
    v.grid[1][9] = "100";
    v.LastDataRow = 1;
    v.kinds = {true, false, false, false, false, false};
    v.Bangou = w_.bangou;
    v.NAME1 = w_.header[0];
    v.KEISYOU = sj("様");
    // Passes the window's skip flag through, so PRINTA4 shows its set-up dialog only while the
    // flag is 0.
    v.ContinuousPrintSkipSetup = w_.skip != 0;
    const SmallSlipOutcome out = PRINTA4(v);
    EXPECT_FALSE(out.failed) << utf8(out.error);
    EXPECT_TRUE(out.setupPassed);
    ++printed_;
  }
  int setupDialogs() const {
    int n = 0;
    // Only boxes of kind "printer" are the set-up dialogs; message boxes are ignored.
    for (const RecordedBox& b : boxes_.boxes) n += b.kind == "printer";
    return n;
  }
  int printed_ = 0;
};

TEST_F(ContPrintSmallSlip, SetupDialogOnlyForTheFirstCustomer) {
  markCustomers(3);
  RENZOKU_PRN(w_, kModeSlip);
  EXPECT_EQ(printed_, 3);
  EXPECT_EQ(setupDialogs(), 1);
  EXPECT_GT(std::filesystem::file_size(ProgramFolder() / "out.pdf"), 0u);

  w_.SpeedButton6Click();  // a single 印刷 after the run
  // After the run the flags are down, so a single print shows the set-up dialog again.
  EXPECT_EQ(setupDialogs(), 2);
}

// On the PDF printer of a machine without print queues each customer's slip is a file of its
// own in PDF/: the run keeps every page.
TEST_F(ContPrintSmallSlip, OnThePdfPrinterEveryCustomersSlipIsKept) {
  // Without the virtual geometry the machine's own printer is used; the test only applies where
  // that is the PDF printer.
  Printer::instance().setVirtualGeometry(std::nullopt);
  if (!Printer::instance().IsPdfPrinter()) GTEST_SKIP() << "this machine has print queues";
  Printer::instance().SetOutputFile({});
  markCustomers(3);
  RENZOKU_PRN(w_, kModeSlip);
  ASSERT_EQ(printed_, 3);
  std::vector<std::string> customers;
  // Each job file must hold one page, and the files together must name all three customers, in any
  // order.
  for (const auto& e : std::filesystem::directory_iterator(ProgramFolder() / kPdfJobFolder)) {
    EXPECT_EQ(PdfPageCount(e.path()), 1) << e.path();
    const auto text = PdfText(e.path());
    ASSERT_TRUE(text);
    for (const char* name : {"C1", "C2", "C3"})
      if (text->contains(QLatin1String(name))) customers.push_back(name);
  }
  std::sort(customers.begin(), customers.end());
  EXPECT_EQ(customers, (std::vector<std::string>{"C1", "C2", "C3"}));
}

}  // namespace
}  // namespace vm::test
