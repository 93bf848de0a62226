// The preview window against fake senders: paging and zoom limits, keys and mouse, printing
// through the sender, and the export flow with its questions and refusals.
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "platform/datetime.h"
#include "platform/sjis.h"
#include "preview/previewwindow.h"
#include "handover_fakes.h"

namespace vm {
namespace {

using testing_handover::FakeSender;
using testing_handover::ProgramFolderTest;
using Render = FakeSender::Render;

// Registers the three-page FakeSender as ROOT and writes the ROOT key before each test, so a new
// window resolves to root unless a test writes another key.
class PrevWindowTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    RegisterPreviewSender(PreviewSenderCode::ROOT, &root);
    WritePreviewSender(PreviewSenderCode::ROOT);
  }
  // Indicator reads the page box; Panel2 converts status panel 2 back to SJIS so it compares with
  // sj() strings.
  std::string Indicator(TPREV& w) { return w.PDIS->text().toStdString(); }
  std::string Panel2(TPREV& w) { return toSjis(w.StatusPanels[2]->text()); }

  FakeSender root{3};
};

// Construction alone resets the sender to page 1 and zoom 0.75 and creates the MetaFile folder;
// status panel 1 holds the date with its weekday and the other panels are empty.
TEST_F(PrevWindowTest, CreationStartsTheSenderAtPageOneAndZoomThreeQuarters) {
  root.PreviewPage = 3;
  root.PreviewZoom = 1.5;
  // Removed first, so the directory check below shows that the window created it.
  std::filesystem::remove_all(MetaFileFolder());
  TPREV w;
  EXPECT_EQ(root.PreviewPage, 1);
  EXPECT_EQ(root.PreviewZoom, 0.75);
  EXPECT_TRUE(std::filesystem::is_directory(MetaFileFolder()));
  EXPECT_EQ(w.windowTitle().toStdString(), "印刷プレビュー");
  EXPECT_EQ(w.objectName(), "PREV");
  // 2007/03/15 (木曜日)
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\(.曜日\\)$"))
                  .match(w.StatusPanels[1]->text())
                  .hasMatch())
      << w.StatusPanels[1]->text().toStdString();
  // The date stands in the 150-pixel panel, whole.
  EXPECT_LE(w.StatusPanels[1]->fontMetrics().horizontalAdvance(w.StatusPanels[1]->text()),
            w.StatusPanels[1]->width());
  for (int i : {0, 2, 3, 4, 5, 6, 7}) EXPECT_TRUE(w.StatusPanels[i]->text().isEmpty()) << i;
}

TEST_F(PrevWindowTest, ButtonsCarryTheirNamesCaptionsAndHints) {
  TPREV w;
  const struct {
    const char* name;
    const char* caption;
    const char* hint;
  } cases[] = {
      {"SpeedButton4", "閉じる", "プレビューを終了します。"},
      {"SpeedButton6", "印刷", "表示している見積書を印刷します。"},
      {"SpeedButton7", "先頭", "先頭ページを表示します。"},
      {"SpeedButton8", "前頁", "前のページを表示します。（マウス左クリック）"},
      {"SpeedButton9", "次頁", "次のページを表示します。（マウス右クリック）"},
      {"SpeedButton10", "最後", "最終ページを表示します。"},
      {"SpeedButton3", "WMF", ""},
      {"SpeedButton5", "JPEG", ""},
      {"SpeedButton11", "添付", ""},
      {"SpeedButton1", "拡大", ""},
      {"SpeedButton2", "縮小", ""},
      {"SpeedButton25", "WebSite", "TARVEKO㈱ホームページへ"},
  };
  for (const auto& c : cases) {
    auto* b = w.findChild<QToolButton*>(c.name);
    ASSERT_NE(b, nullptr) << c.name;
    EXPECT_EQ(b->text().toStdString(), c.caption) << c.name;
    EXPECT_EQ(b->toolTip().toStdString(), c.hint) << c.name;
  }
  EXPECT_NE(w.findChild<QLineEdit*>("PDIS"), nullptr);
  EXPECT_NE(w.findChild<QLabel*>("Image2"), nullptr);
  EXPECT_NE(w.findChild<QScrollArea*>("ScrollBox1"), nullptr);
  EXPECT_NE(w.findChild<QStatusBar*>("StatusBar1"), nullptr);
}

// Activation draws once, at page 1 and zoom 0.75; the image takes the fake's 200 by 300 sheet
// size, and the indicator reads page over count.
TEST_F(PrevWindowTest, ActivationShowsTheSendersPageAndTheIndicator) {
  TPREV w;
  w.FormActivate();
  ASSERT_EQ(root.renders.size(), 1u);
  EXPECT_EQ(root.renders[0], (Render{1, 0.75}));
  EXPECT_FALSE(w.Image2->pixmap().isNull());
  EXPECT_EQ(w.Image2->size(), QSize(200, 300));
  EXPECT_EQ(Indicator(w), "1 / 3");
  EXPECT_EQ(Panel2(w), sj("ページ = 1 / 3"));
}

// Page commands by button, key and mouse: where they apply and what they render.
TEST_F(PrevWindowTest, PagingStopsAtTheEndsAndRendersOnlyOnAMove) {
  // Via names the input used: the four buttons, PageUp and PageDown, clicks on the image, and a
  // left click on the window outside the image.
  enum Via { First, Prev, Next, Last, KeyPgUp, KeyPgDn, MouseLeft, MouseRight, MouseLeftWindow };
  const struct Case {
    const char* name;
    int count, start;
    Via via;
    int expected;  // page afterwards; 0: no move (and no render)
  } cases[] = {
      {"first from 3", 3, 3, First, 1},        {"first on 1", 3, 1, First, 0},
      {"previous from 2", 3, 2, Prev, 1},      {"previous on 1", 3, 1, Prev, 0},
      {"next from 1", 3, 1, Next, 2},          {"next on last", 3, 3, Next, 0},
      {"last from 1", 3, 1, Last, 3},          {"last on last", 3, 3, Last, 0},
      {"page up", 3, 2, KeyPgUp, 1},           {"page down", 3, 2, KeyPgDn, 3},
      {"page down on last", 3, 3, KeyPgDn, 0}, {"page up on 1", 3, 1, KeyPgUp, 0},
      {"left click", 3, 3, MouseLeft, 2},      {"right click", 3, 2, MouseRight, 3},
      {"left click on window", 3, 2, MouseLeftWindow, 1},
      {"one page: first", 1, 1, First, 0},     {"one page: next", 1, 1, Next, 0},
      {"one page: last", 1, 1, Last, 0},       {"no pages: next", 0, 1, Next, 0},
      {"no pages: last", 0, 1, Last, 0},       {"no pages: previous", 0, 1, Prev, 0},
      {"one page: previous", 1, 1, Prev, 0},   {"no pages: first", 0, 1, First, 0},
  };
  for (const Case& c : cases) {
    root.setPages(c.count);
    // A fresh window per case, since construction resets the page; the start page is set after it
    // and the activation render is cleared, so only the command's own render is counted.
    TPREV w;
    root.PreviewPage = c.start;
    w.FormActivate();
    root.renders.clear();
    switch (c.via) {
      case First: w.SpeedButton7->click(); break;
      case Prev: w.SpeedButton8->click(); break;
      case Next: w.SpeedButton9->click(); break;
      case Last: w.SpeedButton10->click(); break;
      case KeyPgUp: QTest::keyClick(w.ScrollBox1->viewport(), Qt::Key_PageUp); break;
      // PageDown is sent to the print button, so the key pages from a child other than the scroll
      // box.
      case KeyPgDn: QTest::keyClick(w.SpeedButton6, Qt::Key_PageDown); break;
      case MouseLeft: QTest::mouseClick(w.Image2, Qt::LeftButton); break;
      case MouseRight: QTest::mouseClick(w.Image2, Qt::RightButton); break;
      // Clicking the window itself, not the image, also pages back, here from 2 to 1.
      case MouseLeftWindow: QTest::mouseClick(&w, Qt::LeftButton); break;
    }
    if (c.expected == 0) {
      EXPECT_EQ(root.PreviewPage, c.start) << c.name;
      EXPECT_TRUE(root.renders.empty()) << c.name;
    } else {
      EXPECT_EQ(root.PreviewPage, c.expected) << c.name;
      EXPECT_EQ(root.renders, (std::vector<Render>{{c.expected, 0.75}})) << c.name;
      const std::string ind = std::to_string(c.expected) + " / " + std::to_string(c.count);
      EXPECT_EQ(Indicator(w), ind) << c.name;
      EXPECT_EQ(Panel2(w), sj("ページ = ") + ind) << c.name;
    }
  }
}

// With zero pages the image stays empty and the indicator shows page 1 of 0.
TEST_F(PrevWindowTest, ASenderWithoutPagesShowsNothingAndPageOneOfZero) {
  root.setPages(0);
  TPREV w;
  w.FormActivate();
  EXPECT_TRUE(w.Image2->pixmap().isNull());
  EXPECT_EQ(Indicator(w), "1 / 0");
}

// Eight clicks in from 0.75 make five moves up to 2.0 and three that change nothing; nine clicks
// out make seven moves down to 0.25; each move renders once and each refused click not at all.
TEST_F(PrevWindowTest, ZoomRunsInQuarterStepsBetweenAQuarterAndTwo) {
  TPREV w;
  root.PreviewPage = 2;
  w.FormActivate();
  root.renders.clear();
  std::vector<double> seen;
  for (int i = 0; i < 8; ++i) {
    w.SpeedButton1->click();
    seen.push_back(root.PreviewZoom);
  }
  EXPECT_EQ(seen, (std::vector<double>{1.0, 1.25, 1.5, 1.75, 2.0, 2.0, 2.0, 2.0}));
  EXPECT_EQ(root.renders.size(), 5u);  // no redraw once the limit is reached
  seen.clear();
  for (int i = 0; i < 9; ++i) {
    w.SpeedButton2->click();
    seen.push_back(root.PreviewZoom);
  }
  EXPECT_EQ(seen, (std::vector<double>{1.75, 1.5, 1.25, 1.0, 0.75, 0.5, 0.25, 0.25, 0.25}));
  EXPECT_EQ(root.renders.size(), 5u + 7u);
  EXPECT_EQ(root.renders.back(), (Render{2, 0.25}));
  EXPECT_EQ(root.PreviewPage, 2);  // the page stays
}

// Arrow keys and the wheel scroll by 55 pixels within the scroll bar's range.
TEST_F(PrevWindowTest, ArrowKeysAndWheelScrollBy55) {
  // A 3000-pixel-tall sheet in a shown 600 by 500 window gives the vertical bar room to scroll.
  FakeSender tall(2, 300, 3000);
  RegisterPreviewSender(PreviewSenderCode::ROOT, &tall);
  TPREV w;
  w.resize(600, 500);
  w.show();
  w.FormActivate();
  QScrollBar* bar = w.ScrollBox1->verticalScrollBar();
  // More than 200 of range leaves room for the 110-pixel start and the 55-pixel steps below.
  ASSERT_GT(bar->maximum(), 200);

  // A positive delta turns the wheel away from the user and scrolls up; the event goes to the
  // viewport with a global position mapped from the same local point.
  auto wheel = [&](int delta) {
    QWheelEvent e(QPointF(10, 10), w.ScrollBox1->viewport()->mapToGlobal(QPointF(10, 10)),
                  QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w.ScrollBox1->viewport(), &e);
  };
  const struct {
    const char* name;
    int start;
    std::function<void()> act;
    int expected;
  } cases[] = {
      {"down", 0, [&] { QTest::keyClick(w.ScrollBox1->viewport(), Qt::Key_Down); }, 55},
      {"up", 110, [&] { QTest::keyClick(w.ScrollBox1->viewport(), Qt::Key_Up); }, 55},
      {"up at top", 0, [&] { QTest::keyClick(w.ScrollBox1->viewport(), Qt::Key_Up); }, 0},
      {"down at bottom", -1, [&] { QTest::keyClick(w.ScrollBox1->viewport(), Qt::Key_Down); }, -1},
      {"wheel away", 110, [&] { wheel(120); }, 55},
      {"wheel away at top", 0, [&] { wheel(120); }, 0},
      {"wheel towards", 0, [&] { wheel(-120); }, 55},
      {"wheel zero", 0, [&] { wheel(0); }, 55},
  };
  for (const auto& c : cases) {
    // A start of -1 means the bar's maximum, read when the case runs, and likewise for the
    // expected value; the cases share one window.
    bar->setValue(c.start < 0 ? bar->maximum() : c.start);
    c.act();
    EXPECT_EQ(bar->value(), c.expected < 0 ? bar->maximum() : c.expected) << c.name;
  }
  EXPECT_EQ(tall.PreviewPage, 1);  // scrolling never pages
  w.close();
}

TEST_F(PrevWindowTest, PagingScrollsBackToTheTop) {
  FakeSender tall(2, 300, 3000);
  RegisterPreviewSender(PreviewSenderCode::ROOT, &tall);
  TPREV w;
  w.resize(600, 500);
  w.show();
  w.FormActivate();
  w.ScrollBox1->verticalScrollBar()->setValue(300);
  w.SpeedButton9->click();
  EXPECT_EQ(tall.PreviewPage, 2);
  EXPECT_EQ(w.ScrollBox1->verticalScrollBar()->value(), 0);
  w.close();
}

// The 200 by 300 sheet is smaller than the viewport of an 800 by 700 window, so it is placed at
// half the spare space on each axis.
TEST_F(PrevWindowTest, ANarrowPageIsCentredInTheBox) {
  TPREV w;
  w.resize(800, 700);
  w.show();
  w.FormActivate();
  const QSize box = w.ScrollBox1->viewport()->size();
  EXPECT_EQ(w.Image2->pos(), QPoint((box.width() - 200) / 2, (box.height() - 300) / 2));
  w.close();
}

// Each click reads the key file at that moment, so the same window prints through SEQ or falls
// back to root as the key changes, and exactly one sender prints per click.
TEST_F(PrevWindowTest, PrintRunsThePrinterBuildOfTheResolvedSender) {
  FakeSender seq(2), moto(1);
  RegisterPreviewSender(PreviewSenderCode::SEQ, &seq);
  TPREV w;
  const struct {
    const char* key;
    FakeSender* expected;
  } cases[] = {
      {"[]=SEQ\r\n", &seq},
      {"[]=MOTO\r\n", &root},  // the ledger window is not open
      {"[]=ROOT\r\n", &root},
      {"[]=?\r\n", &root},
  };
  for (const auto& c : cases) {
    for (FakeSender* s : {&root, &seq, &moto}) s->prints = 0;
    WriteRaw("PREV_SENDER.INI", c.key);
    w.SpeedButton6->click();
    EXPECT_EQ(c.expected->prints, 1) << c.key;
    EXPECT_EQ(root.prints + seq.prints + moto.prints, 1) << c.key;
  }
}

// The key names SEQ: the window resets and drives seq, while root keeps its page 2 and gets no
// render.
TEST_F(PrevWindowTest, TheWindowServesTheSenderTheFileNames) {
  FakeSender seq(5);
  RegisterPreviewSender(PreviewSenderCode::SEQ, &seq);
  WritePreviewSender(PreviewSenderCode::SEQ);
  root.PreviewPage = 2;
  TPREV w;
  EXPECT_EQ(root.PreviewPage, 2);  // only the sender starts over
  w.FormActivate();
  w.SpeedButton10->click();
  EXPECT_EQ(seq.PreviewPage, 5);
  EXPECT_EQ(Indicator(w), "5 / 5");
  EXPECT_TRUE(root.renders.empty());
}

// The runner replaces the modal window with one that is built and activated; the hand-over must
// show MOTO from page 1 of 4 and leave the key on ROOT.
TEST_F(PrevWindowTest, ASendersHandOverShowsItsPagesThenReturnsToTheMainWindow) {
  FakeSender moto(4);
  moto.PreviewPage = 3;
  RegisterPreviewSender(PreviewSenderCode::MOTO, &moto);
  std::string shown;
  SetPreviewRunnerForTest([&] {
    TPREV w;  // what the modal window does up to its first paint
    w.FormActivate();
    shown = w.PDIS->text().toStdString();
  });
  HandOverToPreview(PreviewSenderCode::MOTO, ShowPreviewWindow);
  // Cleared right after, so no later test inherits this runner.
  SetPreviewRunnerForTest({});
  EXPECT_EQ(shown, "1 / 4");
  EXPECT_EQ(moto.renders, (std::vector<Render>{{1, 0.75}}));
  EXPECT_TRUE(root.renders.empty());
  EXPECT_EQ(ReadRaw("PREV_SENDER.INI"), "[]=ROOT\r\n");
}

// The close button hides the window and leaves the dialog result as Accepted.
TEST_F(PrevWindowTest, CloseButtonEndsTheWindow) {
  TPREV w;
  w.show();
  ASSERT_TRUE(w.isVisible());
  w.SpeedButton4->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), QDialog::Accepted);
}

// --- export ---------------------------------------------------------------------------------

// The title is appended as it stands: read as a date pattern, letters such as "h", "n" or "am/pm"
// would turn into digits, colons or a slash, and the program's own proposal would be refused.
TEST(ExportName, TheProposalIsTheDateWithTheTitleAppendedAsPlainText) {
  // The time has nonzero hours, minutes and seconds, so a title read as a time pattern would turn
  // into digits.
  const DateTime now = EncodeDateTime(2007, 3, 15, 9, 5, 7);
  const struct {
    const char* title;
    const char* expected;
  } cases[] = {
      {"", "2007年03月15日"},
      {"見積", "2007年03月15日見積"},
      {"dd", "2007年03月15日dd"},
      {"請求 yyyy", "2007年03月15日請求 yyyy"},
      {"hh nn", "2007年03月15日hh nn"},    // as a pattern: "09 05"
      {"am/pm", "2007年03月15日am/pm"},    // as a pattern: "am" and a slash
      {"\"c\"", "2007年03月15日\"c\""},  // quotes stay quotes
      {"表", "2007年03月15日表"},          // a trail byte 0x5C is no letter
  };
  // Each title goes through sj() and the result back through utf8(), so the expected strings are
  // written in UTF-8.
  for (const auto& c : cases)
    EXPECT_EQ(utf8(ExportNameProposal(sj(c.title), now)), c.expected) << c.title;
}

// Each proposal goes through FNAME_CHECK, which must refuse only hh:nn, for its colon; the date
// part adds no refused character.
TEST(ExportName, AProposalFromALetteredTitlePassesTheNameCheck) {
  const DateTime now = EncodeDateTime(2007, 3, 15, 9, 5, 7);
  for (const char* title : {"Quotation", "hh:nn", "tt", "mm"}) {
    ScriptedDialogs d;
    const std::string name = ExportNameProposal(sj(title), now);
    const bool refusedTitle = std::string(title).find(':') != std::string::npos;
    EXPECT_EQ(FNAME_CHECK(name), refusedTitle) << title;  // only a title with a refused character
  }
}

// The notice lists the eleven characters separated by spaces; double-byte characters whose second
// byte equals one of them pass, while a single-byte one after a double-byte character is refused.
TEST(FnameCheck, RefusesTheElevenCharactersButNotDoubleByteLookalikes) {
  const std::string notice =
      "登録ファイル名に使用できない文字が含まれています。\r\n\r\n\\ / : . ; * ? \" < > |";
  const struct {
    std::string name;  // CP932 bytes
    bool refused;
  } cases[] = {
      {"abc", false},
      {sj("見積書"), false},
      {"\x95\x5C", false},  // 表: trail byte 0x5C
      {"\x83\x5C", false},  // ソ
      {"\x83\x7C", false},  // ポ: trail byte 0x7C
      {sj("＼／．"), false},  // full-width forms are characters of their own
      {"a\\b", true},
      {"a/b", true},
      {"a:b", true},
      {"a.b", true},
      {"a;b", true},
      {"a*b", true},
      {"a?b", true},
      {"a\"b", true},
      {"a<b", true},
      {"a>b", true},
      {"a|b", true},
      {sj("見積.wmf"), true},
      {sj("表") + "\\", true},
  };
  for (const auto& c : cases) {
    // A fresh ScriptedDialogs per case, so boxes holds only that case's messages.
    ScriptedDialogs d;
    EXPECT_EQ(FNAME_CHECK(c.name), c.refused) << utf8(c.name);
    if (c.refused) {
      // A refused name shows exactly one information box with the notice.
      ASSERT_EQ(d.boxes.size(), 1u) << utf8(c.name);
      EXPECT_EQ(d.boxes[0].text, sj(notice));  // 0x5C shows as the yen sign on screen
      EXPECT_EQ(d.boxes[0].icon, MsgIcon::Information);
    } else {
      EXPECT_TRUE(d.boxes.empty()) << utf8(c.name);
    }
  }
}

class ExportTest : public PrevWindowTest {};

// Each case sets the envelope mode, the scripted answers and inputs, then clicks WMF or JPEG; it
// compares the boxes' texts in order and the name the sender received, and the other exporter must
// receive nothing.
TEST_F(ExportTest, QuestionsRefusalsAndTheWriterCalled) {
  const std::string ask = "ファイル名を入力して下さい。\r\nすでにあるファイル名と重複しないようにして下さい。";
  const struct Case {
    const char* name;
    bool jpeg;
    bool envelope;
    std::vector<MsgResult> answers;
    std::vector<std::optional<std::string>> inputs;
    std::vector<std::string> texts;  // message and input boxes in order
    const char* written;             // name handed to the writer; nullptr: none
  } cases[] = {
      {"envelope pages are not exported", false, true, {}, {}, {}, nullptr},
      {"no", false, false, {MsgResult::No}, {}, {"メール添付用のメタファイルを出力します。"}, nullptr},
      {"cancelled name", false, false, {MsgResult::Yes}, {std::nullopt},
       {"メール添付用のメタファイルを出力します。", ask}, nullptr},
      {"empty name", false, false, {MsgResult::Yes}, {""},
       {"メール添付用のメタファイルを出力します。", ask,
        "ファイル名の指定がありません。\r\n\r\n中止しました。"},
       nullptr},
      {"full stop", true, false, {MsgResult::Yes}, {sj("見積.jpg")},
       {"メール添付用のＪＰＧファイルを出力します。", ask,
        // 0x5C reads back as the yen sign
        "登録ファイル名に使用できない文字が含まれています。\r\n\r\n¥ / : . ; * ? \" < > |"},
       nullptr},
      {"wmf", false, false, {MsgResult::Yes}, {sj("見積")},
       {"メール添付用のメタファイルを出力します。", ask, "終了しました。"}, "見積"},
      {"jpeg", true, false, {MsgResult::Yes}, {sj("表")},
       {"メール添付用のＪＰＧファイルを出力します。", ask, "終了しました。"}, "表"},
  };
  for (const Case& c : cases) {
    root.envelopeMode = c.envelope;
    root.wmfNames.clear();
    root.jpegNames.clear();
    TPREV w;
    w.FormActivate();
    ScriptedDialogs d;
    // Answers and inputs are consumed in order by the boxes the click opens; a nullopt input
    // stands for a cancelled input box.
    d.answers.assign(c.answers.begin(), c.answers.end());
    d.inputs.assign(c.inputs.begin(), c.inputs.end());
    (c.jpeg ? w.SpeedButton5 : w.SpeedButton3)->click();
    std::vector<std::string> texts;
    for (const RecordedBox& b : d.boxes) texts.push_back(utf8(b.text));
    EXPECT_EQ(texts, c.texts) << c.name;
    for (const RecordedBox& b : d.boxes)
      if (b.kind == "input") {
        EXPECT_EQ(utf8(b.caption), "保存ファイル名指定") << c.name;
      }
    const std::vector<std::string>& written = c.jpeg ? root.jpegNames : root.wmfNames;
    if (c.written) {
      ASSERT_EQ(written.size(), 1u) << c.name;
      EXPECT_EQ(utf8(written[0]), c.written) << c.name;
    } else {
      EXPECT_TRUE(written.empty()) << c.name;
    }
    EXPECT_TRUE((c.jpeg ? root.wmfNames : root.jpegNames).empty()) << c.name;
  }
}

// Records the text an input box starts with.
class ProposalDialogs : public ScriptedDialogs {
 public:
  // The value the window puts in the box before it is shown, kept before the scripted input
  // replaces it.
  std::string proposed;
  bool input(const std::string& caption, const std::string& prompt, std::string& value) override {
    proposed = value;
    return ScriptedDialogs::input(caption, prompt, value);
  }
};

// Proposals are taken just before and after the click, so the test holds even if the date changes
// while it runs.
TEST_F(ExportTest, TheInputBoxProposesDateAndTitle) {
  root.title = sj("御見積dd");
  TPREV w;
  ProposalDialogs d;
  d.inputs.push_back(std::nullopt);
  const std::string before = ExportNameProposal(root.title, Now());
  w.SpeedButton3->click();
  const std::string after = ExportNameProposal(root.title, Now());
  ASSERT_EQ(d.boxes.size(), 2u);
  EXPECT_TRUE(d.proposed == before || d.proposed == after) << utf8(d.proposed);
  EXPECT_TRUE(utf8(d.proposed).ends_with("日御見積dd")) << utf8(d.proposed);
}

// After a successful export the sender is back on page 1 and the page is drawn again, the last
// render showing the expected page and zoom.
TEST_F(ExportTest, AfterTheExportThePagesAreShownAgain) {
  const struct Case {
    const char* name;
    int pages, page;
    double zoom;
    int pageAfter;
    double zoomAfter;
  } cases[] = {
      {"one page", 1, 1, 0.75, 1, 0.75},
      // Zooming in cannot apply at 2.0, so the page comes back a step smaller.
      {"one page at the largest zoom", 1, 1, 2.0, 1, 1.75},
      {"several pages go to the first", 3, 2, 1.0, 1, 1.0},
      {"on the last page", 3, 3, 0.75, 1, 0.75},
  };
  for (const Case& c : cases) {
    root.setPages(c.pages);
    TPREV w;
    root.PreviewPage = c.page;
    root.PreviewZoom = c.zoom;
    w.FormActivate();
    root.renders.clear();
    ScriptedDialogs d;
    // Yes and the name x carry the export through to the fake, which writes nothing to disk.
    d.answers.push_back(MsgResult::Yes);
    d.inputs.push_back(std::string("x"));
    w.SpeedButton3->click();
    // Page 1 in every case; the zoom is kept except at 2.0.
    EXPECT_EQ(root.PreviewPage, c.pageAfter) << c.name;
    EXPECT_EQ(root.PreviewZoom, c.zoomAfter) << c.name;
    ASSERT_FALSE(root.renders.empty()) << c.name;
    EXPECT_EQ(root.renders.back(), (Render{c.pageAfter, c.zoomAfter})) << c.name;
    EXPECT_FALSE(w.Image2->pixmap().isNull()) << c.name;
  }
}

// With the fake throwing, the last box must carry the error and no box the completion text; the
// dialog result stays 0 and the page is redrawn.
TEST_F(ExportTest, AFailedWriteShowsTheErrorAndNeverTheCompletion) {
  root.failExport = true;
  // Pointers to the WMF and JPEG button members let one loop body run both exports.
  for (QToolButton* TPREV::*button : {&TPREV::SpeedButton3, &TPREV::SpeedButton5}) {
    TPREV w;
    w.FormActivate();
    ScriptedDialogs d;
    d.answers.push_back(MsgResult::Yes);
    d.inputs.push_back(std::string("x"));
    (w.*button)->click();
    const std::vector<std::string> texts = d.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find("を作成できません"), std::string::npos) << texts.back();
    for (const std::string& t : texts) EXPECT_NE(t, "終了しました。");
    EXPECT_EQ(w.result(), 0);
    EXPECT_FALSE(w.Image2->pixmap().isNull());  // the page is shown again under the box
  }
}

// The attach button opens one file-open dialog; the web button first asks a yes-no question, and
// answering No leaves just that one box.
TEST_F(PrevWindowTest, AttachOpensTheFileDialogAndWebAsksFirst) {
  TPREV w;
  {
    ScriptedDialogs d;
    w.SpeedButton11->click();
    ASSERT_EQ(d.boxes.size(), 1u);
    EXPECT_EQ(d.boxes[0].kind, "open");
  }
  {
    ScriptedDialogs d;
    d.answers.push_back(MsgResult::No);
    w.SpeedButton25->click();
    EXPECT_EQ(d.texts(), (std::vector<std::string>{"TARVEKO株式会社のホームページを開きますか？"}));
    EXPECT_EQ(d.boxes[0].buttons, MsgButtons::YesNo);
  }
}

}  // namespace
}  // namespace vm

namespace vm {
namespace {

// A sender that uses the standard renderers on pages it really recorded.
class RecordedSender : public PreviewSender {
 public:
  // Records each page with one TextOut, starting a new page between pages only; page count,
  // display and export are left to PreviewSender's own implementations.
  explicit RecordedSender(int pages) {
    pp_.BeginDoc();
    for (int i = 0; i < pages; ++i) {
      if (i) pp_.NewPage();
      pp_.GetCanvas().TextOut(100, 100, "page " + std::to_string(i + 1));
    }
    pp_.EndDoc();
  }
  TPrintPreview& PP1() override { return pp_; }
  void Print() override {}

 private:
  TPrintPreview pp_;
};

// Gives the shared printer the virtual A4 geometry for the test and clears it before the base
// teardown runs.
class RecordedPagesTest : public testing_handover::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    Printer::instance().setVirtualGeometry(Printer::VirtualA4());
  }
  void TearDown() override {
    Printer::instance().setVirtualGeometry(std::nullopt);
    ProgramFolderTest::TearDown();
  }
};

TEST_F(RecordedPagesTest, RecordedPagesAreShownAndExportedThroughTheStandardRenderers) {
  RecordedSender root(2);
  RegisterPreviewSender(PreviewSenderCode::ROOT, &root);
  TPREV w;
  w.FormActivate();
  EXPECT_FALSE(w.Image2->pixmap().isNull());
  EXPECT_EQ(w.PDIS->text().toStdString(), "1 / 2");
  const QSize atStart = w.Image2->size();
  w.SpeedButton1->click();  // 0.75 → 1.0: the sheet grows by a third
  EXPECT_NEAR(w.Image2->width(), atStart.width() * 4 / 3, 2);

  ScriptedDialogs d;
  d.answers.push_back(MsgResult::Yes);
  d.inputs.push_back(sj("見積"));
  // The export writes one WMF per recorded page, so with two pages no -3 file exists, and then
  // shows page 1 again.
  w.SpeedButton3->click();
  const auto folder = MetaFileFolder();
  EXPECT_TRUE(std::filesystem::exists(folder / PathFromSjis(sj("見積-1.WMF"))));
  EXPECT_TRUE(std::filesystem::exists(folder / PathFromSjis(sj("見積-2.WMF"))));
  EXPECT_FALSE(std::filesystem::exists(folder / PathFromSjis(sj("見積-3.WMF"))));
  EXPECT_EQ(d.texts().back(), "終了しました。");
  EXPECT_EQ(root.PreviewPage, 1);
  EXPECT_FALSE(w.Image2->pixmap().isNull());
}

}  // namespace
}  // namespace vm
