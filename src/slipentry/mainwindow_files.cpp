// The main window's file panel, the import of the sibling programs' files and the text export.
// Reading and writing the files is in siblingimport and textexport; here the controls are
// filled and read.
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "platform/waitcursor.h"
#include "settings/inifile.h"
#include "customers/customersearch.h"
#include "files/filepanel.h"
#include "slipentry/mainwindow.h"
#include "files/siblingimport.h"
#include "files/textexport.h"
#include "store/recordio.h"

namespace fs = std::filesystem;

namespace vm {

namespace {

QString Q(std::string_view utf8) { return QString::fromUtf8(utf8.data(), int(utf8.size())); }
std::string Text(const QLineEdit* e) { return toSjis(e->text()); }
std::string Text(const QComboBox* c) { return toSjis(c->currentText()); }

// Runs the handler with the standard error box for what escapes it.
template <class F>
void On(QObject* sender, QAction* action, F f) {
  QObject::connect(action, &QAction::triggered, sender, [f] { RunGuarded(f); });
}

}  // namespace

// ---------------------------------------------------------------- panel and hooks of start-up

namespace {

// Panel10: the step buttons over the file list and the start of the bulk conversion. It comes
// and goes with the file panel, above it.
void BuildFileSteps(TVELMORAN& w) {
  QFrame* p = w.Panel10;
  p->setFrameShape(QFrame::StyledPanel);
  p->setAutoFillBackground(true);
  p->setGeometry(w.Panel1->x() + FilePanel::kStepsLeft, w.Panel1->y() + FilePanel::kStepsTop,
                 FilePanel::kStepsWidth, 26);
  struct Step {
    const char* name;
    const char* caption;
    std::function<void()> run;
  };
  const Step steps[] = {
      {"SpeedButton7", "先頭", [&w] { w.SpeedButton7Click(); }},
      {"SpeedButton8", "前", [&w] { w.ReadListedFile(w.FilePanel1->FileCursor - 1); }},
      {"SpeedButton9", "次", [&w] { w.ReadListedFile(w.FilePanel1->FileCursor + 1); }},
      {"SpeedButton10", "最後", [&w] { w.ReadListedFile(int(w.FilePanel1->files().size()) - 1); }},
      {"SpeedButton32", "コンバート開始", [&w] { w.SpeedButton32Click(); }},
  };
  int x = 2;
  for (const Step& s : steps) {
    auto* b = new QToolButton(p);
    b->setObjectName(s.name);
    b->setText(Q(s.caption));
    const int width = std::string_view(s.name) == "SpeedButton32" ? 110 : 60;
    b->setGeometry(x, 2, width, 22);
    x += width + 4;
    QObject::connect(b, &QToolButton::clicked, &w, [run = s.run] { RunGuarded(run); });
  }
}

void ShowFilePanel(TVELMORAN& w, bool show) {
  w.Panel1->setVisible(show);
  w.Panel10->setVisible(show);
  if (show) {
    // The 50音 panel reaches above the file panel's top: it closes rather than stick out.
    w.SearchPanel->hide();
    w.Panel1->raise();
    w.Panel10->raise();
  }
}

}  // namespace

void TVELMORAN::FileListRead() {
  if (!FilePanel1) {
    FilePanel1 = new FilePanel(Panel1, DG1, DG1View);
    FilePanel1->FocusColor = FocusColor;
    FilePanel1->onReadFile = [this] { FileListBox1DblClick(); };
    FilePanel1->onClose = [this] { N4Click(); };
    FilePanel1->onFolderChanged = [this](const std::string& folder) {
      Path->setText(QStringLiteral("DataPath = ") + fromSjis(folder));
    };
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton3Click(); }); });
    connect(SpeedButton34, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton34Click(); }); });
    // The export items of the slip grid's menu and of its editors' menu.
    for (const char* name : {"XT1", "EXT1"})
      if (auto* item = findChild<QAction*>(name)) On(this, item, [this] { TXTOUT(); });
    BuildFileSteps(*this);
  }
  // The browse folder and the network path of the last session.
  const fs::path remembered = PathFromSjis(Set2Value("[DATA_PATH]="));
  if (remembered.empty() || !FilePanel1->setFolder(remembered)) FilePanel1->setFolder(ProgramFolder());
  FilePanel1->NETPATH->setText(fromSjis(Set2Value("[NetPath]=")));
}

void TVELMORAN::DIR_READ() {
  if (FilePanel1) ReadAtStart("DIR.LST", [this] { FilePanel1->DIR_READ(); });
}

bool TVELMORAN::DIR_HOZON() { return FilePanel1 && !LeftAsItIs("DIR.LST") ? FilePanel1->DIR_HOZON() : true; }

// ---------------------------------------------------------------- showing the panel

void TVELMORAN::SpeedButton3Click() {
  ShowInfo(sj("これは「VELMORAN見積書」・「VELMORAN請求書」のデータを表示します。\r\n"
              "「VELMORAN販売管理2007」のデータは「一覧」ボタンで表示して下さい。"));
  if (!Panel1->isHidden()) {
    ShowFilePanel(*this, false);
    return;
  }
  ShowFilePanel(*this, true);
  if (FilePanel1) FilePanel1->FileListBox1->setFocus();
}

void TVELMORAN::N4Click() {
  SG1View->setFocus();
  ShowFilePanel(*this, false);
}

// ---------------------------------------------------------------- reading a file

bool TVELMORAN::ReadSiblingIntoSlip(const fs::path& file) {
  // The whole file is read and checked first: a file that cannot be taken changes nothing.
  const SiblingReadResult read = ReadSiblingFile(file);
  if (!read.slip) {
    ShowWarning(read.error);
    return false;
  }
  const ImportedSlip& s = *read.slip;
  SpeedButton11Click(false);

  NAME1->setText(fromSjis(s.NAME1));
  const bool estimate = s.kind == SiblingKind::QAX || s.kind == SiblingKind::QBX;
  bool dateOk = true;
  if (!estimate) {
    ADD1->setText(fromSjis(s.ADD1));
    ADD2->setText(fromSjis(s.ADD2));
    YUBIN->setText(fromSjis(s.YUBIN));
    NAME2->setText(fromSjis(s.NAME2));
    KEISYOU->setEditText(fromSjis(s.KEISYOU));
    Tel->setText(fromSjis(s.Tel));
    Basyo->setEditText(fromSjis(s.Basyo));
    Kigen->setEditText(fromSjis(s.Kigen));
    Tanto->setEditText(fromSjis(s.Tanto));
    OLD_NUM->setText(fromSjis(s.OLD_NUM));
    if (s.taxKind) {
      // Set from the file, not chosen by the user: the tax-setting rules do not run.
      const QSignalBlocker b1(SOTOZEI), b2(UTIZEI), b3(HIKAZEI);
      (*s.taxKind == kTaxIncluded ? UTIZEI : *s.taxKind == kTaxExempt ? HIKAZEI : SOTOZEI)->setChecked(true);
    }
    if (s.date) {
      DTP1->setDate(toQDate(*s.date));
    } else {
      dateOk = false;
      // While converting, the run names the file instead; a slip is never stored undated.
      if (ConversionMode == 0) ShowInfo(sj("日付の変換ができませんでした。"));
    }
  }
  FillSlipGridFromImport(SG1, s);
  ShowFilePanel(*this, false);
  TITLE->setText(fromSjis(s.TITLE));
  Keisan();
  SG1.setRow(1);
  if (FilePanel1) {
    const auto& files = FilePanel1->files();
    for (size_t i = 0; i < files.size(); ++i)
      if (files[i] == file) FilePanel1->FileCursor = int(i);
  }
  if (estimate) {
    const std::string notice = EstimateNotice(s.estimateTaxKind, s.estimateRounding,
                                              TaxKind(TaxKindOf(UTIZEI->isChecked(), HIKAZEI->isChecked())),
                                              CurrentRoundingMode);
    if (!notice.empty()) ShowInfo(notice);
  }
  return dateOk || ConversionMode == 0;
}

void TVELMORAN::FileListBox1DblClick() {
  if (!FilePanel1) return;
  if (const auto file = FilePanel1->selectedFile()) ReadSiblingIntoSlip(*file);
}

void TVELMORAN::SpeedButton7Click() {
  if (!FilePanel1 || FilePanel1->files().empty()) return;
  FilePanel1->select(0);
  FilePanel1->FileCursor = 0;
  FileListBox1DblClick();
}

void TVELMORAN::ReadListedFile(int index) {
  if (!FilePanel1 || index < 0 || index >= int(FilePanel1->files().size())) return;
  // The cursor moves on even when the file turns out unreadable, so the next step passes it.
  FilePanel1->select(index);
  FilePanel1->FileCursor = index;
  FileListBox1DblClick();
}

// ---------------------------------------------------------------- bulk conversion

void TVELMORAN::SpeedButton34Click() {
  if (AskYesNo(sj("「VELMORAN請求書」のデータをコンバート(変換し取り込み)します。\r\r"
                  "はじめに「ファイル」ボタンで「VELMORAN請求書」のデータのあるフォルダを指定してください。\r\r"
                  "対象となったフォルダにある「VELMORAN請求書」の全てのデータをコンバートします。\r\r"
                  "※同じデータを複数回取り込まないようにご注意下さい。")))
    SpeedButton32Click();
  ShowInfo(sj("コンバートを使用しない場合は「設定」＞「消費税・領収証他」の\r\r"
              "ページで「コンバートボタンを表示しない」をチェックして下さい。"));
}

void TVELMORAN::SpeedButton32Click() {
  if (!FilePanel1) return;
  if (!AskYesNo(sj("フォルダ\r\r") + PathToSjisMarked(FilePanel1->folder()) + "\r\r" +
                sj("にあるVELMORAN請求書のデータをコンバートします。") + "\r\r"))
    return;
  std::optional<WaitCursor> busy(std::in_place);
  ConversionMode = 1;
  FilePanel1->setMask("*.QDX");
  const std::vector<fs::path> files = FilePanel1->files();
  std::string failedFile;
  bool failed = false;
  // One file: read it, find or register its customer, save it as a new slip.
  auto convert = [this](size_t i, const fs::path& file) {
    FilePanel1->select(int(i));
    if (!ReadSiblingIntoSlip(file)) return false;
    const std::string name1 = Text(NAME1), name2 = Text(NAME2), yubin = Text(YUBIN);
    bool found = false;
    for (int r = 1; r < SG_K.rowCount() && !found; ++r) {
      if (SG_K.cell(2, r) == name1 && SG_K.cell(3, r) == name2 && SG_K.cell(4, r) == yubin) {
        KCODE->setText(fromSjis(SG_K.cell(0, r)));
        found = true;
      }
    }
    if (!found && (!RegisterHeaderCustomer || !RegisterHeaderCustomer() || KCODE->text().isEmpty()))
      return false;
    // The save clears the pending mark only once the slip is stored and the counter advanced.
    NewNumberPending = 1;
    SpeedButton5Click();
    return NewNumberPending == 0 && DatabaseAbnormal == 0;
  };
  for (size_t i = 0; i < files.size() && !failed; ++i) {
    bool ok = false;
    try {
      ok = convert(i, files[i]);
    } catch (...) {
      ShowExceptionBox(std::current_exception());
    }
    if (!ok) {
      failed = true;
      failedFile = PathToSjisMarked(files[i].filename());
    }
  }
  FilePanel1->setMask(kSiblingFileMask);
  ConversionMode = 0;
  busy.reset();
  // The files before the failed one stay stored; the run says which file stopped it.
  if (failed)
    ShowInfo(sj("[ ") + failedFile + sj(" ]") + "\r\n" + "Error(-826)");
  else
    ShowInfo("Complete!!");
}

// ---------------------------------------------------------------- text export

void TVELMORAN::TXTOUT() {
  const bool customers = !SG_KView->isHidden();
  if (!AskYesNo(sj(customers ? "顧客データ" : "請求書データ") + sj("をテキストファイルで出力します。"))) return;
  (customers ? SG_KView : SG1View)->refresh();
  FileDialogRequest req;
  req.filter = "*.TXT|*.TXT";
  req.defaultExt = "txt";
  const auto chosen = dialogs().saveFile(req);
  if (!chosen) return;
  const fs::path target = ExportFileName(*chosen);
  std::vector<std::string> lines;
  if (customers) {
    lines = GridExportLines(SG_K);
  } else {
    SlipExportHeader h;
    h.TITLE = Text(TITLE);
    h.Bangou = BangouText();
    h.NAME1 = Text(NAME1);
    h.NAME2 = Text(NAME2);
    h.KEISYOU = Text(KEISYOU);
    h.YUBIN = Text(YUBIN);
    h.ADD1 = Text(ADD1);
    h.ADD2 = Text(ADD2);
    h.Tel = Text(Tel);
    h.Tanto = Text(Tanto);
    h.date = fromQDate(DTP1->date());
    h.taxKind = TaxKind(TaxKindOf(UTIZEI->isChecked(), HIKAZEI->isChecked()));
    h.roundingMode = CurrentRoundingMode;
    h.taxableTotal = SlipTaxableTotal;
    lines = SlipExportLines(h, SG1);
  }
  if (!WriteExportFile(target, lines)) {
    ShowWarning(sj("[ ") + PathToSjis(target) + sj(" ]") + "\r\n" + sj("書き込みができませんでした。") + "\r\n" +
                "Write Error(871)");
    return;
  }
  Beep();
  ShowInfo(sj("終了しました。"));
}

}  // namespace vm
