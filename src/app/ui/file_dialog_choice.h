#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>

class QFileDialog;

namespace vorn {

// Opens a set-up file dialog window-modally, without a nested event loop, and
// deletes it once it closes. Gives the first selected path when the user
// accepts with one, nothing when the dialog is cancelled or is destroyed (with
// its parent) before it finishes.
QCoro::Task<std::optional<QString>> chooseInFileDialog(QFileDialog* dialog);

}  // namespace vorn
