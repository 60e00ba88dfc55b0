#include "app/features/player/system_folder_picker.h"

#include <QDir>
#include <QFileDialog>

#include "app/ui/file_dialog_choice.h"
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
  co_return co_await chooseInFileDialog(dialog);
}

}  // namespace vorn
