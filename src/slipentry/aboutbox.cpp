/*
 * Builds the modal about dialog: a fixed-size window whose framed label shows a picture painted in
 * code, with a close button, placed over the centre of its owner. ShowAboutBox makes it on the
 * stack, so exec blocks until the dialog is closed and the dialog is destroyed on return.
 */
#include "slipentry/aboutbox.h"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include "platform/errorguard.h"

namespace vm {

namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// The picture: the product name on a quiet background, drawn so that no picture file is needed.
QPixmap AboutPicture() {
  // Four pixels smaller each way than the 280×170 label, leaving room for the label's 2-pixel
  // frame on every side.
  QPixmap pm(276, 166);
  pm.fill(QColor(0xF4, 0xF6, 0xFA));
  QPainter p(&pm);
  p.setPen(QColor(0x00, 0x33, 0x66));
  QFont title(QStringLiteral("IPAPGothic"));
  title.setPixelSize(20);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRect(0, 30, pm.width(), 40), Qt::AlignCenter, Q("VELMORAN販売管理2007"));
  QFont small(QStringLiteral("IPAPGothic"));
  small.setPixelSize(12);
  p.setFont(small);
  p.drawText(QRect(0, 86, pm.width(), 20), Qt::AlignCenter, QStringLiteral("Rev.1.2.6"));
  p.drawText(QRect(0, 112, pm.width(), 20), Qt::AlignCenter, Q("TARVEKO㈱"));
  return pm;
}

}  // namespace

TCYOSAKU::TCYOSAKU(QWidget* owner) : QDialog(owner) {
  setObjectName("CYOSAKU");
  setWindowTitle(Q("著作権"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(353, 290);
  setModal(true);

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setFrameShape(QFrame::Box);
  Image1->setLineWidth(2);
  // (353 - 280) / 2 = 36 centres the label in the 353-pixel window.
  Image1->setGeometry((353 - 280) / 2, 24, 280, 170);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setPixmap(AboutPicture());

  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setText(Q("閉じる"));
  SpeedButton1->setGeometry((353 - 90) / 2, 218, 90, 28);
  // The handler runs inside RunGuarded, so an exception it raises is reported there and does not
  // leave the Qt slot.
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton1Click(); }); });

  if (owner) {
    const QRect g = owner->frameGeometry();
    // Centres on the owner's frame, title bar included. Without an owner, the window system places
    // the dialog.
    move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
  }
}

void TCYOSAKU::SpeedButton1Click() { close(); }

void ShowAboutBox(QWidget* owner) {
  TCYOSAKU box(owner);
  box.exec();
}

}  // namespace vm
