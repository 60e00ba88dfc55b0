#include "app/features/player/system_folder_picker.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

#include "platform/async/completion.h"
#include "platform/core/errors.h"

namespace vorn {

QCoro::Task<std::optional<QString>> SystemFolderPicker::pickFolder(
    QWidget* parent, QString title, std::optional<QString> startFolder) {
  if (startFolder && !startFolder->isEmpty() && !QDir(*startFolder).exists()) {
    throw platform::Error(QStringLiteral("无法打开目录: ") + *startFolder);
  }
  auto* dialog = new QFileDialog(parent, title, startFolder.value_or(QString()));
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly, true);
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
