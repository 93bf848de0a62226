#include "app/entry.h"

#include <QApplication>
#include <QMainWindow>

namespace vm {

int RunProgram(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle(QStringLiteral("VELMORAN販売管理2007"));
  w.resize(1024, 740);
  w.show();
  return app.exec();
}

}  // namespace vm
