// A temporary program folder holding slips written by the store's writers, for the lists and
// searches of stored slips.
#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "store/datastore.h"
#include "store/recordio.h"
#include "store/records.h"

namespace vm::lists_test {

// One slip line: the slip grid's columns 2 and 4 to 10.
struct Line {
  const char* item;
  const char* shape = "";
  const char* qty = "";
  const char* unit = "";
  const char* price = "";
  const char* cost = "";
  const char* amount = "";
  const char* costAmount = "";
};

struct Stored {
  int64_t entry = 0;   // offset of the index entry
  int64_t header = 0;  // offset of the header
  int64_t lines = -1;  // offset of the first line, -1 without lines
};

class ListFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetProgramFolder(dir_.path().toStdString());
  }
  void TearDown() override {
    store_.closeAll();
    SetProgramFolder({});
  }

  std::filesystem::path file(std::string_view name) const { return ProgramFile(name); }
  std::string bytes(std::string_view name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void put(std::string_view name, const std::string& b) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
  }

  // Appends a slip as a save does: header, lines, then its index entry. Names are UTF-8.
  Stored addSlip(int32_t number, DateTime date, const std::string& kcode, const char* name,
                 const std::vector<Line>& lines = {}, const char* oldNumber = "", const char* address = "") {
    SlipHeaderInput in;
    in.slipDate = date;
    in.KCODE = kcode;
    in.NAME1 = sj(name);
    in.ADD1 = sj(address);
    in.OLD_NUM = sj(oldNumber);
    SlipTotals totals;
    for (const Line& l : lines) {
      totals.SlipAmountTotal = totals.SlipAmountTotal + ParseMoneyCell(l.amount).value_or(Currency{});
      totals.SlipCostTotal = totals.SlipCostTotal + ParseMoneyCell(l.costAmount).value_or(Currency{});
    }
    totals.SlipTaxableTotal = totals.SlipAmountTotal;
    Stored at;
    {
      auto s = OpenOrCreateDataFile(kSeikyuu1Db);
      EXPECT_TRUE(s && s->seekEnd());
      at.header = s->position();
      EXPECT_TRUE(SEQ1_WRITE(*s, number, in, totals, writeError_));
    }
    {
      auto s = OpenOrCreateDataFile(kSeikyuu2Db);
      EXPECT_TRUE(s && s->seekEnd());
      if (!lines.empty()) at.lines = s->position();
      int r = 1;
      for (const Line& l : lines) {
        const std::vector<std::string> row = {std::to_string(r++), "", sj(l.item), "", sj(l.shape), l.qty,
                                              sj(l.unit), l.price, l.cost, l.amount, l.costAmount, ""};
        EXPECT_TRUE(SEQ2_WRITE(*s, number, in, row, writeError_));
      }
    }
    FileStream* idx = store_.slipIndex(true);
    EXPECT_NE(idx, nullptr);
    at.entry = AppendIndexEntry(*idx, SlipIndexEntry{number, 0, kFormatVersion, static_cast<int32_t>(at.header),
                                                     static_cast<int32_t>(at.lines)});
    return at;
  }

  // Flags a stored version deleted, as an overwrite or a deletion leaves it: its entry, its
  // header and the live lines of its number that begin before linesBefore.
  void flagDeleted(int32_t number, const Stored& at, int64_t linesBefore = INT64_MAX) {
    EXPECT_EQ(FlagDeleted(*store_.slipIndex(), at.entry, number), FlagResult::Flagged);
    auto h = OpenDataFile(kSeikyuu1Db, OpenMode::ReadWrite);
    EXPECT_EQ(FlagDeleted(*h, at.header, number), FlagResult::Flagged);
    if (at.lines >= 0) {
      auto l = OpenDataFile(kSeikyuu2Db, OpenMode::ReadWrite);
      EXPECT_GE(FlagLiveSeqRecs(*l, number, linesBefore), 0);
    }
  }
  int64_t size(std::string_view name) const { return static_cast<int64_t>(bytes(name).size()); }

  // The data rows of a grid, columns from..to, as UTF-8.
  static std::vector<std::vector<std::string>> Rows(const StringGrid& g, int from, int to) {
    std::vector<std::vector<std::string>> out;
    for (int r = 1; r < g.rowCount(); ++r) {
      std::vector<std::string> row;
      bool any = false;
      for (int c = from; c <= to; ++c) {
        row.push_back(utf8(g.cell(c, r)));
        any = any || !g.cell(c, r).empty();
      }
      if (any) out.push_back(row);
    }
    return out;
  }

  QTemporaryDir dir_;
  ScriptedDialogs dialogs_;
  DataStore store_;
  uint8_t writeError_ = 0;
};

inline DateTime Day(int y, int m, int d) { return EncodeDate(y, m, d); }

}  // namespace vm::lists_test
