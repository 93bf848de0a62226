/*
 * Backs the slip window's customer master with plain functions over a CustomerHeader, the customer
 * list grid and the data store. KYAKU_ITIRAN refills the grid from the stored records,
 * SG_KDblClick loads one record into the header, and SpeedButton50Click checks the header, fills
 * in defaults and writes it through WRIT_KOKYAKU_IDX. The main window copies its controls into the
 * header before each call and back after it. The grid is the state these functions share: it is
 * rebuilt after every store or delete, and RoundingRuleLocked and N96Click read it to learn
 * whether 諸口 (code "999") is already registered.
 */
#include "customers/customermaster.h"
#include "store/sessioncopies.h"

#include <QComboBox>

#include <algorithm>
#include <charconv>
#include <exception>

#include "controls/tohalfwidth.h"
#include "platform/dialogs.h"
#include "platform/gridview.h"
#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "settings/commatext.h"
#include "settings/gridhelpers.h"
#include "settings/textfile.h"
#include "store/customers.h"
#include "store/taxmath.h"

namespace vm {

namespace {

const char* const kRoundingItems[] = {"切り捨て", "切り上げ", "四捨五入"};
const char* const kIkkatuItems[] = {"伝票毎課税", "一括課税"};

// Starts at row 1 because row 0 holds the titles; true when any list row carries the one-off code
// "999".
bool ListHoldsOneOff(const StringGrid& g) {
  for (int r = 1; r < g.rowCount(); ++r)
    if (g.cell(kKCode, r) == "999") return true;
  return false;
}

// Selects `row`, first the row `lead` below it when that lies inside the grid, so that the view
// scrolls the row into sight near its top.
void SelectScrolled(StringGrid& g, int row, int lead) {
  // Only when row + lead is above the last row. Example with 24 rows, row 5 and lead 11: 16 < 23,
  // so row 16 is selected first and then row 5.
  if (row + lead < g.rowCount() - 1) g.setRow(row + lead);
  g.setRow(row);
}

}  // namespace

std::string RoundingItemText(int item) {
  // An index outside the combo's range, such as one left by a damaged record, gives an empty text
  // rather than reading past the table.
  return item >= 0 && item < 3 ? sj(kRoundingItems[item]) : std::string();
}

std::string IkkatuItemText(int item) {
  return item >= 0 && item < 2 ? sj(kIkkatuItems[item]) : std::string();
}

void SetCustomerListColumns(StringGrid& SG_K) {
  const char* titles[kKMark] = {"code", "IDX", "顧客名", "顧客名２", "〒", "住所", "住所２", "tel"};
  // "99999" is 30 pixels wide in the windows' font and a cell keeps 2 pixels clear on each
  // side: the code column takes 6 pixels of the name column beside it.
  const int widths[kKMark] = {36, 27, 239, 120, 60, 260, 125, 85};
  // Columns from kKMark on get no title and the hidden width; they still hold data, such as the
  // print mark in column 8.
  for (int c = 0; c < SG_K.colCount(); ++c) {
    if (c < kKMark) SG_K.setCell(c, 0, sj(titles[c]));
    SG_K.setColWidth(c, c < kKMark ? widths[c] : StringGrid::kHiddenWidth);
  }
}

void LayoutCustomerListGrid(StringGrid& SG_K) {
  SG_K.setColCount(kCustomerListColumns);
  SG_K.setRowCount(kCustomerListRows);
  SG_K.setFixedRows(1);
  SG_K.setFixedCols(1);
  SG_K.setDefaultRowHeight(20);
  SetCustomerListColumns(SG_K);
}

void KYAKU_ITIRAN(StringGrid& SG_K, std::string_view prefix, DataStore* store) {
  const CustomerList list = ReadCustomerList(prefix, store);
  const CustomerListRead read = list.read;
  // With no file the grid is left untouched, rows and title alike.
  if (read == CustomerListRead::Missing) return;
  const int remembered = SG_K.row();
  for (int r = 1; r < SG_K.rowCount(); ++r) SG_K.clearRow(r);
  // Resetting to 24 rows keeps a short list at the window's usual height; longer lists grow below.
  SG_K.setRowCount(kCustomerListRows);
  // An empty file leaves the rows cleared but keeps the old title count.
  if (read == CustomerListRead::Empty) return;

  const int filled = static_cast<int>(list.rows.size());
  if (filled + 1 > SG_K.rowCount()) SG_K.setRowCount(filled + 1);
  // A whole list goes into the grid already in Sort5's order of the IDX (the rows without any
  // text after it, as Sort5 leaves them); a list cut short by damage stays in file order.
  // The IDX is the reading's first two bytes; a double-byte character is never split.
  std::vector<std::string_view> idx(list.rows.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = cutBytes(list.rows[i].FURI, 2);
  std::vector<int> order;
  order.reserve(list.rows.size());
  if (read == CustomerListRead::Read) {
    std::vector<std::string_view> keys;
    std::vector<int> data, blank;
    for (int i = 0; i < filled; ++i) {
      const CustomerListRow& k = list.rows[static_cast<size_t>(i)];
      // A row with no IDX and no text in any shown column counts as blank; blank rows keep their
      // file order and go after every sorted row.
      if (idx[static_cast<size_t>(i)].empty() && k.NAME1.empty() && k.NAME2.empty() && k.YUBIN.empty() && k.ADD1.empty() &&
          k.ADD2.empty() && k.Tel.empty()) {
        blank.push_back(i);
        continue;
      }
      data.push_back(i);
      keys.push_back(idx[static_cast<size_t>(i)]);
    }
    // Sort5Order ranks only the data rows' keys, so each result is mapped back through data to a
    // file index.
    for (int i : Sort5Order(keys)) order.push_back(data[static_cast<size_t>(i)]);
    order.insert(order.end(), blank.begin(), blank.end());
  } else {
    for (int i = 0; i < filled; ++i) order.push_back(i);
  }
  // Each row written whole from its texts (the rows were emptied above), in column order and
  // in file order, which reads the records where they lie; the rows are then put in order.
  const int columns = SG_K.colCount();
  // The rows are written in file order first, so row r holds record r-1 until the permutation
  // below.
  SG_K.buildRows(1, filled, [&](int row, StringGrid::RowBuilder& b) {
    const auto i = static_cast<size_t>(row - 1);
    const CustomerListRow& k = list.rows[i];
    char code[16];
    const auto [end, ec] = std::to_chars(code, code + sizeof code, k.K_CODE);
    const std::string_view cells[] = {std::string_view(code, static_cast<size_t>(end - code)),
                                      idx[i], k.NAME1, k.NAME2, k.YUBIN, k.ADD1, k.ADD2, k.Tel};
    static_assert(kKCode == 0 && kKIdx == 1 && kKName == 2 && kKName2 == 3 && kKYubin == 4 && kKAdd1 == 5 &&
                  kKAdd2 == 6 && kKTel == 7);
    // Columns past the eight texts, the mark column included, are written empty.
    for (int c = 0; c < columns; ++c) b.add(c < static_cast<int>(std::size(cells)) ? cells[c] : std::string_view());
  });
  // Turns file indices into grid rows: order {1,0,2} becomes rows {2,1,3}.
  for (int& i : order) ++i;
  SG_K.permuteRows(1, order);
  // On a damaged read the title and the cursor are left as they were; only the rows change.
  if (read == CustomerListRead::Failed || read == CustomerListRead::TornTail) {
    ShowInfo(sj("読み込みができませんでした。(Error=67)"));
    return;
  }
  SG_K.setCell(kKName, 0,
               sj("顧客名　　　[ ") + FormatFloat("###,###", static_cast<double>(filled)) + sj(" 件 ]"));
  // The remembered row is clamped between 1 and the last row: a cursor on the title row (0) comes
  // back as 1, and one past a shorter list moves to its last row.
  SG_K.setRow(std::min(std::max(remembered, 1), SG_K.rowCount() - 1));
}

bool KOKYAKU_KAKIDASI(StringGrid& SG_K) {
  bool any = false;
  for (int r = 1; r < SG_K.rowCount() && !any; ++r)
    for (int c = 1; c <= 4 && !any; ++c) any = !SG_K.cell(c, r).empty();
  // The check looks at columns 1 to 4, but a row is only skipped below when columns 1 to 5 are all
  // empty, so a row with only a postcode is still written once some other row has text.
  if (!any) return true;  // an empty list leaves the old file
  std::vector<std::string> lines;
  for (int r = 1; r < SG_K.rowCount(); ++r) {
    bool empty = true;
    for (int c = 1; c <= 5 && empty; ++c) empty = SG_K.cell(c, r).empty();
    if (empty) continue;
    // The mark is cleared in the grid itself, so the marks are gone from the list on screen as
    // well as from the file.
    SG_K.setCell(kKMark, r, "");
    lines.push_back(CommaTextLine(SG_K.rowCells(r)));
  }
  return WriteLines("KOKYAKU.LST", lines);
}

void KOKYAKU_CLEAR(CustomerHeader& h) {
  // KEISYOU, RoundingItem, the tax flags, IKKATU and DTP5 are not in this list and so keep their
  // values.
  for (std::string* f : {&h.KCODE, &h.NAME1, &h.NAME2, &h.ADD1, &h.ADD2, &h.YUBIN, &h.Tel, &h.FAX,
                         &h.KTANTO, &h.FURI, &h.SIMEBI, &h.KZAN, &h.SZAN, &h.KAISIBI})
    f->clear();
}

void ShowCustomerInHeader(const KyakuRec& rec, CustomerHeader& h, uint8_t& CurrentRoundingMode) {
  h.KCODE = std::to_string(rec.K_CODE);
  h.NAME1 = rec.NAME1;
  h.NAME2 = rec.NAME2;
  h.ADD1 = rec.ADD1;
  h.ADD2 = rec.ADD2;
  h.YUBIN = rec.YUBIN;
  h.Tel = rec.Tel;
  h.FAX = rec.FAX;
  h.KTANTO = rec.KTANTO;
  h.FURI = rec.FURI;
  h.KEISYOU = rec.KEISYOU;
  // A damaged file may hold another value: the combo only has three rules.
  const uint8_t rounding = rec.RoundingMode <= 2 ? rec.RoundingMode : 0;
  h.RoundingItem = rounding;
  CurrentRoundingMode = rounding;
  h.UTIZEI = rec.TaxKind == kTaxIncluded;
  h.HIKAZEI = rec.TaxKind == kTaxExempt;
  h.SOTOZEI = !h.UTIZEI && !h.HIKAZEI;
  h.SIMEBI = std::to_string(rec.SIMEBI);
  h.KZAN = rec.KZAN.toPlainText();
  h.SZAN = rec.SZAN.toPlainText();
  // When the record has no valid opening date, KAISIBI and DTP5 keep whatever the header held
  // before, which SG_KDblClick has cleared.
  if (rec.KAISIBI != 0 && IsValidDateTime(rec.KAISIBI)) {
    h.DTP5 = WholeDays(rec.KAISIBI);
    h.KAISIBI = FormatDateTime("yyyy/MM/dd", rec.KAISIBI);
  }
  h.IKKATU = rec.IKKATU ? 1 : 0;
}

CustomerInput CustomerInputOf(const CustomerHeader& h, uint8_t CurrentRoundingMode) {
  CustomerInput in;
  in.FURI = h.FURI;
  in.NAME1 = h.NAME1;
  in.NAME2 = h.NAME2;
  in.YUBIN = h.YUBIN;
  in.ADD1 = h.ADD1;
  in.ADD2 = h.ADD2;
  in.KEISYOU = h.KEISYOU;
  in.KTANTO = h.KTANTO;
  in.Tel = h.Tel;
  in.FAX = h.FAX;
  in.SIMEBI = h.SIMEBI;
  in.KZAN = h.KZAN;
  in.SZAN = h.SZAN;
  in.KAISIBI = h.KAISIBI;
  in.UTIZEI = h.UTIZEI;
  in.HIKAZEI = h.HIKAZEI;
  in.IKKATU = h.IKKATU;
  in.CurrentRoundingMode = CurrentRoundingMode;
  return in;
}

LoadOutcome SG_KDblClick(CustomerMaster& m, int row) {
  const std::string code = m.SG_K.cell(kKCode, row);
  if (code.empty()) return LoadOutcome::Nothing;
  try {
    // The header is cleared before the code is parsed or read, so it is already empty when
    // NotFound or Failed is returned.
    KOKYAKU_CLEAR(m.header);
    auto number = ParseInt32(code);
    // A code that is no number takes the same path as an exception from the store: the generic
    // message and Failed.
    if (!number) throw std::invalid_argument("no customer code");
    KyakuRec rec;
    if (!KOKYAKU_DB_KENSAKU(m.store, *number, rec)) {
      ShowInfo(sj("顧客コード [ ") + code + sj(" ] の読込みができませんでした。"));
      return LoadOutcome::NotFound;
    }
    ShowCustomerInHeader(rec, m.header, m.CurrentRoundingMode);
    return LoadOutcome::Loaded;
  } catch (const std::exception&) {
    ShowInfo(sj("顧客読込みができませんでした。"));
    return LoadOutcome::Failed;
  }
}

void N23Click(QComboBox* combo) {
  if (!combo) return;
  const QString text = combo->currentText();
  if (text.isEmpty()) return;
  // The text goes in at the top even when it is already an item. An editable combo then has its
  // edit text set back to the typed text.
  combo->insertItem(0, text);
  if (combo->isEditable()) combo->setEditText(text);
}

void Delete1Click(QComboBox* combo) {
  if (!combo) return;
  const QString text = combo->currentText();
  const int i = combo->currentIndex();
  // In an editable combo the typed text can differ from the selected item; only an exact match is
  // removed.
  if (i >= 0 && combo->itemText(i) == text) {
    combo->removeItem(i);
    return;
  }
  dialogs().message(toSjis(text) + sj("は登録がありません。"), MsgIcon::None, MsgButtons::Ok);
}

std::string NormalizeClosingDay(const std::string& simebi) {
  if (simebi.empty()) return "31";
  // A text that is no whole number, such as "末", is returned as it stands; SpeedButton50Click
  // later refuses it through MakeKyakuRec.
  auto day = ParseInt32(simebi);
  if (!day) return simebi;
  // 0 is no day of any month: stored as it stands it would close on the last day of the month
  // before, and every statement would cover the month before the one chosen.
  if (*day > 31 || *day == 29 || *day == 30 || *day == 0) return "31";
  return simebi;
}

std::string RegistrationQuestion(const CustomerHeader& h) {
  std::string taxWord;
  // When none of the three flags is set the tax word stays empty and the question shows "[  ]".
  if (h.UTIZEI) taxWord = sj("内税");
  else if (h.HIKAZEI) taxWord = sj("非課税");
  else if (h.SOTOZEI) taxWord = sj("外税");
  const std::string gap = "\r\n\r\n";
  return sj("顧客名 [ ") + h.NAME1 + sj(" ] を登録します。") + gap + sj("課税方法 [ ") +
         IkkatuItemText(h.IKKATU) + " ]" + gap + sj("税 処 理 [ ") + taxWord + " ]" + gap +
         sj("端数処理 [ ") + RoundingItemText(h.RoundingItem) + " ]" + gap + sj("締め日 [ ") +
         h.SIMEBI + sj(" 日") + " ]";
}

RegisterResult SpeedButton50Click(CustomerMaster& m) {
  CustomerHeader& h = m.header;
  if (h.NAME1.empty()) return RegisterResult::Nothing;
  // 一括課税 needs the 非課税 box: the slip's tax is then computed in one sum rather than per customer.
  if (h.IKKATU == 1 && !h.HIKAZEI) {
    ShowInfo(sj("一括消費税の場合は必ず [ 非課税 ] をチェックして下さい。"));
    return RegisterResult::Refused;
  }
  h.SIMEBI = NormalizeClosingDay(h.SIMEBI);
  if (h.KZAN.empty()) h.KZAN = "0";
  if (h.SZAN.empty()) h.SZAN = "0";
  if (h.KAISIBI.empty()) {
    h.DTP5 = WholeDays(Today());
    h.KAISIBI = FormatDateTime("yyyy/MM/dd", h.DTP5);
  }
  // For 諸口 the name, reading and address fields are forced to fixed values, whatever was typed,
  // and IKKATU is reset to 伝票毎課税.
  if (h.KCODE == "999") {
    h.NAME1 = sj("諸口");
    h.FURI = sj("ｼｮｸﾁ");
    for (std::string* f : {&h.NAME2, &h.YUBIN, &h.ADD1, &h.ADD2, &h.Tel, &h.FAX, &h.KTANTO})
      f->clear();
    h.IKKATU = 0;
  }
  // A closing day that is no whole number or an opening date that is no date cannot be stored:
  // refuse before the questions, so nothing is written and no code is drawn.
  if (!MakeKyakuRec(0, CustomerInputOf(h, m.CurrentRoundingMode))) {
    m.RecordWriteError = 1;
    ShowWarning(sj("書込みError(31)です。\r\n"));
    return RegisterResult::Refused;
  }
  // A non-zero ConversionMode skips the confirmation and registers at once.
  if (!m.ConversionMode && !AskYesNo(RegistrationQuestion(h))) return RegisterResult::Refused;
  // The reading is made half-width only after the user has confirmed, so the question shows the
  // reading as typed.
  h.FURI = ToHalfWidth(h.FURI);

  RegisterResult result = RegisterResult::Failed;
  try {
    if (h.KCODE.empty()) {
      // Without a counter the code stays empty, which fails to parse below and ends in Error(501).
      // A drawn code stays in KCODE even when the write later fails.
      std::string next = m.customerCounter ? m.customerCounter("CALL") : std::string();
      h.KCODE = next;
    }
    auto code = ParseInt32(h.KCODE);
    // 0 is no code: no reader takes a customer numbered 0.
    if (!code || *code == 0) throw std::invalid_argument("no customer code");
    // The callback lets the writer ask the counter to "REPLACE"; with no counter it answers "0".
    CustomerFiles files{m.store, m.DatabaseAbnormal, m.RecordWriteError, [&m] {
                          return m.customerCounter ? m.customerCounter("REPLACE") : std::string("0");
                        }};
    switch (WRIT_KOKYAKU_IDX(files, *code, CustomerInputOf(h, m.CurrentRoundingMode))) {
      case RegisterOutcome::Registered: result = RegisterResult::Registered; break;
      case RegisterOutcome::Refused: result = RegisterResult::Refused; break;
      case RegisterOutcome::Failed: result = RegisterResult::Failed; break;
      case RegisterOutcome::Unexpected: throw std::runtime_error("customer files");
    }
    // The list is reloaded for Registered, Refused and Failed alike. An Unexpected outcome or an
    // exception skips the reload and shows Error(501) instead.
    KYAKU_ITIRAN(m.SG_K, {}, &m.store);
  } catch (const std::exception&) {
    ShowWarning(sj("Error(501)"));
    return RegisterResult::Failed;
  }
  return result;
}

bool MenuItem6Click(CustomerMaster& m, int row) {
  const std::string code = m.SG_K.cell(kKCode, row);
  if (code.empty()) return false;
  const std::string who = sj("顧客名[ (") + code + ")" + m.SG_K.cell(kKName, row);
  if (!AskYesNo(who + sj(" ]を削除します。"))) return false;
  auto number = ParseInt32(code);
  if (!number) {
    ShowWarning(sj("Error(701)"));
    return false;
  }
  // A customer code still used by slips is never deleted; the beep and the message stop it here
  // before any file is touched.
  if (SEQ_USE_CHK("K_CODE", *number)) {
    Beep();
    ShowInfo(who + sj(" ]は使用中です。") + "\r\n\r\n" + sj("削除を中止します。"));
    return false;
  }
  std::string copyError;
  // The underscore copies are made before the delete; if they cannot be made, nothing is deleted.
  if (!MakeUnderscoreCopies(&copyError)) {
    ShowWarning(copyError);
    return false;
  }
  KOKYAKU_DB_DELETE(m.store, *number, &m.DatabaseAbnormal);
  KYAKU_ITIRAN(m.SG_K, {}, &m.store);
  m.SG_K.setCol(kKName);
  // The lead of 11 scrolls the list so that the row where the deleted customer stood appears near
  // the top.
  SelectScrolled(m.SG_K, row, 11);
  m.header.KCODE.clear();
  return true;
}

bool N96Click(CustomerMaster& m) {
  // Only one 諸口 may exist; it must be deleted before it can be set up again.
  if (ListHoldsOneOff(m.SG_K)) {
    ShowInfo(sj("「諸口」はすでに存在します。\r\n「諸口」を削除してからやり直してください。"));
    return false;
  }
  if (!AskYesNo(sj("諸口」を作成します。税処理・課税方法などの設定を実施ご「顧客登録」を実施して"
                   "ください。\r\nよろしいですか？")))
    return false;
  // This only prepares the header; nothing is stored until 顧客登録 is run.
  CustomerHeader& h = m.header;
  h.KCODE = "999";
  h.NAME1 = sj("諸口");
  h.FURI = sj("ｼｮｸﾁ");
  for (std::string* f : {&h.NAME2, &h.YUBIN, &h.ADD1, &h.ADD2, &h.Tel, &h.FAX, &h.KTANTO})
    f->clear();
  h.SIMEBI = "31";
  h.KZAN = "0";
  h.SZAN = "0";
  h.SOTOZEI = true;
  h.UTIZEI = h.HIKAZEI = false;
  h.IKKATU = 0;
  h.RoundingItem = 0;
  m.CurrentRoundingMode = 0;
  return true;
}

bool N93Click(CustomerHeader& h) {
  if (h.KCODE.empty()) return false;
  if (!AskYesNo(sj("顧客コードをブランクにします。\r\n\r\n顧客を登録するには顧客登録を行ってください。")))
    return false;
  // With KCODE empty, the next SpeedButton50Click draws a fresh code, so the shown customer is
  // stored as a new one.
  h.KCODE.clear();
  return true;
}

void CompoString1CompositionStr(CustomerHeader& h, std::string_view reading) {
  // The reading of 諸口 is fixed at "ｼｮｸﾁ" and is never extended.
  if (h.KCODE == "999") return;
  h.FURI += reading;
}

bool RoundingRuleLocked(const CustomerHeader& h, const StringGrid& SG_K) {
  if (h.KCODE.empty()) return false;
  // Any code other than "999" belongs to a stored customer. An unsaved 諸口 set up by N96Click stays
  // editable until the list holds code "999".
  if (h.KCODE != "999") return true;
  return ListHoldsOneOff(SG_K);
}

bool ComboBox1Enter(const CustomerHeader& h, const StringGrid& SG_K) {
  if (!RoundingRuleLocked(h, SG_K)) return false;
  ShowInfo(sj("顧客登録後はこの項目は変更できません。\r\n\r\n新規に登録し直してください。\r\n\r\n"
              "「顧客新規登録に変換する」にすると再入力が不要です。\r\n\r\n"
              "「顧客コード」を右クリックするとサブメニューが表示されます。"));
  return true;
}

void ToggleCustomerMark(StringGrid& SG_K) {
  const int row = SG_K.row();
  if (SG_K.cell(kKMark, row) != "1")
    SG_K.setCell(kKMark, row, SG_K.cell(kKIdx, row).empty() ? "" : "1");
  else
    SG_K.setCell(kKMark, row, "");
  if (row < SG_K.rowCount() - 1) SG_K.setRow(row + 1);
}

void StyleCustomerListCell(const StringGrid& SG_K, int col, int row, CellStyle& style) {
  style.textColor = Qt::black;
  if (row < SG_K.fixedRows() || col < SG_K.fixedCols()) {
    style.background = QColor(0xC4, 0xFF, 0xC4);
    style.align = (col <= kKIdx ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    return;
  }
  style.background = row % 2 == 0 ? QColor(0xEE, 0xFF, 0xEE) : QColor(Qt::white);
  if (row == SG_K.row()) style.background = QColor(Qt::yellow);
  // The order of these assignments sets the priority: the print mark (lime) beats the cursor row
  // (yellow), which beats the striping.
  if (SG_K.cell(kKMark, row) == "1") style.background = QColor(0x00, 0xFF, 0x00);
  style.align = (col == kKIdx || col == kKYubin ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

}  // namespace vm
