// The settings face against the demo catalogue on the sealed transport: a
// signed-in synchronisation, the update offer, the about dialog's metadata,
// the crash dumps in the export, a refused playback write, and the page going
// away while each of its waits is held.
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTimer>
#include <atomic>
#include <mutex>

#include "app/features/shell/main_screen.h"
#include "app/features/account/profile_settings_test_support.h"
#include "app/services/session/auth_service.h"
#include "app/services/sync/cloud_sync_service.h"
#include "app/theme/profile_metrics.h"
#include "app/features/settings/pc_update_dialog.h"
#include "platform/async/completion.h"
#include "platform/core/errors.h"
#include "platform/folders/crash_dump_folder.h"
#include "platform/storage/json_preference_file.h"
#include "support/catalogue/api_reply.h"
#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/service_catalogue.h"
#include "support/key_exchange_peer.h"
#include "support/sealed_transport_peer.h"
#include "support/wait_limit.h"

namespace vorn::testing {
namespace {

const QString kSettingsHistoryPath = QStringLiteral("/api/sync/watch_history");
const QString kSettingsStatisticsPath = QStringLiteral("/api/sync/watch_statistics");
const QString kSettingsMetaPath = QStringLiteral("/api/pc/meta");

// The entry names of a zip archive.
QStringList settingsExportEntryNames(const QString& path) {
  QStringList names;
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  if (!archive) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    names << QString::fromUtf8(zip_get_name(archive, i, 0));
  }
  zip_discard(archive);
  return names;
}

// The preference file's writer (it runs on a worker): counts the writes and
// refuses the one with the chosen index (0 = the first) while armed.
class RefusingPreferenceWriter {
 public:
  void write(const QString& path, const Json& content) {
    const int index = writes_++;
    if (index == refused_.load()) throw platform::Error("disk full");
    platform::JsonPreferenceFile::write(path, content);
  }
  void refuse(int index) { refused_ = index; }
  int writes() const { return writes_.load(); }

 private:
  std::atomic<int> writes_{0};
  std::atomic<int> refused_{-1};
};

QCoro::Task<std::optional<QString>> heldSaveFileAnswer(platform::Completion<std::optional<QString>> answer,
                                                       std::shared_ptr<int> asked) {
  ++*asked;
  co_return co_await answer;
}

class ProfileSettingsFlowsTest : public ProfileSettingsTest {
 protected:
  void beforeMainWindow() override {
    // A refused request fails at once instead of being sent again later.
    Json& requests = service.configDocument()["api_config"]["request"];
    requests["max_retries"] = 0;
    requests["retry_delay_ms"] = 1;
    // A quiet home page: these tests need no posters nor playing previews.
    mainScreen.createPage = [](const PageInputs& inputs, QWidget* parent) -> QWidget* {
      if (inputs.index != MainScreen::kHomeIndex) return nullptr;
      auto* home = new QWidget(parent);
      if (inputs.onInitialLoadComplete) QTimer::singleShot(0, home, inputs.onInitialLoadComplete);
      return home;
    };
    keys = std::make_unique<KeyExchangePeer>(service);
    sealed = std::make_unique<SealedTransportPeer>(service, *keys);
    catalogue = ServiceCatalogue::demo(service.baseUrl());
    router = std::make_unique<CatalogueRouter>(*catalogue);
    sealed->setRouter([this](const RecordedRequest& request) { return router->handle(request); });
    router->installPlainRoutes(service);
  }
  void TearDown() override {
    for (const auto& [method, path] : heldRoutes) router->release(method, path);
    ProfileSettingsTest::TearDown();
  }

  void signIn(ProfileScreen* page) {
    expectValue(context->auth().login(QStringLiteral("demo"), QStringLiteral("demo123456")));
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->isSignedIn(); }, testing::kWaitLimitMs));
    // The synchronisations a sign-in starts by itself are over after this one.
    expectValue(context->cloudSync().fullSync());
  }
  void offerUpdate() {
    Json& update = catalogue->appMeta()["update"];
    update = Json::object();
    update["version"] = "0.0.9";
    update["version_code"] = 9;
    update["description"] = "修复播放卡顿";
    update["download_url"] = service.url(QStringLiteral("/updates/setup.exe")).toStdString();
    update["file_size_bytes"] = 1048576;
    update["is_force_update"] = false;
  }
  void hold(const QByteArray& method, const QString& path) {
    heldRoutes.emplace_back(method, path);
    router->hold(method, path);
  }
  void release(const QByteArray& method, const QString& path) { router->release(method, path); }
  int sealedRequests(const QString& path) const {
    return static_cast<int>(sealed->innerRequestsTo(path).size());
  }
  int plainRequests(const QString& path) const {
    return static_cast<int>(service.requestsTo(path).size());
  }
  bool anyDialogOn(const QWidget* parent) const {
    for (const ModalOverlay* overlay : parent->findChildren<ModalOverlay*>()) {
      if (!overlay->isDismissed()) return true;
    }
    return false;
  }

  std::unique_ptr<KeyExchangePeer> keys;
  std::unique_ptr<SealedTransportPeer> sealed;
  std::unique_ptr<ServiceCatalogue> catalogue;
  std::unique_ptr<CatalogueRouter> router;
  std::vector<std::pair<QByteArray, QString>> heldRoutes;
};

TEST_F(ProfileSettingsFlowsTest, ASignedInSyncReportsDoneOrUnfinished) {
  ProfileScreen* page = makeSettings();
  signIn(page);
  messages->clear();
  int hidden = *hides;
  click(page, "settingsItemSync");
  ASSERT_TRUE(waitForMessage(QStringLiteral("云端同步完成")));
  EXPECT_EQ(*messages, (QStringList{QStringLiteral("正在同步数据…"), QStringLiteral("云端同步完成")}));
  EXPECT_EQ(*hides, hidden + 1) << "the progress message goes before the result";
  EXPECT_GE(sealedRequests(kSettingsStatisticsPath), 1);

  router->setOverride("GET", kSettingsStatisticsPath,
                      api_reply::failure(500, 500, QStringLiteral("服务器内部错误")));
  messages->clear();
  hidden = *hides;
  click(page, "settingsItemSync");
  ASSERT_TRUE(waitForMessage(QStringLiteral("同步未完成，请检查网络或登录状态")));
  EXPECT_EQ(messages->size(), 2);
  EXPECT_EQ(*hides, hidden + 1);
  EXPECT_EQ(*loginOpens, 0);
}

TEST_F(ProfileSettingsFlowsTest, AnUpdateOfferOpensTheUpdateDialogAndAFailedCheckReadsAsUpToDate) {
  ProfileScreen* page = makeSettings();
  offerUpdate();
  click(page, "settingsItemUpdate");
  PCUpdateDialog* offer = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (offer = page->findChild<PCUpdateDialog*>()) != nullptr; }, testing::kWaitLimitMs));
  EXPECT_EQ(*messages, QStringList{QStringLiteral("正在检查更新…")});
  EXPECT_EQ(*hides, 1);
  EXPECT_TRUE(offer->isVisibleTo(page));
  click(offer, "updateDialogLater");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !anyDialogOn(page); }, testing::kWaitLimitMs));

  router->setOverride("GET", kSettingsMetaPath, FakeReply::text("unavailable", 503));
  messages->clear();
  click(page, "settingsItemUpdate");
  ASSERT_TRUE(waitForMessage(QStringLiteral("当前已是最新版本")));
  EXPECT_EQ(page->findChild<PCUpdateDialog*>(), nullptr);
}

TEST_F(ProfileSettingsFlowsTest, TheAboutDialogTakesItsDescriptionFromTheMetadata) {
  ProfileScreen* page = makeSettings();
  const struct {
    const char* name;
    Json fields;
    bool failing;
    QString shown;  // empty: no description
  } cases[] = {
      {"description", Json{{"description", "澜屿视频桌面端"}}, false, QStringLiteral("澜屿视频桌面端")},
      {"app_description only", Json{{"app_description", "应用说明"}}, false, QStringLiteral("应用说明")},
      {"description before app_description",
       Json{{"description", "首选说明"}, {"app_description", "备用说明"}}, false,
       QStringLiteral("首选说明")},
      {"a null description falls back",
       Json{{"description", nullptr}, {"app_description", "备用说明"}}, false,
       QStringLiteral("备用说明")},
      {"a number", Json{{"description", 2026}}, false, QStringLiteral("2026")},
      {"markup stays text", Json{{"description", "<b>新版</b> & 更多"}}, false,
       QStringLiteral("<b>新版</b> & 更多")},
      {"neither", Json::object(), false, QString()},
      {"the fetch fails", Json{{"description", "不会显示"}}, true, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json& meta = catalogue->appMeta();
    meta.erase("description");
    meta.erase("app_description");
    meta.update(c.fields);
    if (c.failing) {
      router->setOverride("GET", kSettingsMetaPath,
                          api_reply::failure(500, 500, QStringLiteral("服务器内部错误")));
    }
    click(page, "settingsItemAbout");
    ModalOverlay* about = dialog(page, "aboutDialog");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("aboutDialogTitle"))->text(),
              QStringLiteral("关于 澜屿视频"));
    EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("aboutVersion"))->text(), QStringLiteral("0.0.8"));
    auto* description = about->findChild<QLabel*>(QStringLiteral("aboutDescription"));
    EXPECT_EQ(description ? QTextDocumentFragment::fromHtml(description->text()).toPlainText() : QString(),
              c.shown);
    click(about, "aboutDialogClose");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !anyDialogOn(page); }, testing::kWaitLimitMs));
    router->clearOverrides();
  }
}

TEST_F(ProfileSettingsFlowsTest, TheExportPacksACrashDumpAndAFailureIsLogged) {
  const QString crashes = platform::crashDumpFolder(context->folders());
  ASSERT_TRUE(QDir().mkpath(crashes));
  QFile dump(QDir(crashes).filePath(QStringLiteral("crash-1765000000000.dmp")));
  ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
  dump.write("MDMP planted dump");
  dump.close();
  ProfileScreen* page = makeSettings();
  QTemporaryDir target;
  chosenPath = QDir(target.path()).filePath(QStringLiteral("diagnostics.zip"));
  click(page, "settingsItemExport");
  ASSERT_TRUE(waitForMessage(QStringLiteral("诊断文件已导出：") + *chosenPath));
  const QStringList entries = settingsExportEntryNames(*chosenPath);
  EXPECT_TRUE(entries.contains(QStringLiteral("crashes/crash-1765000000000.dmp"))) << entries.join(u' ').toStdString();
  EXPECT_FALSE(entries.filter(QStringLiteral(".log")).isEmpty()) << "the logs";

  chosenPath = QDir(target.path()).filePath(QStringLiteral("missing/folder/diagnostics.zip"));
  click(page, "settingsItemExport");
  ASSERT_TRUE(waitForMessage(QStringLiteral("操作失败，请稍后重试（APP-001）")));
  QStringList failures;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    failures = linesWithMessage(logLines(window), QStringLiteral("日志导出失败"));
    return !failures.isEmpty();
  }, testing::kWaitLimitMs));
  EXPECT_TRUE(failures.last().contains(QStringLiteral("[ERROR]"))) << failures.last().toStdString();
}

TEST_F(ProfileSettingsFlowsTest, ARefusedPlaybackWriteStopsTheSaveAndLeavesTheDialogOpen) {
  QTemporaryDir folder;
  auto writer = std::make_shared<RefusingPreferenceWriter>();
  DesktopPreferences preferences(QDir(folder.path()).filePath(QStringLiteral("preferences.json")),
                                 context->diagnosticLog(), {}, {},
                                 [writer](const QString& path, const Json& content) {
                                   writer->write(path, content);
                                 });
  adjustPage = [&preferences](ProfileScreenServices& services) { services.preferences = &preferences; };
  ProfileScreen* page = makeSettings();
  click(page, "settingsItemPlayback");
  ModalOverlay* form = dialog(page, "playbackDialog");
  ASSERT_NE(form, nullptr);
  form->findChild<QAbstractButton*>(QStringLiteral("playbackHardwareDecode"))->setChecked(true);
  writer->refuse(3);  // the fourth key, "video_auto_skip_opening"
  click(form, "playbackSave");
  ASSERT_TRUE(QTest::qWaitFor([&] { return writer->writes() >= 4; }, testing::kWaitLimitMs));
  QStringList uncaught;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    uncaught = linesWithMessage(logLines(window), QStringLiteral("未处理的异步错误"));
    return !uncaught.isEmpty();
  }, testing::kWaitLimitMs));
  EXPECT_EQ(logLineFieldsOf(uncaught.last()).value("task", ""), "playback settings");
  QTest::qWait(50);
  EXPECT_EQ(writer->writes(), 4) << "nothing after the refused write";
  EXPECT_FALSE(form->isDismissed()) << "the dialog stays open";
  EXPECT_TRUE(messages->isEmpty());
  const SharedPreferences stored = valueOfTask(SharedPreferences::getInstance(preferences));
  EXPECT_EQ(stored.getBool("desktop_auto_play"), true);
  EXPECT_EQ(stored.getBool("desktop_auto_switch_source"), true);
  EXPECT_EQ(stored.getBool("desktop_hardware_decode"), true);
  for (const char* key : {"video_auto_skip_opening", "video_auto_skip_ending",
                          "video_skip_opening_seconds", "video_skip_ending_seconds"}) {
    EXPECT_FALSE(stored.get(key).has_value()) << key;
  }

  // The dialog can save again once the store writes.
  writer->refuse(-1);
  const QPointer<ModalOverlay> open(form);
  click(form, "playbackSave");
  ASSERT_TRUE(QTest::qWaitFor([&] { return open.isNull() || open->isDismissed(); }, testing::kWaitLimitMs));
  const SharedPreferences saved = valueOfTask(SharedPreferences::getInstance(preferences));
  EXPECT_EQ(saved.getBool("video_auto_skip_opening"), false);
  EXPECT_EQ(saved.getInt("video_skip_ending_seconds"), 60);
}

TEST_F(ProfileSettingsFlowsTest, APageDestroyedWhileItWaitsShowsNothingAfterwards) {
  auto answer = std::make_shared<platform::Completion<std::optional<QString>>>();
  auto asked = std::make_shared<int>(0);
  adjustPage = [answer, asked](ProfileScreenServices& services) {
    services.chooseSaveFile = [answer, asked](SaveFileRequest) {
      return heldSaveFileAnswer(*answer, asked);
    };
  };
  QTemporaryDir target;
  const QString exported = QDir(target.path()).filePath(QStringLiteral("late.zip"));
  offerUpdate();
  struct Case {
    const char* name;
    const char* tile;
    std::function<void()> before;
    std::function<bool()> waiting;
    std::function<void()> after;
  };
  int metaBefore = 0;
  int historyBefore = 0;
  const std::vector<Case> cases = {
      {"the synchronisation", "settingsItemSync",
       [&] {
         historyBefore = sealedRequests(kSettingsHistoryPath);
         hold("GET", kSettingsHistoryPath);
       },
       [&] { return sealedRequests(kSettingsHistoryPath) > historyBefore; },
       [&] { release("GET", kSettingsHistoryPath); }},
      {"the update check", "settingsItemUpdate",
       [&] {
         metaBefore = plainRequests(kSettingsMetaPath);
         hold("GET", kSettingsMetaPath);
       },
       [&] { return plainRequests(kSettingsMetaPath) > metaBefore; },
       [&] { release("GET", kSettingsMetaPath); }},
      {"the metadata of the about dialog", "settingsItemAbout",
       [&] {
         metaBefore = plainRequests(kSettingsMetaPath);
         hold("GET", kSettingsMetaPath);
       },
       [&] { return plainRequests(kSettingsMetaPath) > metaBefore; },
       [&] { release("GET", kSettingsMetaPath); }},
      {"the export's destination", "settingsItemExport", [] {}, [&] { return *asked == 1; },
       [&] { answer->complete(exported); }},
      {"the open playback dialog", "settingsItemPlayback", [] {},
       [&] { return host->findChild<ModalOverlay*>(QStringLiteral("playbackDialog")) != nullptr; }, [] {}},
      {"the open close-behaviour dialog", "settingsItemClose", [] {},
       [&] { return host->findChild<ModalOverlay*>(QStringLiteral("closeBehaviourDialog")) != nullptr; },
       [] {}},
      {"the open font dialog", "settingsItemFont", [] {},
       [&] { return host->findChild<ModalOverlay*>(QStringLiteral("fontDialog")) != nullptr; }, [] {}},
      {"the open about dialog", "settingsItemAbout", [] {},
       [&] { return host->findChild<ModalOverlay*>(QStringLiteral("aboutDialog")) != nullptr; }, [] {}},
  };
  ProfileScreen* signedInPage = makeSettings();
  signIn(signedInPage);
  delete signedInPage;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileScreen* page = makeSettings();
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->isSignedIn(); }, testing::kWaitLimitMs));
    c.before();
    messages->clear();
    click(page, c.tile);
    ASSERT_TRUE(QTest::qWaitFor(c.waiting, testing::kWaitLimitMs));
    const QStringList shown = *messages;
    delete page;
    c.after();
    QTest::qWait(150);
    EXPECT_EQ(*messages, shown) << "no message after the page went";
    EXPECT_TRUE(host->findChildren<ModalOverlay*>().isEmpty()) << "no dialog";
    EXPECT_TRUE(host->findChildren<PCUpdateDialog*>().isEmpty());
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(exported); }, testing::kWaitLimitMs))
      << "the export itself goes on to its end";
  EXPECT_FALSE(store().get("desktop_window_close_action").has_value());
  EXPECT_FALSE(store().get("desktop_font_family").has_value());
}

TEST_F(ProfileSettingsFlowsTest, DialogsKeepTheirWidthWhateverTheirContent) {
  ProfileScreen* page = makeSettings();
  const struct {
    const char* tile;
    const char* dialog;
    int width;
  } cases[] = {
      {"settingsItemClose", "closeBehaviourDialog", metrics::profile::kFeedbackDialogWidth},
      {"settingsItemPlayback", "playbackDialog", metrics::profile::kFeedbackDialogWidth},
      {"settingsItemFont", "fontDialog",
       metrics::profile::kFontDialogContentWidth + 2 * metrics::profile::kDialogPadding},
      {"settingsItemAbout", "aboutDialog", metrics::profile::kFormDialogWidth},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog);
    click(page, c.tile);
    ModalOverlay* shown = dialog(page, c.dialog);
    ASSERT_NE(shown, nullptr);
    QTest::qWait(20);
    EXPECT_EQ(shown->card()->width(), c.width);
    if (auto* families = shown->findChild<ResponsiveGrid*>(QStringLiteral("fontFamilies"))) {
      EXPECT_EQ(families->columns(), 2) << "two families a row in the 520 wide content";
    }
    shown->dismiss();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !anyDialogOn(page); }, testing::kWaitLimitMs));
  }
}

}  // namespace
}  // namespace vorn::testing
