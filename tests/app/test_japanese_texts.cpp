// Qt's own texts in Japanese: the start-up routine loads Qt's translations and the Japanese
// locale whatever the system's.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <algorithm>
#include <fstream>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "app/entry.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/sjis.h"
#include "support/modal_dialogs.h"

namespace vm {
namespace {

QString WithoutMnemonic(QString caption) {
  // "はい(&Y)": the accelerator in brackets is Qt's, not part of the caption.
  caption.remove(QStringLiteral("(&Y)"));
  caption.remove(QLatin1Char('&'));
  return caption;
}

TEST(JapaneseQtTexts, StandardButtonsAndCalendarsSpeakJapanese) {
  QLocale::setDefault(QLocale::c());  // as on a machine whose system locale is English or C
  ASSERT_TRUE(UseJapaneseQtTexts()) << "qt6-translations-l10n is not installed";

  QMessageBox box;
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(WithoutMnemonic(box.button(QMessageBox::Yes)->text()), QStringLiteral("はい"));
  EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")));

  QCalendarWidget calendar;
  calendar.setCurrentPage(2026, 12);
  auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
  ASSERT_NE(month, nullptr);
  EXPECT_EQ(month->text(), QStringLiteral("12月"));
}

// Every text Qt looks up while a dialog is open, answering none of them (asked first, it leaves
// each to the translations).
class LookedUpTexts : public QTranslator {
 public:
  QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
    if (context && source) texts.insert({context, source, disambiguation ? disambiguation : "", n});
    return {};
  }
  bool isEmpty() const override { return false; }
  struct Text {
    std::string context, source, disambiguation;
    int n;
    bool operator<(const Text& o) const {
      return std::tie(context, source, disambiguation, n) < std::tie(o.context, o.source, o.disambiguation, o.n);
    }
  };
  mutable std::set<Text> texts;
};

bool HasJapanese(const QString& s) {
  return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x3000; });
}

// A text with no word of two letters, or a unit written alike in Japanese.
bool NeedsNoTranslation(const std::string& source) {
  static const std::set<std::string> alike = {"mm", "%1 x %2 in"};
  return alike.count(source) > 0 ||
         !QRegularExpression(QStringLiteral("[A-Za-z]{2}")).match(QString::fromStdString(source)).hasMatch();
}

// The detail view's row of the file or folder named so; invalid where there is none.
QModelIndex Row(const QTreeView* details, const QString& name) {
  const QAbstractItemModel* m = details->model();
  const QModelIndex root = details->rootIndex();
  for (int r = 0; r < m->rowCount(root); ++r)
    if (m->index(r, 0, root).data().toString() == name) return m->index(r, 0, root);
  return {};
}

// A program folder with a folder and a file in it, the printer's PDF folder and the texts looked
// up while the program's standard dialogs are open.
class StandardDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale::c());  // as on a machine whose system locale is English or C
    ASSERT_TRUE(UseJapaneseQtTexts()) << "qt6-translations-l10n is not installed";
    ASSERT_TRUE(dir_.isValid());
    SetProgramFolder(dir_.path().toStdString());
    QDir(dir_.path()).mkdir(QStringLiteral("PDF"));
    std::ofstream(dir_.path().toStdString() + "/seikyuu1.db") << "data";
  }
  void TearDown() override { SetProgramFolder({}); }
  // Opens the file dialog in its detail view over the program folder, read; the file chosen.
  std::optional<std::filesystem::path> OpenFiles(const std::function<void(QFileDialog*, QTreeView*)>& inspect) {
    std::optional<std::filesystem::path> chosen;
    FileDialogRequest req;
    req.title = sj("開く");
    req.filter = sj("すべて|*.*");
    req.initialDir = ProgramFolder();
    EXPECT_TRUE(test::WhenModal(
        [&](QWidget* w) {
          auto* dlg = qobject_cast<QFileDialog*>(w);
          ASSERT_NE(dlg, nullptr);
          dlg->setViewMode(QFileDialog::Detail);
          auto* details = dlg->findChild<QTreeView*>(QStringLiteral("treeView"));
          ASSERT_NE(details, nullptr);
          ASSERT_TRUE(test::WaitFor([&] { return details->model()->rowCount(details->rootIndex()) == 2; }));
          inspect(dlg, details);
        },
        [&] { chosen = dialogs().openFile(req); }));
    return chosen;
  }
  QTemporaryDir dir_;
};

TEST_F(StandardDialogs, EveryTextIsJapanese) {
  LookedUpTexts looked;
  QCoreApplication::installTranslator(&looked);
  const auto look = [](const std::function<void()>& open) { EXPECT_TRUE(test::WhenModal([](QWidget*) {}, open)); };
  look([] { ShowInfo(sj("保存しました。")); });
  look([] { AskYesNoCancel(sj("終了します。")); });
  look([] {
    std::string v;
    dialogs().input(sj("但し書き"), sj("但し書き入力してください。"), v);
  });
  OpenFiles([](QFileDialog*, QTreeView*) {});
  look([] {
    FileDialogRequest req;
    req.initialDir = ProgramFolder();
    dialogs().saveFile(req);
  });
  look([] { dialogs().chooseColor(0x00FFFF); });
  look([] { dialogs().chooseFont(FontChoice{sj("ＭＳ ゴシック"), 10}); });
  Printer printer;
  for (PrinterSetupFor purpose : {PrinterSetupFor::Printing, PrinterSetupFor::Preview}) {
    EXPECT_TRUE(test::WhenModal(
        [](QWidget* setup) {
          // The options, then the printer's properties.
          for (QPushButton* b : setup->findChildren<QPushButton*>())
            if (b->isVisible() && test::Caption(b->text()).startsWith(QStringLiteral("オプション"))) b->click();
          auto* properties = setup->findChild<QPushButton*>(QStringLiteral("properties"));
          ASSERT_NE(properties, nullptr);
          EXPECT_TRUE(test::WhenModal([](QWidget*) {}, [&] { properties->click(); }));
        },
        [&] { dialogs().printerSetup(printer, purpose); }));
  }
  QCoreApplication::removeTranslator(&looked);

  // Where Qt's Japanese translations answer, their word stands (paper names such as "JIS B4"
  // are kept as they are); every other text needs Japanese.
  QTranslator qtJapanese;
  ASSERT_TRUE(qtJapanese.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                              QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
  ASSERT_GT(looked.texts.size(), 100u);
  for (const LookedUpTexts::Text& t : looked.texts) {
    // Key names of shortcuts and the layout direction are looked up but never shown.
    if (t.context == "QShortcut" || t.context == "QGuiApplication") continue;
    if (NeedsNoTranslation(t.source)) continue;
    const char* disambiguation = t.disambiguation.empty() ? nullptr : t.disambiguation.c_str();
    if (!qtJapanese.translate(t.context.c_str(), t.source.c_str(), disambiguation, t.n).isEmpty()) continue;
    const QString shown = QCoreApplication::translate(t.context.c_str(), t.source.c_str(), disambiguation, t.n);
    EXPECT_TRUE(HasJapanese(shown)) << t.context << " \"" << t.source << "\"";
  }
}

// The file dialog's columns: the type of a folder, sizes and dates in Japanese, each column as
// wide as what it shows.
TEST_F(StandardDialogs, FileColumnsAreJapaneseAndWhole) {
  EXPECT_FALSE(OpenFiles([](QFileDialog*, QTreeView* details) {
    const auto cell = [&](const QString& name, int column) {
      return Row(details, name).siblingAtColumn(column).data().toString();
    };
    // The folder is read on another thread: its rows come when they come.
    EXPECT_TRUE(test::WaitFor([&] {
      return !cell(QStringLiteral("PDF"), 2).isEmpty() && !cell(QStringLiteral("seikyuu1.db"), 3).isEmpty();
    }));
    EXPECT_EQ(cell(QStringLiteral("PDF"), 2).toStdString(), "フォルダ");
    EXPECT_EQ(cell(QStringLiteral("seikyuu1.db"), 1).toStdString(), "4 バイト");
    const QString date = cell(QStringLiteral("seikyuu1.db"), 3);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}$")).match(date).hasMatch())
        << date.toStdString();
    const QAbstractItemView* view = details;
    const auto whole = [&] {
      for (int c = 1; c <= 3; ++c)
        if (details->columnWidth(c) < view->sizeHintForColumn(c)) return false;
      return details->viewport()->width() >= details->header()->length();
    };
    EXPECT_TRUE(test::WaitFor(whole));  // the columns follow the folder's read
    for (int c = 1; c <= 3; ++c) EXPECT_GE(details->columnWidth(c), view->sizeHintForColumn(c)) << c;
  }));  // closed: nothing chosen
  // The dialog still hands back the file picked in it: its row clicked, then Open. (selectFile()
  // leaves the name field alone once the shown dialog's field has the focus, which it takes when
  // the window system makes the dialog active, sooner or later.)
  const auto picked = OpenFiles([](QFileDialog* dlg, QTreeView* details) {
    const QModelIndex file = Row(details, QStringLiteral("seikyuu1.db"));
    ASSERT_TRUE(file.isValid());
    QTest::mouseClick(details->viewport(), Qt::LeftButton, {}, details->visualRect(file).center());
    auto* buttons = dlg->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isEnabled());
    open->click();
  });
  EXPECT_EQ(picked, ProgramFolder() / "seikyuu1.db");
}

}  // namespace
}  // namespace vm
