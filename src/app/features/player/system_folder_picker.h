#pragma once

#include "app/services/player/folder_picker.h"

namespace vorn {

// The platform's folder dialog, opened without a nested event loop.
class SystemFolderPicker final : public FolderPicker {
 public:
  QCoro::Task<std::optional<QString>> pickFolder(QWidget* parent, QString title,
                                                 std::optional<QString> startFolder) override;
};

}  // namespace vorn
