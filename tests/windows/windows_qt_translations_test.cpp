// Qt's own texts in the Windows program: Chinese, from the catalogues it ships
// in translations/ beside itself.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include "windows_test_support.h"

namespace vorn::platform {
namespace {

TEST(WindowsQtTranslations, QtsOwnTextsAreChineseFromTheCataloguesBesideTheProgram) {
  QProcess helper;
  test::startHelper(helper, test::kQtTextsRole, QStringLiteral("-"));
  ASSERT_TRUE(test::helperEnded(helper, 60000));
  EXPECT_EQ(helper.exitCode(), 0);
  QStringList texts;
  for (const QString& line : QString::fromUtf8(helper.readAllStandardOutput()).split('\n')) {
    if (!line.trimmed().isEmpty()) texts.push_back(line.trimmed());
  }
  // A text field's context menu and Qt's save dialog, English without the catalogue.
  for (const char* chinese : {"复制(&C)", "粘贴(&P)", "保存(&S)", "取消"}) {
    EXPECT_TRUE(texts.contains(QString::fromUtf8(chinese)))
        << chinese << " in " << texts.join('|').toStdString();
  }
  for (const char* english : {"&Copy", "&Paste", "&Save", "Cancel"}) {
    EXPECT_FALSE(texts.contains(QString::fromUtf8(english))) << english;
  }
}

}  // namespace
}  // namespace vorn::platform
