#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "platform/folders/standard_folders.h"

namespace vorn::probe {

// The folder the probe keeps its state in (preferences with the device id,
// logs, the token key): never the user's own application-support folder.
// The folder named by VORN_PROBE_HOME when set (created when missing, kept
// afterwards, so the device id stays the same from run to run); otherwise a
// new temporary folder, removed when this object goes.
class ProbeHome {
 public:
  static constexpr const char* kVariable = "VORN_PROBE_HOME";

  // Fails with platform::Error when the folder cannot be created.
  ProbeHome();
  ~ProbeHome();
  ProbeHome(const ProbeHome&) = delete;
  ProbeHome& operator=(const ProbeHome&) = delete;

  const QString& path() const { return path_; }
  bool isTemporary() const { return temporary_ != nullptr; }
  // Every standard folder below the home.
  platform::StandardFolders folders() const;

 private:
  std::unique_ptr<QTemporaryDir> temporary_;
  QString path_;
};

}  // namespace vorn::probe
