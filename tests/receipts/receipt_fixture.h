// A private program folder, the virtual printer and scripted dialogs for the receipt, envelope
// and label printouts, with helpers that find drawing calls in recorded pages.
#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/print_folder.h"
#include "platform/canvas.h"
#include "platform/datetime.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "preview/printentry.h"
#include "preview/printpreview.h"
#include "preview/previewwindow.h"
#include "receipts/receiptrun.h"
#include "store/datastore.h"
#include "store/records.h"

namespace vm::test {

class ReceiptTest : public PrintFolderTest {
 protected:
  void SetUp() override {
    PrintFolderTest::SetUp();
    SetPreviewRunnerForTest([this] { ++previewsShown_; });
    PrintNotDone = 0;
  }
  void TearDown() override {
    SetPreviewRunnerForTest({});
    PrintFolderTest::TearDown();
  }
  bool Exists(const std::string& file) { return std::filesystem::exists(dir_ / file); }

  // A slip of 11,000 yen of which 10,000 taxable, tax added, rounded half up, dated 2024-09-05.
  SlipReceiptEnv SlipEnv() {
    SlipReceiptEnv env;
    env.source.NAME1 = sj("山田商店");
    env.source.KEISYOU = sj("様");
    env.source.SlipAmountTotal = Currency::fromYen(11000);
    env.source.SlipTaxableTotal = Currency::fromYen(10000);
    env.source.CurrentRoundingMode = 2;
    env.source.DTP1 = EncodeDate(2024, 9, 5);
    env.source.Bangou = "123";
    env.LastProviso = &proviso_;
    return env;
  }
  // Yes to the date question, this text to the proviso.
  void Answer(const std::string& utf8Proviso) {
    dialogs_.answers.push_back(MsgResult::Yes);
    dialogs_.inputs.push_back(sj(utf8Proviso));
  }

  // Replays a recorded page on an image of its device size scaled by `scale`.
  static QImage Render(const TMetafileEx& page, double scale) {
    const DisplayList& l = page.List();
    QImage img(static_cast<int>(l.width * scale), static_cast<int>(l.height * scale),
               QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    PlayDisplayList(p, l, QRectF(0, 0, img.width(), img.height()));
    return img;
  }

  std::string proviso_;
  int previewsShown_ = 0;
};

// Where a rendered page goes: under the prefix in VM_SLIP_PNG, else a folder removed at exit.
inline QString ShotPath(const char* name) {
  if (const char* out = std::getenv("VM_SLIP_PNG")) return QString::fromLocal8Bit(out) + name + ".png";
  static QTemporaryDir throwaway;
  return throwaway.filePath(QStringLiteral("%1.png").arg(name));
}

inline std::vector<const DrawOp*> TextOps(const DisplayList& l, const std::string& sjisText) {
  std::vector<const DrawOp*> out;
  for (const DrawOp& op : l.ops)
    if (op.kind == DrawKind::TextOut && op.text == sjisText) out.push_back(&op);
  return out;
}
inline std::vector<const DrawOp*> TextOpsU(const DisplayList& l, const std::string& utf8Text) {
  return TextOps(l, sj(utf8Text));
}
inline const DrawOp* FirstTextU(const DisplayList& l, const std::string& utf8Text) {
  auto v = TextOpsU(l, utf8Text);
  return v.empty() ? nullptr : v.front();
}
inline std::vector<const DrawOp*> OpsOf(const DisplayList& l, DrawKind k) {
  std::vector<const DrawOp*> out;
  for (const DrawOp& op : l.ops)
    if (op.kind == k) out.push_back(&op);
  return out;
}
inline std::vector<const DrawOp*> TextsAtY(const DisplayList& l, int y) {
  std::vector<const DrawOp*> out;
  for (const DrawOp& op : l.ops)
    if (op.kind == DrawKind::TextOut && op.y1 == y) out.push_back(&op);
  return out;
}
inline const DrawOp* FirstText(const DisplayList& l, const std::string& sjisText) {
  auto v = TextOps(l, sjisText);
  return v.empty() ? nullptr : v.front();
}
inline int WidthOf(const DrawOp& op) { return MeasureTextWidth(op.font, op.fontPixels, op.text); }

// The billing window's receipts: a statement of 10,000 + 500 tax for 佐藤工業 御中, numbered from
// set.db of the program folder.
class StatementReceiptTest : public ReceiptTest {
 protected:
  StatementReceiptEnv Env() {
    StatementReceiptEnv env;
    env.source.KIN_4 = "10000";
    env.source.KIN_5 = "500";
    env.source.KIN_6 = "10500";
    env.source.DTP6 = EncodeDate(2024, 10, 31);
    env.source.NAME1 = sj("佐藤工業");
    env.source.KEISYOU = sj("御中");
    env.LastProviso = &proviso_;
    env.store = &store_;
    return env;
  }
  int32_t Counter() {
    int32_t n = 0;
    EXPECT_TRUE(ReadInt32At(*store_.setDb(), kSetNextStatementNoOffset, n));
    return n;
  }
  DataStore store_;
  TPrintPreview pp_;
};

}  // namespace vm::test
