#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class QApplication;

namespace vorn::test {

// The argument that starts the test program as the lock-holding helper.
inline constexpr const char* kHoldLockRole = "--hold-lock";
// The argument that starts it as the helper that sets up OpenGL sharing.
inline constexpr const char* kShareOpenGlRole = "--share-opengl";
// The argument that starts it as the program's application object, printing
// the texts Qt shows of its own.
inline constexpr const char* kQtTextsRole = "--qt-texts";

// The test program itself, started again as a helper in `role` with one
// argument; waits until it has started.
void startHelper(QProcess& process, const char* role, const QString& argument);

// The helper's first line of output (it prints one when it is ready).
QString readHelperLine(QProcess& process);
// Whether the helper has ended within `ms`, also when it ended while its output was
// read (QProcess::waitForFinished says false for a process that has already finished).
bool helperEnded(QProcess& process, int ms);

// One widget application object for the tests of this program, left to the
// process's end (there can be only one, and widget tests need this kind).
QApplication& testApplication();

}  // namespace vorn::test
