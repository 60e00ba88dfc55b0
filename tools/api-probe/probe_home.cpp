#include "probe_home.h"

#include <QDir>

#include "platform/core/errors.h"

namespace vorn::probe {

ProbeHome::ProbeHome() {
  const QString named = qEnvironmentVariable(kVariable);
  if (!named.isEmpty()) {
    if (!QDir().mkpath(named)) {
      throw platform::Error(QStringLiteral("cannot create the probe's folder ") + named);
    }
    path_ = QDir(named).absolutePath();
    return;
  }
  temporary_ = std::make_unique<QTemporaryDir>(
      QDir::temp().filePath(QStringLiteral("vorn-api-probe-XXXXXX")));
  if (!temporary_->isValid()) {
    throw platform::Error(QStringLiteral("cannot create a temporary folder: ") +
                          temporary_->errorString());
  }
  path_ = temporary_->path();
}

ProbeHome::~ProbeHome() = default;

platform::StandardFolders ProbeHome::folders() const {
  return platform::StandardFolders::under(path_);
}

}  // namespace vorn::probe
