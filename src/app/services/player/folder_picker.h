#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>

class QWidget;

namespace vorn {

// The platform's folder picker, behind an interface so that tests choose.
class FolderPicker {
 public:
  virtual ~FolderPicker() = default;
  // The chosen folder, none when cancelled. Opens over `parent`'s window,
  // starting in `startFolder` when given. Fails when the picker cannot open.
  virtual QCoro::Task<std::optional<QString>> pickFolder(QWidget* parent, QString title,
                                                         std::optional<QString> startFolder) = 0;
};

}  // namespace vorn
