// A program started as the hosts start theirs (their application object),
// printing the texts Qt shows of its own, one a line.
#include <cstdio>

#include "platform/engine/host_application.h"
#include "support/qt_own_texts.h"

int main(int argc, char** argv) {
  vorn::platform::HostApplication application(argc, argv);
  for (const QString& text : vorn::testing::qtOwnTexts()) {
    std::printf("%s\n", text.toUtf8().constData());
  }
  return 0;
}
