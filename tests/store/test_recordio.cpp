// The record writers and readers on real files: what they store, what they refuse, what a
// damaged file does to them.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/filestream.h"
#include "platform/sjis.h"
#include "store/datastore.h"
#include "store/recordio.h"
#include "store/taxmath.h"
#include "store_fixture.h"

namespace vm {
namespace {

using test::Bytes;
using test::I32;

// Slip header input shared by the tests. The date carries half a day, so the tests can see whether
// a writer keeps the time (header) or drops it (lines).
SlipHeaderInput Header() {
  SlipHeaderInput in;
  in.slipDate = EncodeDate(2007, 4, 2) + 0.5;
  in.KCODE = "1001";
  in.NAME1 = sj("山田商店");
  in.FURI = "ﾔﾏﾀﾞ";
  in.Tanto = sj("佐藤");
  in.OLD_NUM = "77";
  return in;
}

// Pads the given cells to the 12 a slip row has and leaves the rest empty; callers pass at most 12
// cells.
std::vector<std::string> SlipRow(std::initializer_list<std::string> cells) {
  std::vector<std::string> row(12);
  size_t i = 0;
  for (const auto& c : cells) row[i++] = c;
  return row;
}

class RecordIoTest : public test::StoreFolderTest {};

TEST_F(RecordIoTest, HeaderWriterStoresTheSlip) {
  auto s = OpenOrCreateDataFile(kSeikyuu1Db);
  ASSERT_TRUE(s);
  SlipHeaderInput in = Header();
  // UTIZEI marks the totals as tax-included.
  in.UTIZEI = true;
  in.IKKATU = 1;
  // Totals of 10500, 10500, 6000 and rounding mode 2. With tax included, 10500 is stored as 10000
  // net plus 500 tax, and 6000 becomes the cost total.
  SlipTotals t{Currency::fromYen(10500), Currency::fromYen(10500), Currency::fromYen(6000), 2};
  // Starts at 1 so the test shows that a successful write clears it.
  uint8_t err = 1;
  ASSERT_TRUE(SEQ1_WRITE(*s, 1001, in, t, err));
  EXPECT_EQ(err, 0);
  ASSERT_TRUE(s->seek(0));
  DataRec r;
  ASSERT_TRUE(SEQ1_READ_Rec(*s, r));
  // The reader consumed exactly the one record that was written.
  EXPECT_EQ(s->position(), s->size());
  EXPECT_EQ(r.BANGOU, 1001);
  EXPECT_EQ(r.SlipDate, in.slipDate);  // the header keeps the time of day
  EXPECT_EQ(r.TITLE, "");
  EXPECT_EQ(r.RoundingMode, 2);
  EXPECT_EQ(r.TaxKind, kTaxIncluded);
  EXPECT_EQ(r.NetAmount, Currency::fromYen(10000));
  EXPECT_EQ(r.TaxAmount, Currency::fromYen(500));
  EXPECT_EQ(r.GrossAmount, Currency::fromYen(10500));
  EXPECT_EQ(r.CostTotal, Currency::fromYen(6000));
  EXPECT_EQ(r.K_CODE, 1001);
  EXPECT_EQ(r.NAME1, sj("山田商店"));
  EXPECT_EQ(r.Tanto, sj("佐藤"));
  EXPECT_EQ(r.IKKATU, 1);
  EXPECT_EQ(r.OLD_NUM, "77");
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(RecordIoTest, TaxKindFromTheRadioButtons) {
  EXPECT_EQ(TaxKindOf(false, false), kTaxAdded);
  EXPECT_EQ(TaxKindOf(true, false), kTaxIncluded);
  EXPECT_EQ(TaxKindOf(false, true), kTaxExempt);
  // With both buttons set, tax-included wins over exempt.
  EXPECT_EQ(TaxKindOf(true, true), kTaxIncluded);
}

TEST_F(RecordIoTest, LineWriterStoresCellsAndZeroForEmptyNumbers) {
  auto s = OpenOrCreateDataFile(kSeikyuu2Db);
  ASSERT_TRUE(s);
  uint8_t err = 0;
  SlipHeaderInput in = Header();
  // Quantity 1.5 is kept as raw 15000, four decimal places; the cost 75 and the rate text 50.6 are
  // stored as given.
  ASSERT_TRUE(SEQ2_WRITE(*s, 1001, in, SlipRow({"1", "*", sj("ボルト"), "1", "M8", "1.5", sj("本"), "99", "50", "148", "75", "50.6"}), err));
  // The second row fills only its first and third cells, so every number in it is empty.
  ASSERT_TRUE(SEQ2_WRITE(*s, 1001, in, SlipRow({"2", "", sj("手数料")}), err));
  EXPECT_EQ(err, 0);
  std::vector<SeqRec> lines;
  ASSERT_TRUE(ReadSlipLines(*s, 0, 1001, lines));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].SlipDate, EncodeDate(2007, 4, 2));  // whole days only
  EXPECT_EQ(lines[0].K_CODE, 1001);
  EXPECT_EQ(lines[0].ItemName, sj("ボルト"));
  EXPECT_EQ(lines[0].ExemptMark, "1");
  EXPECT_EQ(lines[0].Quantity, Currency::fromRaw(15000));
  EXPECT_EQ(lines[0].CostAmount, Currency::fromYen(75));
  EXPECT_EQ(lines[0].RateText, "50.6");
  // Empty numeric cells are stored as zero, and the empty rate text stays empty.
  EXPECT_EQ(lines[1].Quantity, Currency{});
  EXPECT_EQ(lines[1].UnitPrice, Currency{});
  EXPECT_EQ(lines[1].Amount, Currency{});
  EXPECT_EQ(lines[1].RateText, "");
}

// A field that does not convert writes nothing at all, sets the error byte and says so.
TEST_F(RecordIoTest, WritersRefuseBadFieldsWithoutWriting) {
  // Each case feeds one value its writer cannot convert: a code with a letter, a quantity with two
  // points, a price with a thousands comma, a closing day with a suffix, a 30 February and a
  // non-numeric balance.
  struct Case {
    const char* name;
    std::function<bool(FileStream&, uint8_t&)> write;
    const char* message;
  } cases[] = {
      {"header code", [](FileStream& s, uint8_t& e) {
         SlipHeaderInput in = Header(); in.KCODE = "12a";
         return SEQ1_WRITE(s, 1, in, SlipTotals{}, e); }, "書込みError(1)です。\r\n"},
      {"line quantity", [](FileStream& s, uint8_t& e) {
         return SEQ2_WRITE(s, 1, Header(), SlipRow({"1", "", "x", "", "", "1.2.3"}), e); },
       "書込みError(010)です。\r\n"},
      {"line price", [](FileStream& s, uint8_t& e) {
         return SEQ2_WRITE(s, 1, Header(), SlipRow({"1", "", "x", "", "", "1", "", "1,000"}), e); },
       "書込みError(010)です。\r\n"},
      {"customer closing day", [](FileStream& s, uint8_t& e) {
         CustomerInput c; c.SIMEBI = "15日"; return KOKYAKU_WRITE(s, 5, c, e); },
       "書込みError(31)です。\r\n"},
      {"customer opening date", [](FileStream& s, uint8_t& e) {
         CustomerInput c; c.KAISIBI = "2007/02/30"; return KOKYAKU_WRITE(s, 5, c, e); },
       "書込みError(31)です。\r\n"},
      {"customer balance", [](FileStream& s, uint8_t& e) {
         CustomerInput c; c.KZAN = "abc"; return KOKYAKU_WRITE(s, 5, c, e); },
       "書込みError(31)です。\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    putFile(kSeikyuu1Db, "prefix");
    auto s = OpenDataFile(kSeikyuu1Db, OpenMode::ReadWrite);
    ASSERT_TRUE(s);
    // Each case starts from a six-byte file with the stream at its end, so any byte written would
    // show up after prefix.
    ASSERT_TRUE(s->seekEnd());
    boxes_.clear();
    uint8_t err = 0;
    EXPECT_FALSE(c.write(*s, err));
    EXPECT_EQ(err, 1);
    // The stream is released before the file is read back from disk.
    s.reset();
    EXPECT_EQ(fileBytes(kSeikyuu1Db), "prefix");
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    // The header, line and customer writers each report their own code in the warning.
    EXPECT_EQ(boxes_.texts()[0], c.message);
    EXPECT_EQ(boxes_.boxes[0].icon, MsgIcon::Warning);
  }
}

// The line writer only sets the error byte, so it tells whether any line of a slip failed.
TEST_F(RecordIoTest, LineErrorStaysSetAcrossLines) {
  auto s = OpenOrCreateDataFile(kSeikyuu2Db);
  uint8_t err = 0;
  // The sixth cell, the quantity, is x and fails. The next line writes fine, but the byte is still
  // 1.
  EXPECT_FALSE(SEQ2_WRITE(*s, 1, Header(), SlipRow({"1", "", "", "", "", "x"}), err));
  EXPECT_TRUE(SEQ2_WRITE(*s, 1, Header(), SlipRow({"2"}), err));
  EXPECT_EQ(err, 1);
}

TEST_F(RecordIoTest, CustomerClosingDay) {
  // An empty closing day stores 31, values up to 40 are stored as given, a leading space is
  // allowed, and 256 is stored as 0.
  struct Case { const char* text; uint8_t stored; } cases[] = {
      {"", 31}, {"15", 15}, {"31", 31}, {"40", 40}, {"256", 0}, {" 5", 5}};
  for (auto c : cases) {
    CustomerInput in;
    in.SIMEBI = c.text;
    auto r = MakeKyakuRec(1, in);
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(r->SIMEBI, c.stored) << c.text;
  }
}

TEST_F(RecordIoTest, CustomerWriterAndSilentReader) {
  auto s = OpenOrCreateDataFile(kKokyakuDb);
  CustomerInput in;
  in.FURI = "ﾀﾅｶ";
  in.NAME1 = sj("田中");
  in.SIMEBI = "";
  in.KZAN = "1500";
  in.SZAN = "-20.5";
  in.KAISIBI = "2006/04/01";
  in.HIKAZEI = true;
  in.CurrentRoundingMode = 1;
  uint8_t err = 1;
  ASSERT_TRUE(KOKYAKU_WRITE(*s, 2050, in, err));
  EXPECT_EQ(err, 0);
  // A stored 40 (from another writer) reads as 31.
  KyakuRec forty;
  forty.K_CODE = 2051;
  forty.SIMEBI = 40;
  // Appended right after the first record, since the stream sits at its end after KOKYAKU_WRITE.
  ASSERT_TRUE(s->write(Encode(forty).data(), Encode(forty).size()));
  ASSERT_TRUE(s->seek(0));
  KyakuRec r;
  ASSERT_TRUE(KOKYAKU_ReadRec(*s, r));
  EXPECT_EQ(r.K_CODE, 2050);
  // The empty closing day was stored as 31.
  EXPECT_EQ(r.SIMEBI, 31);
  EXPECT_EQ(r.KZAN, Currency::fromYen(1500));
  // -20.5 is raw -205000, the same four decimal places as quantities.
  EXPECT_EQ(r.SZAN, Currency::fromRaw(-205000));
  EXPECT_EQ(r.KAISIBI, EncodeDate(2006, 4, 1));
  // HIKAZEI gives the exempt tax kind.
  EXPECT_EQ(r.TaxKind, kTaxExempt);
  EXPECT_EQ(r.RoundingMode, 1);
  ASSERT_TRUE(KOKYAKU_ReadRec(*s, r));
  EXPECT_EQ(r.SIMEBI, 31);
  // past the end: false, and no box
  EXPECT_FALSE(KOKYAKU_ReadRec(*s, r));
  EXPECT_TRUE(boxes_.boxes.empty());
}

// A payment row of nine cells: code in cell 1, name in 2, date in 3, amount in 4, classification
// in 6, due date in 7 and note in 8; cell 0 is left empty.
std::vector<std::string> PaymentRow(std::string date, std::string due, std::string amount = "30000") {
  return {"", "1001", sj("山田商店"), date, amount, "2", sj("振込"), due, sj("手数料込")};
}

TEST_F(RecordIoTest, PaymentWriterStoresTheRow) {
  auto s = OpenOrCreateDataFile(kNyuukinDb);
  ASSERT_TRUE(NYUUKIN_WRITE(*s, 1001, PaymentRow("2007/04/10", "")));
  // The second row uses a two-digit year, a due date without zero padding and an empty amount.
  ASSERT_TRUE(NYUUKIN_WRITE(*s, 1002, PaymentRow("07/5/1", "2007/6/30", "")));
  ASSERT_TRUE(s->seek(0));
  NewkinRec r;
  ASSERT_TRUE(NEWKIN_READ_Rec(*s, r));
  EXPECT_EQ(r.PaymentNo, 1001);
  EXPECT_EQ(r.K_CODE, 1001);
  EXPECT_EQ(r.CustomerName, sj("山田商店"));
  EXPECT_EQ(r.PaymentDate, EncodeDate(2007, 4, 10));
  EXPECT_EQ(r.PaymentAmount, Currency::fromYen(30000));
  EXPECT_EQ(r.Classification, sj("振込"));
  // An empty due date is stored as 0.
  EXPECT_EQ(r.DueDate, 0);
  EXPECT_EQ(r.Note, sj("手数料込"));
  ASSERT_TRUE(NEWKIN_READ_Rec(*s, r));
  EXPECT_EQ(r.PaymentDate, EncodeDate(2007, 5, 1));
  EXPECT_EQ(r.DueDate, EncodeDate(2007, 6, 30));
  // The empty amount is stored as zero.
  EXPECT_EQ(r.PaymentAmount, Currency{});
  EXPECT_EQ(s->position(), s->size());
}

TEST_F(RecordIoTest, PaymentWriterRefusals) {
  // Date failures show their own conversion message before the write error, while a bad amount or
  // code shows only the write error. In every case the empty file stays empty.
  struct Case {
    const char* name;
    std::vector<std::string> row;
    std::vector<std::string> messages;
  } cases[] = {
      {"no payment date", PaymentRow("", ""), {"入金日変換Error(012)です。\r\n", "書込みError(010)です。\r\n"}},
      {"bad payment date", PaymentRow("2007/13/01", ""), {"入金日変換Error(012)です。\r\n", "書込みError(010)です。\r\n"}},
      {"bad due date", PaymentRow("2007/04/10", "明日"), {"期日変換Error(015)です。\r\n", "書込みError(010)です。\r\n"}},
      {"bad amount", PaymentRow("2007/04/10", "", "1万"), {"書込みError(010)です。\r\n"}},
      {"bad code", {"", "x", "", "2007/04/10"}, {"書込みError(010)です。\r\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    putFile(kNyuukinDb, "");
    auto s = OpenDataFile(kNyuukinDb, OpenMode::ReadWrite);
    boxes_.clear();
    EXPECT_FALSE(NYUUKIN_WRITE(*s, 1001, c.row));
    EXPECT_EQ(s->size(), 0);
    EXPECT_EQ(boxes_.texts(), c.messages);
  }
}

TEST_F(RecordIoTest, DatesInTheShortForm) {
  // Accepted forms use slashes or dashes, need no zero padding and allow spaces around the text.
  // Rejected below are missing parts, a 29 February in a non-leap year, month 0, day 32, letters,
  // an empty part, a fourth part and a five-digit year.
  struct Case { const char* text; int y, m, d; } good[] = {
      {"2007/04/01", 2007, 4, 1}, {"2007/4/1", 2007, 4, 1}, {" 2008/2/29 ", 2008, 2, 29},
      {"2007-12-31", 2007, 12, 31}};
  for (auto c : good) {
    auto d = ParseDate(c.text);
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(*d, EncodeDate(c.y, c.m, c.d)) << c.text;
  }
  for (const char* bad : {"", "2007", "2007/02/29", "2007/0/1", "2007/1/32", "a/b/c", "2007//1",
                          "2007/1/1/1", "12345/1/1"})
    EXPECT_FALSE(ParseDate(bad)) << bad;
}

TEST_F(RecordIoTest, SetReaderReadsTheCounters) {
  DataStore store;
  ASSERT_TRUE(store.openSetDb());
  SetRec r;
  // Cleared first so the test shows the counter was read and not simply left as it was.
  r.NextSlipNo = 0;
  ASSERT_TRUE(Set_READ_Rec(store.setDb(), r));
  // A new set.db reads 1001 for both the slip and the payment counters.
  EXPECT_EQ(r.NextSlipNo, 1001);
  EXPECT_EQ(r.NextPaymentNo, 1001);
  store.closeAll();
  EXPECT_FALSE(Set_READ_Rec(store.setDb(), r));  // closed, as after a database deletion
  // Reading from a closed store shows the set reader's message.
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Read Error(122)"});
}

// Each reader on damaged files: its coded message, false, no crash, buffer kept.
TEST_F(RecordIoTest, ReadersOnDamagedFiles) {
  std::string data = Encode(DataRec{});
  std::string seq = Encode(SeqRec{});
  std::string newkin = Encode(NewkinRec{});
  // Damage kinds are a record cut short, a negative or huge count in a length field followed by
  // too few bytes, bytes that are no record, a set.db one byte short and an empty file.
  struct Case {
    const char* name;
    std::string bytes;
    int reader;  // 0 header, 1 line, 2 payment, 3 customer, 4 set
  } cases[] = {
      {"header cut", data.substr(0, data.size() - 1), 0},
      {"header negative count", data.substr(0, 14) + I32(-1), 0},
      {"header huge count", data.substr(0, 14) + I32(0x7FFFFFFF) + std::string(40, 'x'), 0},
      {"header garbage", std::string(3, '\xFF'), 0},
      {"line cut", seq.substr(0, 20), 1},
      {"line huge count", seq.substr(0, 18) + I32(1 << 30), 1},
      {"payment cut", newkin.substr(0, 9), 2},
      {"payment negative name", newkin.substr(0, 9) + I32(-100) + std::string(64, '\0'), 2},
      {"customer cut", Encode(KyakuRec{}).substr(0, 30), 3},
      {"set.db short", std::string(23, '\0'), 4},
      {"empty header file", "", 0},
  };
  // One message per reader, indexed by the case's reader number; the customer reader shows none.
  const char* messages[] = {"Read Error(102)", "Read Error(172)", "Read Error(112)", nullptr,
                            "Read Error(122)"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    putFile("damaged.db", c.bytes);
    auto s = OpenDataFile("damaged.db", OpenMode::ReadOnly);
    ASSERT_TRUE(s);
    boxes_.clear();
    bool ok = true;
    switch (c.reader) {
      // NAME1 is set before the read so the test shows that a failed read leaves the caller's
      // record as it was.
      case 0: { DataRec r; r.NAME1 = "keep"; ok = SEQ1_READ_Rec(*s, r); EXPECT_EQ(r.NAME1, "keep"); break; }
      case 1: { SeqRec r; ok = SEQ2_READ_Rec(*s, r); break; }
      case 2: { NewkinRec r; ok = NEWKIN_READ_Rec(*s, r); break; }
      case 3: { KyakuRec r; ok = KOKYAKU_ReadRec(*s, r); break; }
      case 4: { SetRec r; ok = Set_READ_Rec(s.get(), r); break; }
    }
    EXPECT_FALSE(ok);
    if (messages[c.reader])
      EXPECT_EQ(boxes_.texts(), std::vector<std::string>{messages[c.reader]});
    else
      EXPECT_TRUE(boxes_.boxes.empty());
  }
}

// Slip header with a number, a deleted flag and a name, for the search tests.
DataRec Header(int32_t number, uint8_t deleted, std::string name) {
  DataRec r;
  r.BANGOU = number;
  r.Deleted = deleted;
  r.NAME1 = std::move(name);
  return r;
}

TEST_F(RecordIoTest, SlipSearchByNumber) {
  putFile(kSeikyuu1Db, "");
  {
    auto s = OpenDataFile(kSeikyuu1Db, OpenMode::ReadOnly);
    DataRec r;
    EXPECT_FALSE(UKE_KENSAKU(*s, 1001, r));  // empty file: false at once
  }
  // Three headers followed by three stray bytes at the end.
  putFile(kSeikyuu1Db, Encode(Header(1001, 0, "a")) + Encode(Header(1002, 1, "b")) +
                           Encode(Header(1002, 0, "c")) + Bytes({0xEB, 0x03, 0}));
  auto s = OpenDataFile(kSeikyuu1Db, OpenMode::ReadOnly);
  DataRec r;
  ASSERT_TRUE(UKE_KENSAKU(*s, 1002, r));
  EXPECT_EQ(r.NAME1, "b");  // the first carrying the number, deleted or not
  // A successful search shows no message.
  EXPECT_TRUE(boxes_.boxes.empty());
  // 1003 is only the damaged tail: the walk stops there with the reader's message.
  EXPECT_FALSE(UKE_KENSAKU(*s, 1003, r));
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Read Error(102)"});
}

// Slip line with a number, a deleted flag and an item name.
SeqRec Line(int32_t number, uint8_t deleted, std::string item) {
  SeqRec r;
  r.BANGOU = number;
  r.Deleted = deleted;
  r.ItemName = std::move(item);
  return r;
}

TEST_F(RecordIoTest, SlipLinesStopAtAnotherNumber) {
  std::string before = Encode(Line(5, 0, "other"));
  // A line numbered 5, then lines numbered 7 (one of them flagged), then 8, then another 7.
  putFile(kSeikyuu2Db, before + Encode(Line(7, 0, "a")) + Encode(Line(7, 1, "old")) +
                           Encode(Line(7, 0, "b")) + Encode(Line(8, 0, "next")) +
                           Encode(Line(7, 0, "later")));
  auto s = OpenDataFile(kSeikyuu2Db, OpenMode::ReadOnly);
  std::vector<SeqRec> lines;
  // Starting after the number-5 line, the read keeps the live lines of 7, skips the flagged one
  // and stops at the 8, so the later 7 is not taken.
  ASSERT_TRUE(ReadSlipLines(*s, static_cast<int64_t>(before.size()), 7, lines));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].ItemName, "a");
  EXPECT_EQ(lines[1].ItemName, "b");
  // An offset past the end reads nothing.
  lines.clear();
  EXPECT_TRUE(ReadSlipLines(*s, 1 << 20, 7, lines));
  EXPECT_TRUE(lines.empty());
}

// A failing write leaves no partial record: the file is cut back to where the record began.
TEST_F(RecordIoTest, ReadOnlyStreamWriteLeavesFileAlone) {
  // A four-byte file, opened read-only and positioned at its end.
  putFile(kSeikyuu1Db, "head");
  auto s = OpenDataFile(kSeikyuu1Db, OpenMode::ReadOnly);
  ASSERT_TRUE(s->seekEnd());
  uint8_t err = 0;
  EXPECT_FALSE(SEQ1_WRITE(*s, 1001, Header(), SlipTotals{}, err));
  EXPECT_EQ(err, 1);
  // The position is back where the record began.
  EXPECT_EQ(s->position(), 4);
  s.reset();
  EXPECT_EQ(fileBytes(kSeikyuu1Db), "head");
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"書込みError(1)です。\r\n"});
}

// A full disk mid-record (a file-size limit in a child process): the partial bytes are removed.
TEST_F(RecordIoTest, DiskFullMidRecordIsCutBack) {
  // The file already holds 100 bytes; the child may grow it only to 110.
  std::string prefix(100, 'p');
  putFile(kSeikyuu1Db, prefix);
  SlipHeaderInput in = Header();
  in.ADD1 = std::string(500, 'a');  // the record is far longer than the room left
  // The limit is set in a child process so that it does not apply to the test runner itself.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process.
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{110, 110};
    setrlimit(RLIMIT_FSIZE, &lim);
    auto s = OpenDataFile(kSeikyuu1Db, OpenMode::ReadWrite);
    // _exit leaves at once without running the exit handlers of the child's copy of the test
    // framework. Exit codes are 3 for no stream, 1 for a write that succeeded, 2 for a failure
    // that left err unset, and 0 for the expected failure.
    if (!s || !s->seekEnd()) _exit(3);
    uint8_t err = 0;
    bool ok = SEQ1_WRITE(*s, 1001, in, SlipTotals{}, err);
    _exit(ok ? 1 : (err == 1 ? 0 : 2));
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The parent finds the file cut back to the 100-byte prefix.
  EXPECT_EQ(fileBytes(kSeikyuu1Db), prefix);
}

}  // namespace
}  // namespace vm
