// A temporary program folder with a held data store, and readers of what the slip files hold.
#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/datetime.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "store/sessioncopies.h"
#include "slip/slipio.h"
#include "store/datastore.h"
#include "store/recordio.h"
#include "store/records.h"

namespace vm::slipio_test {

// kSlipDay lies inside the fiscal year that starts on kFiscalStart, which SetUp writes into
// set.db, so every slip() falls within the stored year.
inline const DateTime kFiscalStart = EncodeDate(2024, 4, 1);
inline const DateTime kSlipDay = EncodeDate(2024, 6, 10);

// Each test gets a temporary folder as the program folder, a seeded set.db and a DataStore holding
// it open; the helpers read the slip files back as raw bytes and decode them.
class SlipFolder : public ::testing::Test {
 protected:
  // The program folder must be set before ProgramFile resolves any name, and set.db must be
  // written before openSetDb so the store opens these values: next slip number 1001 and the fiscal
  // start.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetProgramFolder(dir_.path().toStdString());
    ResetUnderscoreCopies();
    SetRec set;
    set.NextSlipNo = 1001;
    set.FiscalYearStart = kFiscalStart;
    put("set.db", Encode(set));
    ASSERT_NE(store_.openSetDb(), nullptr);
  }
  void TearDown() override {
    store_.closeAll();
    RemoveUnderscoreCopies();
    ResetUnderscoreCopies();
  }

  std::filesystem::path file(std::string_view name) const { return ProgramFile(name); }
  bool exists(std::string_view name) const { return std::filesystem::exists(file(name)); }
  std::string bytes(std::string_view name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void put(std::string_view name, const std::string& b) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
  }

  // Files that the store holds open are read through plain reads: the lock is advisory for them.
  std::vector<SlipIndexEntry> index() const {
    // Only whole entries are read: a trailing piece shorter than kSlipIndexEntrySize, or an entry
    // that fails to decode, ends the list.
    const std::string b = bytes("main.idx");
    std::vector<SlipIndexEntry> out;
    SpanReader r(b);
    SlipIndexEntry e;
    while (r.remaining() >= static_cast<int64_t>(kSlipIndexEntrySize) && Decode(r, e)) out.push_back(e);
    return out;
  }
  // Each record is paired with its byte offset in the file; the first record that fails to decode
  // ends the list and drops whatever follows it.
  template <class Rec>
  std::vector<std::pair<int64_t, Rec>> records(std::string_view name) const {
    const std::string b = bytes(name);
    std::vector<std::pair<int64_t, Rec>> out;
    SpanReader r(b);
    while (r.remaining() > 0) {
      const int64_t at = static_cast<int64_t>(r.position());
      Rec rec;
      if (!Decode(r, rec)) break;
      out.emplace_back(at, rec);
    }
    return out;
  }
  std::vector<std::pair<int64_t, DataRec>> headers() const { return records<DataRec>("seikyuu1.db"); }
  std::vector<std::pair<int64_t, SeqRec>> lines() const { return records<SeqRec>("seikyuu2.db"); }
  // The int32 at the very start of set.db, or -1 when the file holds fewer than four bytes.
  int32_t nextSlipNo() const {
    const std::string b = bytes("set.db");
    return b.size() >= 4 ? LoadI32(b.data()) : -1;
  }

  // A slip as typed: customer 1200, dated inside the fiscal year, with the given rows
  // (columns 1 .. 11 of SG1).
  PlainSlip slip(const std::string& number, std::vector<std::vector<std::string>> rows = {}) const {
    // Rows are numbered from 1 and the row number is put in front as column 0, so the given cells
    // become columns 1 to 11.
    PlainSlip s;
    s.number = number;
    s.fields.slipDate = kSlipDay;
    s.fields.KCODE = "1200";
    s.fields.NAME1 = sj("山田商店");
    s.fields.ADD1 = sj("東京都");
    s.fields.KEISYOU = sj("様");
    int r = 1;
    for (auto& cells : rows) {
      cells.insert(cells.begin(), std::to_string(r));
      s.lines.setRowCells(r++, cells);
    }
    return s;
  }
  // Eleven cells: item at index 1, quantity 4, price 6 and amount 8, which become columns 2, 5, 7
  // and 9 once slip() puts the row number in front.
  static std::vector<std::string> Line(const char* item, const char* qty, const char* price,
                                       const char* amount) {
    return {"", sj(item), "", "", qty, "", price, "", amount, "", ""};
  }

  QTemporaryDir dir_;
  ScriptedDialogs dialogs_;
  DataStore store_;
  // Passed by reference to session_; pending_ starts at 1 and emptied_ counts the session's
  // callback calls.
  uint8_t abnormal_ = 0, pending_ = 1, writeError_ = 0, conversion_ = 0;
  int emptied_ = 0;
  // Declared after store_ and the flags, so those are already constructed when the session binds
  // to them; members are built in declaration order.
  SlipSession session_{store_, abnormal_, pending_, writeError_, conversion_, [this] { ++emptied_; }, {}};
};

}  // namespace vm::slipio_test
