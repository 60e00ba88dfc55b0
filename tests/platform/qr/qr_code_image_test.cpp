#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/core/errors.h"
#include "platform/qr/qr_code_image.h"

namespace vorn::platform {
namespace {

// What zbarimg reads from the painted code, or nothing when it is missing.
std::optional<QByteArray> readBack(const QImage& image, const QTemporaryDir& folder) {
  const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
  if (zbar.isEmpty()) return std::nullopt;
  const QString path = folder.filePath(QStringLiteral("code.png"));
  EXPECT_TRUE(image.save(path));
  QProcess process;
  process.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), path});
  EXPECT_TRUE(process.waitForFinished(10000));
  QByteArray text = process.readAllStandardOutput();
  if (text.endsWith('\n')) text.chop(1);
  return text;
}

TEST(QrCodeImageTest, APaintedCodeReadsBackExactly) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const QByteArray& content :
       {QByteArray("http://127.0.0.1:8080/qr/confirm?qr_token=qr.AbCdEf0123xyz"),
        QByteArray("lower case only"), QByteArray("MiXeD-CaSe_1"),
        QByteArray("扫码登录").append("?t=aB")}) {
    const QImage image = paintQrCode(encodeQrCode(content), 4);
    const auto read = readBack(image, folder);
    ASSERT_TRUE(read) << "zbarimg is missing: run scripts/install-deps";
    EXPECT_EQ(*read, content);
  }
}

TEST(QrCodeImageTest, TheSmallestVersionAtLevelLHoldsTheBytes) {
  // Version 1 (21 modules) holds 17 bytes at level L in 8-bit mode; one more
  // needs version 2 (25 modules). Upper and lower case cost the same.
  EXPECT_EQ(encodeQrCode(QByteArray(17, 'a')).width, 21);
  EXPECT_EQ(encodeQrCode(QByteArray(17, 'A')).width, 21);
  EXPECT_EQ(encodeQrCode(QByteArray(18, 'a')).width, 25);
  EXPECT_THROW(encodeQrCode(QByteArray()), FormatError);
  EXPECT_THROW(encodeQrCode(QByteArray(4000, 'x')), FormatError);
}

TEST(QrCodeImageTest, ModulesAreBlackOnWhiteWithAQuietZone) {
  const QrCodeMatrix matrix = encodeQrCode("x");
  const QImage image = paintQrCode(matrix, 3, 4);
  ASSERT_EQ(image.width(), (matrix.width + 8) * 3);
  // The quiet zone is white all round; the finder's corner module is black.
  for (int i = 0; i < image.width(); ++i) {
    EXPECT_EQ(image.pixel(i, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(0, i), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(i, 4 * 3 - 1), qRgb(255, 255, 255));
  }
  EXPECT_TRUE(matrix.isDark(0, 0));
  EXPECT_EQ(image.pixel(4 * 3, 4 * 3), qRgb(0, 0, 0));
}

}  // namespace
}  // namespace vorn::platform
