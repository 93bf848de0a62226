// A zero block in the middle of a record file: zeros (what a file system leaves where it kept a
// file's new size but not the bytes appended) followed by a record, or by a record cut short. Every
// walk of that file tells it once with its reader's code, and what it sums is not taken for whole;
// zeros that run to the end of the file stay a torn tail: the same one message, and the figures of
// the whole records before them.
#include "durability_fixture.h"

namespace vm::durability {
namespace {

// What follows the zeros.
enum class After { Record, RecordCutShort, Nothing };

// A walk of one record file, run as its window runs it: true when what it sums stands for the
// whole file, false when it is marked short (a failed read, no figures, an empty table), nullopt
// for a walk whose one word of damage is the reader's message (the lists that show the rows read
// before it).
struct WalkCase {
  const char* name;
  std::string_view file;
  const char* message;
  bool tornWhole;  // what the walk makes of zeros to the end
  std::optional<bool> (*run)(DataStore& store, int32_t code);
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

const DateTime kFrom = EncodeDate(2000, 1, 1), kTo = EncodeDate(2100, 1, 1);

std::optional<bool> PaymentWindowList(DataStore&, int32_t) {
  StringGrid g(payments::kColCount, payments::kStartRows);
  payments::ITIRAN(g, kFrom, kTo, -1);
  return std::nullopt;
}

std::optional<bool> ListsPaymentList(DataStore&, int32_t) {
  StringGrid g(reports::kPayCols, 27);
  return reports::NEW_ITIRAN(g, kFrom, kTo, 0) == reports::PaymentRead::Listed;
}

std::optional<bool> Statement(DataStore& store, int32_t code) {
  const billing::StatementResult r = StatementOver(store, code, kFrom, kTo);
  EXPECT_EQ(r.readFailed, r.KIN[5].empty());
  return !r.readFailed;
}

// A customer taxed per period: the months before the period walk seikyuu1.db whole.
std::optional<bool> StatementOfBulkTax(DataStore& store, int32_t code) {
  billing::StatementRequest req;
  req.code = code;
  req.customer.K_CODE = code;
  req.customer.IKKATU = 1;
  billing::PeriodInputs in;
  in.fiscalYearStart = EncodeDate(2024, 4, 1);
  in.selectedMonth = 9;
  in.simeText = "31";
  req.periods = billing::KIKAN_MONTH(in);
  StringGrid sg0(billing::kSg0Cols, billing::kSg0Rows);
  billing::ResetSg0(sg0);
  const billing::StatementResult r = billing::ComputeStatement(store, sg0, req);
  return !r.readFailed;
}

std::optional<bool> Ledger(DataStore&, int32_t) {
  ledger::DeleteExtracts();
  const bool built = ledger::TEMP_DB(ledger::KIKAN(EncodeDate(2023, 4, 1), 1));
  ledger::DeleteExtracts();
  return built;
}

std::optional<bool> YearlyTable(DataStore& store, int32_t) {
  const DateTime begin = EncodeDate(2023, 4, 1);
  StringGrid g(reports::kYearCols, reports::kYearStartRows);
  reports::LayoutYearGrid(g, begin);
  const reports::YearRun run = reports::RunYear(g, begin, 1, &store);
  std::error_code ec;
  fs::remove(ProgramFile(reports::kYearSlipExtract), ec);
  fs::remove(ProgramFile(reports::kYearPaymentExtract), ec);
  EXPECT_TRUE(run == reports::YearRun::Done || run == reports::YearRun::Unread);
  return run == reports::YearRun::Done;
}

std::optional<bool> ListsSalesList(DataStore& store, int32_t) {
  StringGrid g(11, 27);
  reports::LayoutSalesGrid(g, {});
  return !reports::URIAGE_DATA(g, kFrom, kTo, "", store.slipIndex()).stopped;
}

std::optional<bool> CustomerList(DataStore& store, int32_t) {
  StringGrid g(10, 24);
  LayoutCustomerListGrid(g);
  KYAKU_ITIRAN(g, {}, &store);
  return std::nullopt;
}

// The record a later save or registration wrote after the zeros.
std::string RecordAfter(std::string_view file, const Base& b, int32_t code) {
  const DateTime day = EncodeDate(2024, 6, 3);
  if (file == kNyuukinDb) {
    NewkinRec p;
    p.PaymentNo = b.nextPayment;
    p.K_CODE = code;
    p.CustomerName = sj("後の入金");
    p.PaymentDate = day;
    p.PaymentAmount = Currency::fromYen(7000);
    p.Classification = sj("現金");
    return Encode(p);
  }
  if (file == kSeikyuu1Db) {
    DataRec h;
    h.BANGOU = b.nextSlip;
    h.SlipDate = day;
    h.K_CODE = code;
    h.NAME1 = sj("後の伝票");
    h.TaxableAmount = h.NetAmount = h.GrossAmount = Currency::fromYen(3000);
    return Encode(h);
  }
  if (file == kSeikyuu2Db) {
    SeqRec l;
    l.BANGOU = b.nextSlip;
    l.K_CODE = code;
    l.SlipDate = day;
    l.ItemName = sj("後の品");
    l.Quantity = Currency::fromYen(1);
    l.Amount = Currency::fromYen(3000);
    return Encode(l);
  }
  KyakuRec k;
  k.K_CODE = b.nextCustomer;
  k.FURI = "ｱﾄ";
  k.NAME1 = sj("後の顧客");
  return Encode(k);
}

class ZeroBlock : public ::testing::TestWithParam<std::tuple<WalkCase, After>> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    const Base& b = GeneratedBase();  // made in a folder of its own, which it gives up
    SetProgramFolder(dir_.path().toStdString());
    Restore(b.files);
  }
  void TearDown() override { SetProgramFolder({}); }
  QTemporaryDir dir_;
};

TEST_P(ZeroBlock, ToldOnceAndNotTakenForWhole) {
  const auto& [walk, after] = GetParam();
  const Base& b = GeneratedBase();
  const int32_t code = b.liveCustomer;
  std::string tail(4096, '\0');
  const std::string record = RecordAfter(walk.file, b, code);
  if (after == After::Record) tail += record;
  // Half of it: a save cut off after the zeros.
  if (after == After::RecordCutShort) tail += record.substr(0, record.size() / 2);
  WriteAll(ProgramFile(walk.file), b.files.at(std::string(walk.file)) + tail);

  ScriptedDialogs boxes;
  DataStore store;
  const std::optional<bool> whole = walk.run(store, code);
  store.closeAll();
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{walk.message});
  if (whole) {
    EXPECT_EQ(*whole, after == After::Nothing && walk.tornWhole);
  }
}

const WalkCase kWalks[] = {
    {"PaymentWindowList", kNyuukinDb, "Read Error(112)", true, &PaymentWindowList},
    {"ListsPaymentList", kNyuukinDb, "Read Error(112)", true, &ListsPaymentList},
    {"StatementOfPayments", kNyuukinDb, "Read Error(112)", true, &Statement},
    {"LedgerOfPayments", kNyuukinDb, "Read Error(112)", true, &Ledger},
    {"YearlyOfPayments", kNyuukinDb, "Read Error(112)", true, &YearlyTable},
    {"StatementOfBulkTax", kSeikyuu1Db, "Read Error(102)", true, &StatementOfBulkTax},
    {"LedgerOfHeaders", kSeikyuu1Db, "Read Error(102)", true, &Ledger},
    {"YearlyOfHeaders", kSeikyuu1Db, "Read Error(102)", true, &YearlyTable},
    {"LedgerOfLines", kSeikyuu2Db, "Read Error(172)", true, &Ledger},
    // The sales list stops at any line it cannot read, a torn one too.
    {"ListsSalesList", kSeikyuu2Db, "Read Error(172)", false, &ListsSalesList},
    {"CustomerList", kKokyakuDb, "読み込みができませんでした。(Error=67)", true, &CustomerList},
    {"YearlyOfCustomers", kKokyakuDb, "読み込みができませんでした。(Error=67)", true, &YearlyTable},
};

INSTANTIATE_TEST_SUITE_P(Walks, ZeroBlock,
                         ::testing::Combine(::testing::ValuesIn(kWalks),
                                            ::testing::Values(After::Record, After::RecordCutShort, After::Nothing)),
                         [](const auto& info) {
                           const After a = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param).name) +
                                  (a == After::Record           ? "_ThenARecord"
                                   : a == After::RecordCutShort ? "_ThenARecordCutShort"
                                                                : "_ToTheEnd");
                         });

}  // namespace
}  // namespace vm::durability
