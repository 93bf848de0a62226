// Every test executable runs inside a QApplication so that widget and font code works
// under the offscreen platform; message boxes and beeps go to the scripted seam.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdlib>

#include "platform/textentry.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  vm::GuardTextEntry();  // as the program does: text fields hold only what CP932 holds
  // Qt's own dialogs keep their state (folder, view, columns) in the user's settings: each run
  // keeps its own, so no test reads what the user or an earlier run left in the home folder.
  QTemporaryDir settings;
  for (QSettings::Format f : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(f, QSettings::UserScope, settings.path());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
