#pragma once

#include <QLibrary>
#include <QString>
#include <memory>

#include "platform/engine/app_entry.h"

namespace vorn::host {

// The application library, loaded from the folder "data" beside the program.
class AppLoader {
 public:
  // Loads the library and resolves its entry routine. On failure returns
  // nullptr and sets `error` to a message for the user.
  static std::unique_ptr<AppLoader> load(const QString& programDir, QString* error);

  VornAppEntry entry() const { return entry_; }

 private:
  AppLoader() = default;
  QLibrary library_;
  VornAppEntry entry_ = nullptr;
};

}  // namespace vorn::host
