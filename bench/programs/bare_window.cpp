// A bare Qt Widgets window of the main window's first size, shown at once:
// what the start-up benchmark compares the program with.
#include <QApplication>
#include <QWidget>

#include "host/common/first_frame_report.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare"));
  window.resize(1440, 900);
  vorn::host::reportFirstFrameWhenExposed(&window);
  window.show();
  return application.exec();
}
