/*
 * Runs the customer-list searches over the string grid SG_K and puts them in a yellow panel with
 * kana buttons, three text fields and a code field. FindKana, FindText and FindCode only scan rows
 * and return a row or -1. AIUEO, K_SERCH, SearchNext and CodeSearch move the grid cursor and show
 * the not-found message. The panel's button and Enter handlers call these and pass each outcome to
 * report, which may hide the panel and then calls onSearched. The grid is held by reference, so
 * the panel must not outlive it.
 */
#include "customers/customersearch.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

#include "controls/tohalfwidth.h"
#include "platform/dialogs.h"
#include "platform/sjis.h"
#include "customers/customermaster.h"

namespace vm {

namespace {

// Every search path that finds no row uses this, so kana, text and code misses show the same
// message.
void NotFoundMessage() { ShowInfo(sj("見つかりませんでした。")); }

// Selects row + lead first, when that row lies before the last one, and then row, so a grid that
// scrolls to its selection ends with row near the top. E.g. row 40, lead 11, 100 rows: row 51 is
// selected, then row 40.
void SelectScrolled(StringGrid& g, int row, int lead) {
  if (row + lead < g.rowCount() - 1) g.setRow(row + lead);
  g.setRow(row);
}

}  // namespace

// E.g. a panel at 834 with a 700-wide list gives 834 - 700 - 10 = 124. A 900-wide list would give
// -76, which is raised to 20.
int ListLeftBesidePanel(int panelLeft, int listWidth) {
  return std::max(20, panelLeft - listWidth - 10);
}

// Row 0 is skipped as the title row. A prefix counts only when it ends on a whole character of the
// index, so the kana never matches just the first byte of a double-byte character. Empty kana
// matches nothing; it does not select row 1.
int FindKana(const StringGrid& SG_K, std::string_view halfKana) {
  if (halfKana.empty()) return -1;
  for (int r = 1; r < SG_K.rowCount(); ++r) {
    const std::string idx = ToHalfWidth(SG_K.cell(kKIdx, r));
    if (std::string_view(idx).starts_with(halfKana) && isCharBoundary(idx, halfKana.size()))
      return r;
  }
  return -1;
}

// firstRow below 0 is raised to 0. Callers pass 1 to skip the title row, or the row after the
// cursor for 次. The text must match on whole characters of the cell.
int FindText(const StringGrid& grid, int col, std::string_view text, int firstRow) {
  if (text.empty()) return -1;
  for (int r = std::max(firstRow, 0); r < grid.rowCount(); ++r)
    if (findOnBoundary(grid.cell(col, r), text) != std::string::npos) return r;
  return -1;
}

// Plain byte equality with no trimming or width conversion. An empty code matches the first data
// row whose code cell is empty.
int FindCode(const StringGrid& SG_K, std::string_view code) {
  for (int r = 1; r < SG_K.rowCount(); ++r)
    if (SG_K.cell(kKCode, r) == code) return r;
  return -1;
}

namespace {

// The list's cursor on the found row (name column), or back on row 1 with the message.
SearchOutcome ShowListHit(StringGrid& SG_K, int found) {
  // The column is set on both outcomes, before the row, so the cursor ends on the name cell.
  SG_K.setCol(kKName);
  if (found < 0) {
    // A miss puts the cursor back on the first data row before the message. K_SERCH instead leaves
    // the selection as it was.
    SG_K.setRow(1);
    NotFoundMessage();
    return SearchOutcome::NotFound;
  }
  // A lead of 11 rows keeps the hit near the top of the visible list.
  SelectScrolled(SG_K, found, 11);
  return SearchOutcome::Found;
}

}  // namespace

// The kana arrives already half-width, because the button handler converts it. Hit and miss
// handling is shared with CodeSearch.
SearchOutcome AIUEO(StringGrid& SG_K, std::string_view halfKana) {
  return ShowListHit(SG_K, FindKana(SG_K, halfKana));
}

SearchOutcome K_SERCH(StringGrid& grid, int col, std::string_view text, int firstRow) {
  const int found = FindText(grid, col, text, firstRow);
  if (found < 0) {
    NotFoundMessage();
    return SearchOutcome::NotFound;
  }
  // This uses the same scrolling step as SelectScrolled with a lead of 15, but the column is set
  // between the two row moves. E.g. a hit at row 10 of 50 selects row 25, then column col, then
  // row 10.
  if (found + 15 < grid.rowCount() - 1) grid.setRow(found + 15);
  grid.setCol(col);
  grid.setRow(found);
  return SearchOutcome::Found;
}

SearchOutcome SearchNext(StringGrid& grid, int col, std::string_view text) {
  // Returns Nothing without a message on the last row, so 次 at the end stays silent. Otherwise the
  // search restarts after the current row, so repeated presses walk down the hits and end with the
  // message after the last one.
  if (text.empty() || grid.row() >= grid.rowCount() - 1) return SearchOutcome::Nothing;
  return K_SERCH(grid, col, text, grid.row() + 1);
}

SearchOutcome CodeSearch(StringGrid& SG_K, std::string_view code) {
  return ShowListHit(SG_K, FindCode(SG_K, code));
}

const std::vector<std::string>& KanaButtonCaptions() {
  // Built once, on first call, in the order the panel lays the buttons out five per row. The
  // captions are stored converted by sj, and the panel turns each back into a QString for display.
  static const std::vector<std::string> captions = [] {
    const char* kana[] = {"ア", "イ", "ウ", "エ", "オ", "カ", "キ", "ク", "ケ", "コ", "サ",
                          "シ", "ス", "セ", "ソ", "タ", "チ", "ツ", "テ", "ト", "ナ", "ニ",
                          "ヌ", "ネ", "ノ", "ハ", "ヒ", "フ", "ヘ", "ホ", "マ", "ミ", "ム",
                          "メ", "モ", "ヤ", "ユ", "ヨ", "ラ", "リ", "ル", "レ", "ロ", "ワ"};
    std::vector<std::string> out;
    for (const char* k : kana) out.push_back(sj(k));
    return out;
  }();
  return captions;
}

// ---------------------------------------------------------------- the panel

CustomerSearchPanel::CustomerSearchPanel(StringGrid& SG_K, QWidget* parent)
    : QFrame(parent), grid_(SG_K) {
  setObjectName("Panel11");
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xD7));
  setPalette(pal);
  // The panel starts hidden at the fixed place; toggle shows it.
  setGeometry(kSearchPanelLeft, kSearchPanelTop, kSearchPanelWidth, kSearchPanelHeight);
  hide();

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);
  SpeedButton99 = new QToolButton(this);
  SpeedButton99->setObjectName("SpeedButton99");
  SpeedButton99->setText(QStringLiteral("×"));
  SpeedButton99->setToolTip(QString::fromUtf8("50音表を閉じます。"));
  layout->addWidget(SpeedButton99, 0, 4);
  // The × button only hides the panel; it runs no search and does not call onSearched.
  connect(SpeedButton99, &QToolButton::clicked, this, [this] { hide(); });

  const auto& captions = KanaButtonCaptions();
  for (size_t i = 0; i < captions.size(); ++i) {
    auto* b = new QToolButton(this);
    b->setText(fromSjis(captions[i]));
    b->setFixedSize(30, 24);
    // Five buttons per row, starting at grid row 1 because row 0 holds ×. The 44 captions fill
    // rows 1 to 9, and row 9 holds 4.
    layout->addWidget(b, 1 + static_cast<int>(i) / 5, static_cast<int>(i) % 5);
    // SpeedButton39Click: the caption made half-width is the key.
    connect(b, &QToolButton::clicked, this, [this, b] {
      // The caption is read back from the button, converted to CP932 and made half-width to
      // compare with the IDX column. A found kana hides the panel.
      const SearchOutcome o = AIUEO(grid_, ToHalfWidth(toSjis(b->text())));
      report(o, true);
    });
  }
  int row = 11;
  // Each entry writes the new widgets back through the member pointers, so Edit5 to Edit7 and
  // their 次 buttons are set once the loop ends.
  struct Field {
    QLineEdit** edit;
    QToolButton** next;
    const char* name;
    const char* nextName;
    const char* label;
    int column;
  } fields[] = {
      {&Edit5, &SpeedButton105, "Edit5", "SpeedButton105", "名前検索(漢字等部分検索可)", kKName},
      {&Edit6, &SpeedButton106, "Edit6", "SpeedButton106", "住所検索(部分検索可)", kKAdd1},
      {&Edit7, &SpeedButton107, "Edit7", "SpeedButton107", "電話番号検索(部分検索可)", kKTel},
  };
  // Each field takes two layout rows: the label on one, and the edit with its 次 button on the
  // next.
  for (const Field& f : fields) {
    layout->addWidget(new QLabel(QString::fromUtf8(f.label), this), row++, 0, 1, 5);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(f.name);
    edit->installEventFilter(this);
    auto* next = new QToolButton(this);
    next->setObjectName(f.nextName);
    next->setText(QString::fromUtf8("次"));
    layout->addWidget(edit, row, 0, 1, 4);
    layout->addWidget(next, row++, 4);
    *f.edit = edit;
    *f.next = next;
    // Copied so the lambdas capture the column by value and not the loop's Field.
    const int column = f.column;
    connect(edit, &QLineEdit::returnPressed, this, [this, edit, column] {
      const std::string text = toSjis(edit->text());
      // Enter on an empty field does nothing. A search here always starts at row 1 and never hides
      // the panel.
      if (text.empty()) return;
      report(K_SERCH(grid_, column, text, 1), false);
    });
    connect(next, &QToolButton::clicked, this, [this, edit, column] {
      const SearchOutcome o = SearchNext(grid_, column, toSjis(edit->text()));
      // Nothing is not reported, so onSearched is not called for 次 with no text or on the last
      // row.
      if (o != SearchOutcome::Nothing) report(o, false);
    });
  }
  Edit7->setToolTip(QString::fromUtf8("途中からでも可"));
  Edit7->setAttribute(Qt::WA_InputMethodEnabled, false);
  layout->addWidget(new QLabel(QString::fromUtf8("顧客コード検索"), this), row++, 0, 1, 5);
  CenterEdit1 = new QLineEdit(this);
  CenterEdit1->setObjectName("CenterEdit1");
  // At most six characters, because FindCode needs the exact text.
  CenterEdit1->setMaxLength(6);
  CenterEdit1->setAlignment(Qt::AlignCenter);
  CenterEdit1->setAttribute(Qt::WA_InputMethodEnabled, false);
  CenterEdit1->installEventFilter(this);
  layout->addWidget(CenterEdit1, row++, 0, 1, 5);
  // Unlike the text fields, an empty Enter is not filtered here, so CodeSearch runs with an empty
  // code.
  connect(CenterEdit1, &QLineEdit::returnPressed, this,
          [this] { report(CodeSearch(grid_, toSjis(CenterEdit1->text())), true); });
  // The stretch below the last row keeps the fields packed at the top.
  layout->setRowStretch(row, 1);
}

void CustomerSearchPanel::toggle() {
  if (isVisible()) {
    hide();
    return;
  }
  // Put back at the fixed place and raised before showing, so it is not left where it was moved or
  // under the list.
  move(kSearchPanelLeft, kSearchPanelTop);
  raise();
  show();
}

void CustomerSearchPanel::report(SearchOutcome outcome, bool hideOnFound) {
  // The panel hides only when the caller allows it and a row was found, and onSearched is told
  // whether it did. E.g. a kana miss gives NotFound, the panel stays, and hidePanel is false.
  const bool hidePanel = hideOnFound && outcome == SearchOutcome::Found;
  if (hidePanel) hide();
  if (onSearched) onSearched(outcome, hidePanel);
}

bool CustomerSearchPanel::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
    if (auto* edit = qobject_cast<QLineEdit*>(o)) {
      QPalette pal = edit->palette();
      // The focused line edit gets focusColor and goes back to white on leaving. The event is
      // still passed on, so normal focus handling is unchanged.
      pal.setColor(QPalette::Base, e->type() == QEvent::FocusIn ? focusColor : QColor(Qt::white));
      edit->setPalette(pal);
    }
  }
  return QFrame::eventFilter(o, e);
}

}  // namespace vm
