// The system's folder dialog: the call returns while the dialog is open (no
// nested event loop), the dialog starts in the given folder, and the choice is
// the folder accepted, or nothing when the dialog is cancelled or goes away
// with its owner first.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/features/player/system_folder_picker.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

TEST(SystemFolderPickerTest, GivesTheAcceptedFolderOrNothing) {
  QTemporaryDir root;
  const QString start = QDir(root.path()).filePath(QStringLiteral("截图"));
  ASSERT_TRUE(QDir().mkpath(start));
  struct Case {
    const char* name;
    std::function<void(QFileDialog*, std::unique_ptr<QWidget>&)> end;
    std::optional<QString> chosen;
  };
  const Case cases[] = {
      // The dialog's own accept, as its choose button calls it.
      {"accepted", [](QFileDialog* dialog, auto&) { static_cast<QDialog*>(dialog)->accept(); },
       start},
      {"cancelled", [](QFileDialog* dialog, auto&) { dialog->reject(); }, std::nullopt},
      {"its owner closed first", [](QFileDialog*, auto& owner) { owner.reset(); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto owner = std::make_unique<QWidget>();
    SystemFolderPicker picker;
    auto picking = picker.pickFolder(owner.get(), QStringLiteral("选择截图目录"), start);
    auto* dialog = owner->findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(picking.isReady());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选择截图目录"));
    EXPECT_EQ(QDir::cleanPath(dialog->directory().absolutePath()), QDir::cleanPath(start));
    c.end(dialog, owner);
    ASSERT_TRUE(picking.isReady());
    const std::optional<QString> chosen = testing::expectValue(std::move(picking));
    ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
    if (chosen) {
      EXPECT_EQ(QDir::cleanPath(*chosen), QDir::cleanPath(*c.chosen));
    }
  }
}

TEST(SystemFolderPickerTest, AStartFolderThatIsGoneFailsWithoutADialog) {
  QTemporaryDir root;
  QWidget owner;
  SystemFolderPicker picker;
  const QString gone = QDir(root.path()).filePath(QStringLiteral("gone"));
  auto picking = picker.pickFolder(&owner, QStringLiteral("选择截图目录"), gone);
  EXPECT_EQ(owner.findChild<QFileDialog*>(), nullptr);
  testing::expectFailure<platform::Error>(std::move(picking),
                                          (QStringLiteral("无法打开目录: ") + gone).toStdString());
}

}  // namespace
}  // namespace vorn
