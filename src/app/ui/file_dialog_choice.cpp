#include "app/ui/file_dialog_choice.h"

#include <QFileDialog>

#include "platform/async/completion.h"

namespace vorn {

QCoro::Task<std::optional<QString>> chooseInFileDialog(QFileDialog* dialog) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  platform::Completion<std::optional<QString>> chosen;
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen](int result) mutable {
    const QStringList files = dialog->selectedFiles();
    if (result == QDialog::Accepted && !files.isEmpty()) {
      chosen.complete(files.first());
    } else {
      chosen.complete(std::nullopt);
    }
  });
  // complete() does nothing once the choice was made.
  QObject::connect(dialog, &QObject::destroyed,
                   [chosen]() mutable { chosen.complete(std::nullopt); });
  dialog->open();
  co_return co_await chosen;
}

}  // namespace vorn
