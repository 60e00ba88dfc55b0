// The yardstick of the start-up bench: a bare Qt Widgets window of the given
// size, shown at once.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  const int width = arguments.value(1, QStringLiteral("1440")).toInt();
  const int height = arguments.value(2, QStringLiteral("900")).toInt();
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare"));
  window.setGeometry(10, 10, width, height);
  window.show();
  return QApplication::exec();
}
