// Loading the application library from data/ beside the program.
#include "host/common/app_loader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vorn::host {
namespace {

class AppLoaderTest : public ::testing::Test {
 protected:
  // Puts `source` where the loader looks for the application library.
  void install(const QString& source) {
    ASSERT_TRUE(QDir(programDir.path()).mkpath("data"));
    ASSERT_TRUE(QFile::copy(source, libraryPath()));
  }
  QString libraryPath() const { return programDir.filePath("data/libapp.so"); }

  QTemporaryDir programDir;
  QString error;
};

TEST_F(AppLoaderTest, AMissingLibraryIsReportedWithItsPath) {
  EXPECT_EQ(AppLoader::load(programDir.path(), &error), nullptr);
  EXPECT_EQ(error, "application library not found: " + libraryPath());
}

TEST_F(AppLoaderTest, AFileThatIsNoLibraryIsReported) {
  ASSERT_TRUE(QDir(programDir.path()).mkpath("data"));
  QFile file(libraryPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a shared library");
  file.close();

  EXPECT_EQ(AppLoader::load(programDir.path(), &error), nullptr);
  EXPECT_TRUE(error.startsWith("cannot load the application library: ")) << error.toStdString();
}

TEST_F(AppLoaderTest, ALibraryWithoutTheEntryRoutineIsReported) {
  install(QStringLiteral(VORN_TEST_NO_ENTRY_LIBRARY));

  EXPECT_EQ(AppLoader::load(programDir.path(), &error), nullptr);
  EXPECT_TRUE(error.startsWith("the application library has no entry routine vorn_app_main: "))
      << error.toStdString();
}

TEST_F(AppLoaderTest, TheApplicationLibraryGivesItsEntryRoutine) {
  install(QStringLiteral(VORN_TEST_APP_LIBRARY));

  const auto loader = AppLoader::load(programDir.path(), &error);
  ASSERT_NE(loader, nullptr) << error.toStdString();
  EXPECT_NE(loader->entry(), nullptr);
}

}  // namespace
}  // namespace vorn::host
