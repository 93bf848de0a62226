// A private program folder with scripted boxes for the statement tests, and writers of slips,
// payments and customers in their stored formats (through the store's encoders and appenders).
#pragma once
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "store/datastore.h"
#include "store/recordio.h"
#include "store/records.h"

namespace vm::test {

// Gives each test a private program folder and writes slips, payments and customers into the
// store's data files in their stored encodings. SetUp points the program folder and the printer's
// PDF output into a temporary directory, and TearDown closes the store and aborts any print job.
// addSlip appends the header to the first slip file, then each line to the second, and last an
// index entry holding both offsets. addCustomer likewise appends the record before an index entry
// holding its offset. D is shorthand for an encoded date.
inline DateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

struct LineSpec {
  std::string item;
  double qty = 0, price = 0, cost = 0;
  std::string exempt;
};

struct SlipSpec {
  int32_t no = 0;
  int32_t code = 0;
  DateTime date = 0;
  uint8_t taxKind = 0;
  double net = 0, tax = 0, cost = 0;
  std::vector<LineSpec> lines;
  // The flags are independent: idxDeleted goes to the index entry, hdrDeleted to the header
  // record.
  bool idxDeleted = false, hdrDeleted = false;
  std::string oldNum;
  // Any negative value, not only -1, makes addSlip store the net amount as the taxable amount.
  double taxable = -1;  // -1: the net amount
};

class BillingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetProgramFolder(dir_.path().toStdString());
    Printer::instance().setVirtualGeometry(Printer::VirtualA4());
    // Every print of a test lands in out.pdf inside the temporary folder.
    Printer::instance().SetOutputFile(dir_.path().toStdString() + "/out.pdf");
  }
  void TearDown() override {
    store_.closeAll();
    Printer::instance().Abort();
    // Clears the output file so later printing no longer targets this test's folder.
    Printer::instance().SetOutputFile({});
  }

  void addSlip(const SlipSpec& s) {
    FileStream* idx = store_.slipIndex(true);
    ASSERT_NE(idx, nullptr);
    auto s1 = OpenOrCreateDataFile(kSeikyuu1Db);
    auto s2 = OpenOrCreateDataFile(kSeikyuu2Db);
    ASSERT_TRUE(s1 && s2);
    DataRec h;
    h.BANGOU = s.no;
    h.Deleted = s.hdrDeleted ? 1 : 0;
    h.SlipDate = s.date;
    h.TaxKind = s.taxKind;
    h.NetAmount = Currency::fromDouble(s.net);
    h.TaxableAmount = Currency::fromDouble(s.taxable < 0 ? s.net : s.taxable);
    h.TaxAmount = Currency::fromDouble(s.tax);
    // The gross is always net plus tax, for example 5,000 + 250 = 5,250.
    h.GrossAmount = Currency::fromDouble(s.net + s.tax);
    h.CostTotal = Currency::fromDouble(s.cost);
    h.K_CODE = s.code;
    h.OLD_NUM = s.oldNum;
    const int64_t hdr = AppendRecordBytes(*s1, Encode(h));
    ASSERT_GE(hdr, 0);
    // Stays kNoLines when the slip has no lines, and the index entry then stores that value as its
    // line offset.
    int64_t first = kNoLines;
    for (const LineSpec& l : s.lines) {
      SeqRec r;
      r.BANGOU = s.no;
      r.K_CODE = s.code;
      r.SlipDate = s.date;
      r.ItemName = l.item;
      r.ExemptMark = l.exempt;
      r.Quantity = Currency::fromDouble(l.qty);
      r.UnitPrice = Currency::fromDouble(l.price);
      // The amount is derived as quantity times price, so 2 × 1,000 gives 2,000; the cost is taken
      // as given.
      r.Amount = Currency::fromDouble(l.qty * l.price);
      r.CostAmount = Currency::fromDouble(l.cost);
      const int64_t at = AppendRecordBytes(*s2, Encode(r));
      ASSERT_GE(at, 0);
      if (first == kNoLines) first = at;
    }
    SlipIndexEntry e;
    e.BANGOU = s.no;
    e.Deleted = s.idxDeleted ? 1 : 0;
    // The 64-bit append offsets are narrowed to the index's 32-bit fields.
    e.HeaderOffset = static_cast<int32_t>(hdr);
    e.LineOffset = static_cast<int32_t>(first);
    ASSERT_GE(AppendIndexEntry(*idx, e), 0);
  }

  void addPayment(int32_t no, int32_t code, DateTime date, double amount, bool deleted = false) {
    auto f = OpenOrCreateDataFile(kNyuukinDb);
    ASSERT_TRUE(f);
    NewkinRec r;
    r.PaymentNo = no;
    r.Deleted = deleted ? 1 : 0;
    r.K_CODE = code;
    r.PaymentDate = date;
    r.PaymentAmount = Currency::fromDouble(amount);
    ASSERT_GE(AppendRecordBytes(*f, Encode(r)), 0);
  }

  // Appends a customer to prefix + kokyaku.db with its index entry.
  void addCustomer(const std::string& prefix, const KyakuRec& k) {
    auto db = OpenOrCreateDataFile(prefix + std::string(kKokyakuDb));
    auto idx = OpenOrCreateDataFile(prefix + std::string(kKokyakuIdx));
    ASSERT_TRUE(db && idx);
    const int64_t at = AppendRecordBytes(*db, Encode(k));
    ASSERT_GE(at, 0);
    // The index entry repeats the record's code and deleted flag beside its offset.
    CustomerIndexEntry e{k.K_CODE, k.Deleted, static_cast<int32_t>(at)};
    ASSERT_GE(AppendIndexEntry(*idx, e), 0);
  }

  // Declared first, so it is destroyed after the store and the scripted boxes.
  QTemporaryDir dir_;
  ScriptedDialogs boxes_;
  DataStore store_;
};

}  // namespace vm::test
