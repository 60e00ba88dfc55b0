// Qt's own texts speak the program's language from start-up on, whatever the
// system's language is.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace vorn::platform {
namespace {

TEST(QtTranslationsTest, QtsOwnTextsAreChineseInAProgramStartedAsTheHostsStart) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
  environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(QStringLiteral(VORN_TEST_QT_TEXTS_PROGRAM), {});
  ASSERT_TRUE(program.waitForFinished(30000));
  ASSERT_EQ(program.exitCode(), 0);
  const QStringList texts =
      QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);

  // Qt's English texts and their Chinese in Qt's catalogue: a text field's
  // context menu, the save dialog of the diagnostic export.
  struct Text {
    const char* english;
    const char* chinese;
  };
  const Text expected[] = {
      {"&Copy", "复制(&C)"},
      {"&Paste", "粘贴(&P)"},
      {"Select All", "全选"},
      {"Look in:", "查找范围："},
      {"File &name:", "文件名称(&N)："},
      {"&Save", "保存(&S)"},
      {"Cancel", "取消"},
  };
  for (const Text& text : expected) {
    EXPECT_TRUE(texts.contains(QString::fromUtf8(text.chinese)))
        << text.chinese << " in " << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains(QString::fromUtf8(text.english))) << text.english;
  }
}

}  // namespace
}  // namespace vorn::platform
