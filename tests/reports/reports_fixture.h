// A private program folder with slips, payments and customers written in the stored formats,
// scripted dialogs and the virtual printer, for the lists and the yearly table.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "store/datastore.h"
#include "store/records.h"

namespace vm::test {

// One line of a slip for AddSlip. item and shape go through sj, the four money texts go through M,
// and exempt is stored as it is.
struct SlipLine {
  const char* item;
  const char* shape;
  const char* qty;
  const char* amount;
  // cost fills both the line's CostAmount and its UnitCost.
  const char* cost = "0";
  const char* price = "0";
  const char* exempt = "";
};

class ReportsTest : public ::testing::Test {
 protected:
  // Each test gets a fresh folder from mkdtemp as the program folder. The previous folder is saved
  // for TearDown, and the printer is set to the virtual A4 geometry, printing into out.pdf inside
  // the new folder.
  void SetUp() override {
    saved_ = ProgramFolder();
    char tmpl[] = "/tmp/vm-reports-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    SetProgramFolder(dir_);
    Printer::instance().setVirtualGeometry(Printer::VirtualA4());
    Printer::instance().SetOutputFile(dir_ / "out.pdf");
  }
  void TearDown() override {
    // The printer is reset first: any open job is aborted, portrait is restored and the output
    // file is cleared. Only then is the old folder restored and the test folder removed; the
    // error_code makes a failed removal silent.
    Printer::instance().Abort();
    Printer::instance().SetOrientation(PrinterOrientation::Portrait);
    Printer::instance().SetOutputFile({});
    SetProgramFolder(saved_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The parse result is dereferenced as it is, so every text passed here must parse as a Currency.
  static Currency M(const char* text) { return *Currency::parse(text); }

  // Appends bytes to a data file and returns the offset they start at.
  int64_t Append(std::string_view file, const std::string& bytes) {
    // The file is created if it is absent; the new bytes go at its end, and that offset is
    // returned.
    auto s = OpenOrCreateDataFile(file);
    EXPECT_TRUE(s);
    return AppendRecordBytes(*s, bytes);
  }

  // A slip header, its lines and its index entry. taxKind 0 added, 1 included, 2 exempt.
  void AddSlip(int32_t number, DateTime date, int32_t code, const std::vector<SlipLine>& lines,
               uint8_t taxKind = 0, const char* net = nullptr, const char* costTotal = "0",
               const char* tanto = "", uint8_t ikkatu = 0, const char* name = "客") {
    DataRec h;
    h.BANGOU = number;
    h.SlipDate = date;
    h.TaxKind = taxKind;
    h.K_CODE = code;
    h.NAME1 = sj(name);
    h.Tanto = sj(tanto);
    h.IKKATU = ikkatu;
    // Without net, NetAmount is the sum of the line amounts: lines "100" and "250" give 350.
    Currency sum;
    for (const SlipLine& l : lines) sum += M(l.amount);
    h.NetAmount = net ? M(net) : sum;
    h.CostTotal = M(costTotal);
    // The header is appended first and then the lines, so that the index entry written last can
    // hold both offsets.
    const int64_t headerAt = Append(kSeikyuu1Db, Encode(h));
    int64_t firstLine = -1;
    for (const SlipLine& l : lines) {
      SeqRec s;
      s.BANGOU = number;
      s.K_CODE = code;
      s.SlipDate = date;
      s.ItemName = sj(l.item);
      s.Shape = sj(l.shape);
      s.Quantity = M(l.qty);
      s.Amount = M(l.amount);
      s.CostAmount = M(l.cost);
      s.UnitPrice = M(l.price);
      s.UnitCost = M(l.cost);
      s.ExemptMark = l.exempt;
      s.Unit = sj("個");
      const int64_t at = Append(kSeikyuu2Db, Encode(s));
      // Only the first line's offset is kept; the slip's other lines follow it in append order.
      if (firstLine < 0) firstLine = at;
    }
    SlipIndexEntry e;
    e.BANGOU = number;
    e.HeaderOffset = static_cast<int32_t>(headerAt);
    // Offsets are narrowed to int32. For a slip with no lines, LineOffset stays at -1.
    e.LineOffset = static_cast<int32_t>(firstLine);
    Append(kMainIdx, Encode(e));
  }

  // Flags every record and entry of the slip number deleted (an overwritten or deleted slip).
  void DeleteSlipVersions(int32_t number) {
    // Each data file has its own flagging routine, and its whole size is passed as the range to
    // search.
    for (std::string_view f : {kSeikyuu1Db, kSeikyuu2Db}) {
      auto s = OpenDataFile(f, OpenMode::ReadWrite);
      if (f == kSeikyuu1Db) FlagLiveDataRecs(*s, number, s->size());
      else FlagLiveSeqRecs(*s, number, s->size());
    }
    auto idx = OpenDataFile(kMainIdx, OpenMode::ReadWrite);
    // The index entries carrying this number are flagged in the same way, with kSlipIndexEntrySize
    // given to the routine.
    FlagLiveIndexEntries(*idx, kSlipIndexEntrySize, number, idx->size());
  }

  // A payment record; deleted is stored as 1 or 0.
  void AddPayment(int32_t no, int32_t code, DateTime date, const char* amount,
                  const char* kind = "", DateTime due = 0, bool deleted = false,
                  const char* name = "客") {
    NewkinRec p;
    p.PaymentNo = no;
    p.Deleted = deleted ? 1 : 0;
    p.K_CODE = code;
    p.CustomerName = sj(name);
    p.PaymentDate = date;
    p.PaymentAmount = M(amount);
    p.Classification = sj(kind);
    p.DueDate = due;
    Append(kNyuukinDb, Encode(p));
  }

  // A customer record; by default the balance is 0, the closing day is 31 and the record is live.
  void AddCustomer(int32_t code, const char* kzan = "0", uint8_t ikkatu = 0, uint8_t simebi = 31,
                   uint8_t rounding = 0, const char* furi = "ｱｲ", const char* name = "顧客",
                   bool deleted = false) {
    KyakuRec k;
    k.K_CODE = code;
    k.Deleted = deleted ? 1 : 0;
    k.FURI = sj(furi);
    k.NAME1 = sj(name);
    k.KZAN = M(kzan);
    k.IKKATU = ikkatu;
    k.SIMEBI = simebi;
    k.RoundingMode = rounding;
    Append(kKokyakuDb, Encode(k));
  }

  void Ini(const std::string& file, const std::vector<std::string>& utf8Lines) {
    std::string bytes;
    // Each line is converted with sj and ended with CRLF. The file is written in binary mode so
    // the CRLF bytes are kept as they are.
    for (const std::string& l : utf8Lines) bytes += sj(l) + "\r\n";
    std::ofstream(dir_ / file, std::ios::binary).write(bytes.data(), bytes.size());
  }

  static DateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

  ScriptedDialogs dialogs_;
  std::filesystem::path dir_, saved_;
};

}  // namespace vm::test
