#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vorn::testing {

// Collects what the code under test writes to the debug console (qDebug,
// qWarning, ...) while it exists. One at a time; not thread-safe.
class ConsoleCapture {
 public:
  ConsoleCapture() {
    lines_().clear();
    previous_ = qInstallMessageHandler(&ConsoleCapture::handle);
  }
  ~ConsoleCapture() { qInstallMessageHandler(previous_); }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  QStringList lines() const { return lines_(); }
  QStringList linesStartingWith(const QString& prefix) const {
    QStringList matching;
    for (const QString& line : lines_()) {
      if (line.startsWith(prefix)) matching.append(line);
    }
    return matching;
  }
  bool anyLineContains(const QString& text) const {
    for (const QString& line : lines_()) {
      if (line.contains(text)) return true;
    }
    return false;
  }

 private:
  static QStringList& lines_() {
    static QStringList lines;
    return lines;
  }
  static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
    lines_().append(message);
  }

  QtMessageHandler previous_ = nullptr;
};

}  // namespace vorn::testing
