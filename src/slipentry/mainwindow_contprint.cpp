// TVELMORAN: the continuous-printing commands on the customer list and the database deletion
// of the settings dialog.
#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "platform/errorguard.h"
#include "platform/gridview.h"
#include "platform/sjis.h"
#include "slipentry/contprint.h"
#include "slipentry/mainwindow.h"
#include "store/deletion.h"

namespace vm {

namespace {

// The window as the run sees it. The print commands are run as their buttons run them, so the
// run goes through the same checks and notices as a single 印刷 or 領収証.
class ContPrintOfWindow : public ContPrintWindow {
 public:
  explicit ContPrintOfWindow(TVELMORAN& w) : w_(w) {}
  StringGrid& CustomerList() override { return w_.SG_K; }
  void RepaintCustomerList() override {
    w_.SG_KView->refresh();
    w_.SG_KView->viewport()->repaint();
  }
  std::string BangouText() const override { return w_.BangouText(); }
  void SetBangouText(const std::string& t) override { w_.SetBangouText(t); }
  CustomerHeaderTexts CustomerHeader() const override {
    return {toSjis(w_.NAME1->text()), toSjis(w_.NAME2->text()), toSjis(w_.YUBIN->text()),
            toSjis(w_.ADD1->text()), toSjis(w_.ADD2->text())};
  }
  void SetCustomerHeader(const std::string& n1, const std::string& n2, const std::string& y,
                         const std::string& a1, const std::string& a2) override {
    w_.NAME1->setText(fromSjis(n1));
    w_.NAME2->setText(fromSjis(n2));
    w_.YUBIN->setText(fromSjis(y));
    w_.ADD1->setText(fromSjis(a1));
    w_.ADD2->setText(fromSjis(a2));
  }
  void SpeedButton6Click() override { w_.SpeedButton6->click(); }
  void SpeedButton16Click() override { w_.SpeedButton16->click(); }
  uint8_t& ContinuousPrintRunning() override { return w_.ContinuousPrintRunning; }
  uint8_t& ContinuousPrintSkipSetup() override { return w_.ContinuousPrintSkipSetup; }

 private:
  TVELMORAN& w_;
};

}  // namespace

void TVELMORAN::WireContinuousPrint() {
  PopupMenu9 = new QMenu(this);
  PopupMenu9->setObjectName("PopupMenu9");
  struct Item {
    const char* name;
    const char* caption;
    void (TVELMORAN::*handler)();
  };
  const Item items[] = {
      {"N88", "全選択", &TVELMORAN::N88Click},
      {"N89", "全選択解除", &TVELMORAN::N89Click},
      {"N74", "連続伝票印刷 （伝票・領収証）", &TVELMORAN::N74Click},
      {"objectN74TMenuItem1", "連続伝票印刷 （伝票のみ）", &TVELMORAN::objectN74TMenuItem1Click},
      {"N90", "連続伝票印刷 （領収証のみ）", &TVELMORAN::N90Click},
  };
  for (const Item& it : items) {
    QAction* a = PopupMenu9->addAction(QString::fromUtf8(it.caption));
    a->setObjectName(it.name);
    const auto handler = it.handler;
    connect(a, &QAction::triggered, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
  }
  // The commands work on the marks of the customer list, so its context menu offers them
  // (after any items the list has of its own).
  auto* separator = new QAction(SG_KView);
  separator->setSeparator(true);
  SG_KView->addAction(separator);
  SG_KView->addActions(PopupMenu9->actions());
  if (SG_KView->contextMenuPolicy() == Qt::DefaultContextMenu)
    SG_KView->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TVELMORAN::N88Click() {
  ContPrintOfWindow w(*this);
  vm::N88Click(w);
}

void TVELMORAN::N89Click() {
  ContPrintOfWindow w(*this);
  vm::N89Click(w);
}

void TVELMORAN::N74Click() { RENZOKU_PRN(kModeBoth); }
void TVELMORAN::objectN74TMenuItem1Click() { RENZOKU_PRN(kModeSlip); }
void TVELMORAN::N90Click() { RENZOKU_PRN(kModeReceipt); }

void TVELMORAN::RENZOKU_PRN(std::string_view mode) {
  ContPrintOfWindow w(*this);
  vm::RENZOKU_PRN(w, mode);
}

void TVELMORAN::DeleteDatabaseWithBackup() {
  DeletionEnv env;
  env.processMessages = [] { QCoreApplication::processEvents(); };
  DeleteDatabase(Store, env);
}

}  // namespace vm
