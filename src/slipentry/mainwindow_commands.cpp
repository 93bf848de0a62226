// TVELMORAN: the routes of the window's commands (toolbar, shortcut labels, the hidden menu with
// its Ctrl keys and the user's function keys), the settings dialog, the manual, the web page,
// the about box and the launchers of the data windows.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QUrl>
#include <filesystem>

#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/fileopen.h"
#include "platform/gridview.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "preview/settingsdialog.h"
#include "settings/inifile.h"
#include "slipentry/aboutbox.h"
#include "slipentry/datawindows.h"
#include "slipentry/mainwindow.h"
#include "slipentry/receipthooks.h"

namespace vm {

namespace {

QString Q(std::string_view utf8) { return QString::fromUtf8(utf8.data(), int(utf8.size())); }

class CommandFilter : public QObject {
 public:
  CommandFilter(QObject* parent, std::function<bool(QObject*, QEvent*)> f) : QObject(parent), f_(std::move(f)) {}
  bool eventFilter(QObject* o, QEvent* e) override { return f_(o, e); }

 private:
  std::function<bool(QObject*, QEvent*)> f_;
};

// The main window as the settings dialog sees it.
class WindowSettingsHost : public SetHanyouHost {
 public:
  explicit WindowSettingsHost(TVELMORAN& w) : w_(w) {}
  QWidget* hostWindow() override { return &w_; }
  FileStream* setDbStream() override { return w_.Store.setDb(); }
  int& currentMajorCategory() override { return w_.CurrentMajorCategory; }
  void setMainTitles(const MainTitles& t) override {
    w_.SG1.setCell(5, 0, t.quantity);
    w_.SG1.setCell(6, 0, t.unit);
    w_.SG1.setCell(7, 0, t.price);
    w_.SG1.setCell(9, 0, t.amount);
    w_.NOUHIN->setText(fromSjis(t.nouhin));
    w_.SEIKYUU->setText(fromSjis(t.seikyuu));
    w_.JURYOU->setText(fromSjis(t.juryou));
    w_.HIKAE->setText(fromSjis(t.hikae));
    w_.HATYUU->setText(fromSjis(t.hatyuu));
    w_.IRAI->setText(fromSjis(t.irai));
    w_.SG1View->refresh();
  }
  void setZeroPrint(uint8_t z) override { w_.ZeroPrint = z; }
  void setProfitRateMode(uint8_t m) override {
    w_.ProfitRateMode = m;
    w_.SG1.setCell(11, 0, sj(m == 1 ? "利益率" : "原価率"));
    w_.SG1View->refresh();
  }
  void setConvertButtonVisible(bool visible) override {
    w_.SpeedButton34->setHidden(!visible);
    w_.Shape6->setHidden(!visible);
  }
  void deleteDatabase() override { w_.DeleteDatabaseWithBackup(); }
  void showAbout() override { w_.SpeedButton25Click(); }

 private:
  TVELMORAN& w_;
};

// The logo file named by PRINT.INI when that file exists, else empty.
std::string ExistingLogoName() {
  const std::string name = INI_IN("PRINT.INI", "[ロゴ]=");
  std::error_code ec;
  if (name.empty() || !std::filesystem::is_regular_file(PathFromSjis(name), ec)) return {};
  return name;
}

}  // namespace

// ---------------------------------------------------------------- wiring

void TVELMORAN::WireCommands() {
  RunModal = [](QDialog& d) { d.exec(); };
  Navigate = [](const std::string& address) { return OpenUrl(address); };
  BuildMainMenu();

  auto on = [this](QToolButton* b, void (TVELMORAN::*handler)()) {
    connect(b, &QToolButton::clicked, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
  };
  on(SpeedButton1, &TVELMORAN::SpeedButton1Click);
  on(SpeedButton26, &TVELMORAN::SpeedButton26Click);
  on(SpeedButton28, &TVELMORAN::SpeedButton28Click);
  on(SpeedButton25, &TVELMORAN::SpeedButton25Click);
  on(SpeedButton13, &TVELMORAN::SpeedButton13Click);
  on(SpeedButton14, &TVELMORAN::SpeedButton14Click);
  on(SpeedButton111, &TVELMORAN::SpeedButton111Click);
  on(SpeedButton19, &TVELMORAN::SpeedButton19Click);
  on(SpeedButton29, &TVELMORAN::SpeedButton29Click);
  on(SpeedButton2, &TVELMORAN::SpeedButton2Click);
  on(SpeedButton15, &TVELMORAN::SpeedButton15Click);
  on(SpeedButton17, &TVELMORAN::SpeedButton17Click);
  on(SpeedButton22, &TVELMORAN::SpeedButton22Click);
  on(SpeedButton18, &TVELMORAN::SpeedButton18Click);

  // The width items of the slip grid's menu and of the editors' menu run the same commands.
  const std::pair<const char*, void (TVELMORAN::*)()> widthItems[] = {
      {"N25", &TVELMORAN::N25Click}, {"N26", &TVELMORAN::N26Click}, {"N27", &TVELMORAN::N27Click},
      {"N28", &TVELMORAN::N28Click}, {"N33", &TVELMORAN::SpeedButton22Click},
      {"N29", &TVELMORAN::N25Click}, {"N30", &TVELMORAN::N26Click}, {"N31", &TVELMORAN::N27Click},
      {"N32", &TVELMORAN::N28Click}, {"N34", &TVELMORAN::SpeedButton22Click}};
  for (QMenu* menu : {PopupMenu1, PopupMenu5}) {
    if (!menu) continue;
    for (QAction* a : menu->actions())
      for (const auto& [name, handler] : widthItems)
        if (a->objectName() == QLatin1String(name))
          connect(a, &QAction::triggered, this, [this, h = handler] { RunGuarded([this, h] { (this->*h)(); }); });
  }

  // The shortcut labels' key menu.
  PopupMenu13 = new QMenu(this);
  PopupMenu13->setObjectName("PopupMenu13");
  const char* keyItems[12] = {"N110",      "N210",      "N310", "N410", "MenuItem1", "MenuItem2",
                              "F72",       "N81",       "N91",  "N101", "N121",      "F122"};
  for (int k = 1; k <= 12; ++k) {
    QAction* a = PopupMenu13->addAction(QStringLiteral("F%1").arg(k));
    a->setObjectName(keyItems[k - 1]);
    connect(a, &QAction::triggered, this, [this, k] { RunGuarded([this, k] { MENU_ITEM(FunctionKeyLabel, k); }); });
  }
  QAction* none = PopupMenu13->addAction(Q("設定しない"));
  none->setObjectName("N72");
  connect(none, &QAction::triggered, this, [this] { RunGuarded([this] { MENU_ITEM(FunctionKeyLabel, 0); }); });

  commandFilter_ = new CommandFilter(this, [this](QObject* o, QEvent* e) {
    bool handled = false;
    RunGuarded([&] { handled = CommandEvent(o, e); });
    return handled;
  });
  // One filter for the whole program: the menu keys of any control of this window, and the
  // mouse on the labels and the picture button.
  qApp->installEventFilter(commandFilter_);
}

void TVELMORAN::BuildMainMenu() {
  using Cmd = std::function<void()>;
  // The twelve commands of the shortcut labels, in label order (label n = function-key tag n).
  const Cmd commands[12] = {
      [this] { SpeedButton4Click(); },  [this] { SpeedButton3Click(); }, [this] { SpeedButton5Click(); },
      [this] { INSATU(); },             [this] { SpeedButton23Click(); }, [this] { ClearSlipAsked(); },
      [this] { N19Click(); },           [this] { INS_SG1(); },
      [this] {
        Beep();
        DEL_SG1();
      },
      [this] { SG11Click(); },          [this] { SpeedButton1Click(); }, [this] { N24Click(); }};
  struct Def {
    const char* name;
    const char* caption;
    MenuKey key;
    int command;  // label number of the command it runs
  };
  const Def ctrlItems[13] = {
      {"N8", "部品", {Qt::Key_5, true}, 5},      {"SG11", "SG1ﾌｫｰｶｽ", {Qt::Key_0, true}, 10},
      {"Exit1", "終了", {Qt::Key_1, true}, 1},   {"File1", "ファイル", {Qt::Key_2, true}, 2},
      {"Post1", "登録", {Qt::Key_3, true}, 3},   {"N17", "印刷", {Qt::Key_4, true}, 4},
      {"N18", "白紙", {Qt::Key_6, true}, 6},     {"N19", "顧客", {Qt::Key_7, true}, 7},
      {"N20", "行挿入", {Qt::Key_8, true}, 8},   {"N21", "行削除", {Qt::Key_9, true}, 9},
      // Ctrl+- opens the settings, as the label "- 設定" tells the user.
      {"N22", "設定", {Qt::Key_Minus, true}, 11}, {"key1", "key", {Qt::Key_5, true}, 5},
      {"N24", "掛率", {Qt::Key_yen, true}, 12}};
  const char* fNames[12] = {"F11", "F21", "F31", "F41", "F51", "F61", "F71", "F81", "F91", "F101", "F111", "F121"};
  const char* fCaptions[12] = {"F1終了", "F2ファイル", "F3登録", "F4印刷", "F5部品", "F6白紙",
                               "F7顧客", "F8挿入", "F9削除", "F10ﾌｫｰｶｽ", "F11設定", "F12掛率"};

  MainMenu1 = new QMenu(this);
  MainMenu1->setObjectName("MainMenu1");
  MainMenuItems.clear();
  auto add = [this](const char* name, const char* caption, MenuKey key, int tag, Cmd run) {
    QAction* a = MainMenu1->addAction(Q(caption));
    a->setObjectName(name);
    a->setVisible(false);
    const int position = int(MainMenuItems.size());
    connect(a, &QAction::triggered, this, [this, position] { RunMenuItem(position); });
    MainMenuItems.push_back(MenuEntry{a, key, tag, std::move(run)});
  };
  for (const Def& d : ctrlItems) add(d.name, d.caption, d.key, 0, commands[d.command - 1]);
  for (int n = 1; n <= 12; ++n) add(fNames[n - 1], fCaptions[n - 1], MenuKey{}, n, commands[n - 1]);
}

bool TVELMORAN::CommandEvent(QObject* o, QEvent* e) {
  if (VELMORAN != this) return false;  // being taken apart
  if (e->type() == QEvent::MouseButtonRelease) {
    auto* m = static_cast<QMouseEvent*>(e);
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !w->rect().contains(m->position().toPoint())) return false;
    // The right button is no click on these buttons: it has a command of its own.
    const std::pair<QObject*, void (TVELMORAN::*)()> rightButtons[] = {
        {SpeedButton25, &TVELMORAN::SpeedButton25MouseUp},
        {SpeedButton16, &TVELMORAN::SpeedButton16MouseUp},
        {SpeedButton18, &TVELMORAN::SpeedButton18MouseUp}};
    for (const auto& [button, handler] : rightButtons) {
      if (o != button) continue;
      if (m->button() == Qt::RightButton) (this->*handler)();
      return false;
    }
    for (int n = 1; n <= 12; ++n) {
      if (o != StaticTexts[n - 1]) continue;
      if (m->button() == Qt::LeftButton) StaticTextClick(n);
      if (m->button() == Qt::RightButton) StaticTextMouseUp(n);
      return false;
    }
    return false;
  }
  if (e->type() != QEvent::KeyPress) return false;
  auto* w = qobject_cast<QWidget*>(o);
  if (!w || w->window() != this) return false;
  auto* k = static_cast<QKeyEvent*>(e);
  const Qt::KeyboardModifiers mods = k->modifiers();
  // Only the main keyboard's keys with Ctrl alone, or a function key alone, are menu keys.
  if (mods != Qt::NoModifier && mods != Qt::ControlModifier) return false;
  int key = k->key();
  if (key == Qt::Key_Backslash) key = Qt::Key_yen;  // the ¥ key of a Japanese keyboard
  const MenuKey pressed{key, mods == Qt::ControlModifier};
  if (!pressed.ctrl && (key < Qt::Key_F1 || key > Qt::Key_F12)) return false;
  return MainMenuKey(pressed);
}

// ---------------------------------------------------------------- menu, labels, function keys

bool TVELMORAN::MainMenuKey(const MenuKey& key) {
  if (key.key == 0 || !isVisible()) return false;
  for (size_t pos = 0; pos < MainMenuItems.size(); ++pos) {
    if (MainMenuItems[pos].shortcut == key) {
      RunMenuItem(int(pos));
      return true;
    }
  }
  return false;
}

void TVELMORAN::RunMenuItem(int position) {
  // The hidden items act only while the window is shown (not while the settings dialog has
  // taken its place).
  if (!isVisible() || position < 0 || position >= int(MainMenuItems.size())) return;
  RunGuarded(MainMenuItems[size_t(position)].run);
}

void TVELMORAN::MENU_ITEM(int label, int key) {
  Beep();
  const MenuKey fk = key >= 1 && key <= 12 ? MenuKey{Qt::Key_F1 + key - 1, false} : MenuKey{};
  for (MenuEntry& item : MainMenuItems) {
    // One key sits on one item at most; the label whose item lost it keeps its hint.
    if (item.shortcut == fk) item.shortcut = MenuKey{};
    if (item.tag == label && label >= 1 && label <= 12) {
      item.shortcut = fk;
      StaticTexts[label - 1]->setToolTip(fk.key ? QStringLiteral("F-%1").arg(key) : QString());
    }
  }
}

void TVELMORAN::StaticTextClick(int label) {
  if (label < 1 || label > 12) return;
  for (const MenuEntry& item : MainMenuItems)
    if (item.tag == label) {
      RunGuarded(item.run);
      return;
    }
}

void TVELMORAN::StaticTextMouseUp(int label) {
  if (label < 1 || label > 12) return;
  FunctionKeyLabel = uint8_t(label);
  PopupMenu13->popup(QCursor::pos());
}

void TVELMORAN::ClearSlipAsked() {
  if (!AskYesNo(sj("白紙に戻します。"))) return;
  SpeedButton11Click(false);
}

// ---------------------------------------------------------------- settings

void TVELMORAN::SpeedButton1Click() {
  BUHIN_KAKIDASI();
  const std::string logoBefore = ExistingLogoName();
  {
    WindowSettingsHost host(*this);
    TSetHanyou dialog(host);
    RunModal(dialog);
  }
  // The dialog shows the window again when it closes; a dialog ended any other way must not
  // leave the program without a window.
  if (isHidden()) show();
  Keisan();
  if (Parts) Parts->ResetAfterSettings();
  PartsPanelOpen = 0;
  CurrentMinorCategory = 0;
  CurrentMajorCategory = 0;
  const std::string logoAfter = INI_IN("PRINT.INI", "[ロゴ]=");
  if (logoAfter != logoBefore) {
    LogoBitmap = QImage();
    std::error_code ec;
    const auto path = PathFromSjis(logoAfter);
    if (!logoAfter.empty() && std::filesystem::is_regular_file(path, ec)) {
      if (QImage img = LoadImageFile(path); !img.isNull()) LogoBitmap = img;
    }
  }
}

// ---------------------------------------------------------------- manual, web page, about box

void TVELMORAN::SpeedButton26Click() {
  const auto manual = ProgramFile("QUELMO2007_man.htm");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(manual, ec)) {
    ShowInfo(sj("説明書ファイルは組み込まれていません。\r\n\r\n"));
    return;
  }
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(manual.string()));
  if (!Navigate(url.toString(QUrl::FullyEncoded).toStdString()))
    ShowWarning(sj("ブラウザを起動できませんでした。"));
}

void TVELMORAN::SpeedButton28Click() {
  if (!AskYesNo(sj("TARVEKO㈱Webサイトへ"))) return;
  if (!Navigate(kVendorWebPage)) ShowWarning(sj("ブラウザを起動できませんでした。"));
}

void TVELMORAN::SpeedButton25Click() {
  TCYOSAKU box(this);
  RunModal(box);
}

void TVELMORAN::SpeedButton25MouseUp() {
  // The label's own routine asks YUBIN.INI whether the label is wanted at all.
  if (const auto& label = receiptCommands().postalLabel)
    label(*this);
  else if (INI_IN("YUBIN.INI", "[郵便送り状印刷]=") == "1")
    NotReady("郵便送り状印刷");
}

namespace {

// Runs a receipt or envelope routine, or tells that it is not part of this build.
void RunReceiptHook(const std::function<void(TVELMORAN&)>& hook, TVELMORAN& w) {
  if (hook)
    hook(w);
  else
    ShowInfo(sj("この印刷はまだ組み込まれていません。"));
}

}  // namespace

void TVELMORAN::SpeedButton16MouseUp() { RunReceiptHook(receiptCommands().receiptPreview, *this); }
void TVELMORAN::SpeedButton18Click() { RunReceiptHook(receiptCommands().envelopeClick, *this); }
void TVELMORAN::SpeedButton18MouseUp() { RunReceiptHook(receiptCommands().envelopePreview, *this); }

void TVELMORAN::NotReady(std::string_view utf8Name) {
  ShowInfo(sj("「" + std::string(utf8Name) + "」は準備中です。"));
}

// ---------------------------------------------------------------- data windows

void TVELMORAN::OpenDataWindow(int which) {
  const auto w = static_cast<DataWindow>(which);
  const DataWindowFactory* factory = DataWindowFactoryOf(w);
  if (!factory) {
    NotReady(DataWindowCaption(w));
    return;
  }
  std::unique_ptr<QDialog> window((*factory)(nullptr));
  if (!window) return;
  window->move(0, 0);
  RunModal(*window);
}

void TVELMORAN::SpeedButton13Click() { OpenDataWindow(int(DataWindow::TSYUUKEI)); }
void TVELMORAN::SpeedButton14Click() { OpenDataWindow(int(DataWindow::TMOTO)); }
void TVELMORAN::SpeedButton111Click() { OpenDataWindow(int(DataWindow::TSEQ)); }
void TVELMORAN::SpeedButton19Click() { OpenDataWindow(int(DataWindow::TSYUUKEI2)); }
void TVELMORAN::SpeedButton29Click() { OpenDataWindow(int(DataWindow::TNYUKIN)); }

}  // namespace vm
