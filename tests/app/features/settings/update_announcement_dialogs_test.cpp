// The update offer dialog and the announcement dialog, driven by object name.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "app/qstring_printer.h"
#include "app/theme/theme_controller.h"
#include "app/ui/modal_overlay.h"
#include "app/features/settings/pc_announcement_dialog.h"
#include "app/features/settings/pc_update_dialog.h"
#include "platform/async/completion.h"
#include "platform/async/delay.h"
#include "platform/core/errors.h"

namespace vorn {
namespace {

bool waitForDialog(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

PCUpdateInfo offer(bool forced, const QString& downloadUrl, qint64 size = 0) {
  PCUpdateInfo info;
  info.version = QStringLiteral("2.0.0");
  info.versionCode = 200;
  info.forceUpdate = forced;
  info.downloadUrl = downloadUrl;
  info.fileSizeBytes = size;
  return info;
}

template <class T>
T* child(QWidget* parent, const char* name) {
  return parent->findChild<T*>(QString::fromLatin1(name));
}

// A download the test drives: progress reports, then the end it is given.
struct ScriptedDownload {
  std::vector<std::pair<qint64, qint64>> reports;
  platform::Completion<QString> result;
  int saves = 0;
  std::vector<QString> launched;
  std::vector<int> exits;
  bool playerAnswers = true;

  UpdateDialogServices services() {
    UpdateDialogServices services;
    services.download = [this](PCUpdateInfo, platform::CancelToken cancel,
                               UpdateDialogServices::Progress progress) {
      return run(std::move(cancel), std::move(progress));
    };
    services.syncPlayerWindowPlayback = [this]() -> QCoro::Task<void> { return save(playerAnswers); };
    services.syncOwnPlayback = [this]() -> QCoro::Task<void> { return save(true); };
    services.launchInstaller = [this](QString path) -> QCoro::Task<void> { return launch(path); };
    services.exitProcess = [this](int code) { exits.push_back(code); };
    services.playbackSaveLimit = std::chrono::milliseconds(150);
    return services;
  }
  QCoro::Task<QString> run(platform::CancelToken cancel, UpdateDialogServices::Progress progress) {
    for (const auto& [received, total] : reports) progress(received, total);
    platform::Completion<QString> waiting = result;
    auto subscription = cancel.onCancel(QCoreApplication::instance(), [waiting]() mutable {
      waiting.fail(std::make_exception_ptr(platform::Error("cancelled")));
    });
    co_return co_await waiting;
  }
  QCoro::Task<void> save(bool answers) {
    ++saves;
    if (!answers) co_await platform::Completion<void>();  // never answers
  }
  QCoro::Task<void> launch(QString path) {
    launched.push_back(path);
    co_return;
  }
};

class UpdateDialogTest : public ::testing::Test {
 protected:
  ThemeController theme;
};

TEST_F(UpdateDialogTest, ForcedOffersCloseOnlyWithoutAValidAddress) {
  struct Case {
    const char* name;
    bool forced;
    QString url;
    bool laterShown, closable, updateEnabled;
    QString message;
  };
  const Case cases[] = {
      {"forced, valid", true, "https://example.test/setup.exe", false, false, true, {}},
      {"forced, invalid", true, "ftp://example.test/setup.exe", true, true, false,
       "下载直链无效或未配置"},
      {"optional, valid", false, "https://example.test/setup.exe", true, true, true, {}},
      {"optional, none", false, "", true, true, false, "下载直链无效或未配置"},
  };
  for (const Case& test : cases) {
    PCUpdateDialog dialog(offer(test.forced, test.url), {}, theme);
    EXPECT_EQ(!child<QPushButton>(&dialog, "updateDialogLater")->isHidden(), test.laterShown)
        << test.name;
    EXPECT_EQ(dialog.isClosable(), test.closable) << test.name;
    EXPECT_EQ(child<QPushButton>(&dialog, "updateDialogUpdate")->isEnabled(), test.updateEnabled)
        << test.name;
    auto* message = child<QLabel>(&dialog, "updateDialogMessage");
    EXPECT_EQ(message->isHidden() ? QString() : message->text(), test.message) << test.name;
    EXPECT_TRUE(child<QLabel>(&dialog, "updateDialogVersion")->text().endsWith(
                    QStringLiteral(" · 强制更新")) == test.forced)
        << test.name;
  }
}

TEST_F(UpdateDialogTest, EscapeClosesAForcedOfferOnlyWhenItCannotDownload) {
  QWidget host;
  host.resize(800, 700);
  host.show();
  auto escapeCloses = [&](const PCUpdateInfo& info) {
    showUpdateDialog(&host, theme, info, {});
    auto* overlay = host.findChild<ModalOverlay*>(QStringLiteral("updateDialog"));
    QTest::keyClick(overlay, Qt::Key_Escape);
    const bool closed = overlay->isDismissed();
    if (!closed) overlay->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return closed;
  };
  EXPECT_FALSE(escapeCloses(offer(true, "https://example.test/setup.exe")));
  EXPECT_TRUE(escapeCloses(offer(true, "")));
}

TEST_F(UpdateDialogTest, SizeAndProgressAreInMebibytesWithOneDecimal) {
  PCUpdateDialog sized(offer(false, "https://example.test/a.exe", 70LL * 1048576), {}, theme);
  EXPECT_EQ(child<QLabel>(&sized, "updateDialogSize")->text(), QStringLiteral("更新包大小 70.0 MB"));
  PCUpdateDialog unsized(offer(false, "https://example.test/a.exe"), {}, theme);
  EXPECT_EQ(child<QLabel>(&unsized, "updateDialogSize"), nullptr);

  struct Case {
    qint64 received, total;
    std::optional<double> progress;
    QString text;
  };
  const Case cases[] = {
      {3'670'016, 10'485'760, 0.35, "已下载 3.5 MB / 10.0 MB"},
      {3'670'016, 0, std::nullopt, "已下载 3.5 MB"},
  };
  for (const Case& test : cases) {
    ScriptedDownload download;
    download.reports = {{test.received, test.total}};
    PCUpdateDialog dialog(offer(false, "https://example.test/a.exe"), download.services(), theme);
    dialog.downloadAndInstall();
    EXPECT_TRUE(dialog.isDownloading());
    EXPECT_FALSE(dialog.isClosable());
    ASSERT_EQ(dialog.progress().has_value(), test.progress.has_value());
    if (test.progress) {
      EXPECT_DOUBLE_EQ(*dialog.progress(), *test.progress);
    }
    auto* bar = child<QProgressBar>(&dialog, "updateDialogProgress");
    EXPECT_EQ(bar->maximum() == 0, !test.progress);  // indeterminate without a length
    EXPECT_EQ(child<QLabel>(&dialog, "updateDialogProgressText")->text(), test.text);
    EXPECT_FALSE(child<QPushButton>(&dialog, "updateDialogUpdate")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&dialog, "updateDialogLater")->isEnabled());
  }
}

TEST_F(UpdateDialogTest, AFailureShowsItsTextAndOffersARetry) {
  struct Case {
    std::exception_ptr failure;
    QString shown;
  };
  const Case cases[] = {
      {std::make_exception_ptr(platform::StateError("安装包超过大小限制")), "安装包超过大小限制"},
      {std::make_exception_ptr(platform::Error("socket closed")), "下载安装失败，请稍后重试"},
  };
  for (const Case& test : cases) {
    ScriptedDownload download;
    download.reports = {{1024, 4096}};
    PCUpdateDialog dialog(offer(false, "https://example.test/a.exe"), download.services(), theme);
    dialog.downloadAndInstall();
    download.result.fail(test.failure);
    ASSERT_TRUE(waitForDialog([&] { return !dialog.isDownloading(); }));
    EXPECT_EQ(dialog.error(), test.shown);
    EXPECT_EQ(child<QLabel>(&dialog, "updateDialogMessage")->text(), test.shown);
    EXPECT_EQ(child<QPushButton>(&dialog, "updateDialogUpdate")->text(), QStringLiteral("重试下载"));
    EXPECT_TRUE(child<QPushButton>(&dialog, "updateDialogUpdate")->isEnabled());
    EXPECT_FALSE(child<QProgressBar>(&dialog, "updateDialogProgress")->isHidden());
    EXPECT_TRUE(download.launched.empty());
  }
}

TEST_F(UpdateDialogTest, ASilentPlayerWindowDelaysTheInstallerOnlyUpToItsLimit) {
  ScriptedDownload download;
  download.playerAnswers = false;
  PCUpdateDialog dialog(offer(false, "https://example.test/a.exe"), download.services(), theme);
  dialog.downloadAndInstall();
  download.result.complete(QStringLiteral("/tmp/vorn-update.exe"));
  ASSERT_TRUE(waitForDialog([&] { return !download.exits.empty(); }));
  EXPECT_EQ(download.saves, 2);
  EXPECT_EQ(download.launched, std::vector<QString>{QStringLiteral("/tmp/vorn-update.exe")});
  EXPECT_EQ(download.exits, std::vector<int>{0});
}

TEST_F(UpdateDialogTest, RemovingTheDialogCancelsTheDownloadSilently) {
  ScriptedDownload download;
  auto* dialog = new PCUpdateDialog(offer(false, "https://example.test/a.exe"), download.services(),
                                    theme);
  dialog->downloadAndInstall();
  delete dialog;
  EXPECT_TRUE(waitForDialog([&] { return download.result.isDone(); }));  // through the cancel handle
  EXPECT_TRUE(download.launched.empty());
  EXPECT_TRUE(download.exits.empty());
}

PCAnnouncementConfig announcement(bool allowDismiss, bool countdown,
                                  std::optional<QDateTime> end = std::nullopt) {
  PCAnnouncementConfig config;
  config.isMaintenance = true;
  config.message = QStringLiteral("维护说明");
  config.allowDismiss = allowDismiss;
  config.showCountdown = countdown;
  config.endTime = end;
  config.affectedFeatures = {QStringLiteral("播放"), QStringLiteral("登录")};
  return config;
}

TEST(AnnouncementDialogTest, CountdownForms) {
  constexpr qint64 second = 1000, minute = 60 * second, hour = 60 * minute, day = 24 * hour;
  EXPECT_EQ(PCAnnouncementDialog::countdownText(day + 5 * hour + 30 * minute),
            QStringLiteral("预计还剩 1 天 5 小时"));
  EXPECT_EQ(PCAnnouncementDialog::countdownText(2 * hour + 3 * minute + 4 * second),
            QStringLiteral("预计还剩 02:03:04"));
  EXPECT_EQ(PCAnnouncementDialog::countdownText(0), QStringLiteral("维护即将结束"));
  EXPECT_EQ(PCAnnouncementDialog::countdownText(-5 * second), QStringLiteral("维护即将结束"));
  EXPECT_EQ(PCAnnouncementDialog::typeLabel("emergency"), QStringLiteral("紧急通知"));
  EXPECT_EQ(PCAnnouncementDialog::typeLabel("upgrade"), QStringLiteral("系统升级"));
  EXPECT_EQ(PCAnnouncementDialog::typeLabel("scheduled"), QStringLiteral("服务公告"));
}

TEST(AnnouncementDialogTest, TheCountdownRunsFromTheClockOnlyWhenAsked) {
  ThemeController theme;
  const QDateTime now(QDate(2026, 1, 1), QTime(12, 0));
  const auto clock = [now] { return now; };
  PCAnnouncementDialog counting(announcement(true, true, now.addSecs(2 * 3600 + 3 * 60 + 4)), theme,
                                clock);
  EXPECT_TRUE(counting.isCountingDown());
  EXPECT_EQ(child<QLabel>(&counting, "announcementDialogCountdown")->text(),
            QStringLiteral("预计还剩 02:03:04"));
  EXPECT_EQ(counting.findChildren<QLabel*>(QStringLiteral("announcementDialogChip")).size(), 2);
  PCAnnouncementDialog silent(announcement(true, false, now.addSecs(60)), theme, clock);
  EXPECT_FALSE(silent.isCountingDown());
  EXPECT_EQ(child<QLabel>(&silent, "announcementDialogCountdown"), nullptr);
}

TEST(AnnouncementDialogTest, WithoutAllowDismissThereIsNoWayOutWithItAClickBesideCloses) {
  ThemeController theme;
  QWidget host;
  host.resize(900, 800);
  host.show();
  showAnnouncementDialog(&host, theme, announcement(false, false));
  auto* overlay = host.findChild<ModalOverlay*>(QStringLiteral("announcementDialog"));
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(child<QWidget>(overlay, "announcementDialogClose"), nullptr);
  EXPECT_FALSE(child<QPushButton>(overlay, "announcementDialogButton")->isEnabled());
  QTest::keyClick(overlay, Qt::Key_Escape);
  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_FALSE(overlay->isDismissed());

  showAnnouncementDialog(&host, theme, announcement(true, false));
  auto overlays = host.findChildren<ModalOverlay*>(QStringLiteral("announcementDialog"));
  ModalOverlay* dismissible = overlays.back() == overlay ? overlays.front() : overlays.back();
  child<QPushButton>(dismissible, "announcementDialogButton")->click();
  EXPECT_TRUE(dismissible->isDismissed());

  showAnnouncementDialog(&host, theme, announcement(true, false));
  ModalOverlay* beside = nullptr;
  for (auto* shown : host.findChildren<ModalOverlay*>(QStringLiteral("announcementDialog"))) {
    if (shown != overlay && !shown->isDismissed()) beside = shown;
  }
  ASSERT_NE(beside, nullptr);
  QTest::mouseClick(beside, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(beside->isDismissed());
  EXPECT_FALSE(overlay->isDismissed());
}

}  // namespace
}  // namespace vorn
