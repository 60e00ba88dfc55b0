// The settings face of the profile page: its tiles and what each one does.
#include <QButtonGroup>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "app/app_context.h"
#include "app/config/build_settings.h"
#include "app/models/pc_update_info.h"
#include "app/features/account/profile_dialog_frame.h"
#include "app/features/account/profile_screen.h"
#include "app/features/shell/shell_dependencies.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/preferences/boss_key_service.h"
#include "app/services/preferences/desktop_font_scale_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/preferences/window_close_preference_service.h"
#include "app/services/sync/cloud_sync_service.h"
#include "app/services/update/pc_app_meta_service.h"
#include "app/services/update/pc_update_service.h"
#include "app/theme/profile_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/utils/json_text.h"
#include "app/utils/safe_error.h"
#include "app/features/settings/boss_key_settings.h"
#include "app/features/settings/font_settings_panel.h"
#include "app/ui/file_dialog_choice.h"
#include "app/ui/modal_overlay.h"
#include "app/features/settings/pc_update_dialog.h"
#include "platform/async/completion.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/json.h"

namespace vorn {

namespace pm = metrics::profile;
using platform::AliveToken;

namespace {

constexpr int kSettingsTileGap = 12;

// The playback preferences in the order they are written.
struct PlaybackValues {
  bool autoPlay = true;
  bool autoSwitchSource = true;
  bool hardwareDecode = false;
  bool skipOpening = false;
  bool skipEnding = false;
  std::int64_t openingSeconds = 30;
  std::int64_t endingSeconds = 60;
};

PlaybackValues readPlaybackValues(const SharedPreferences& store) {
  PlaybackValues values;
  values.autoPlay = store.getBool("desktop_auto_play").value_or(true);
  values.autoSwitchSource = store.getBool("desktop_auto_switch_source").value_or(true);
  values.hardwareDecode = store.getBool("desktop_hardware_decode").value_or(false);
  values.skipOpening = store.getBool("video_auto_skip_opening").value_or(false);
  values.skipEnding = store.getBool("video_auto_skip_ending").value_or(false);
  values.openingSeconds = store.getInt("video_skip_opening_seconds").value_or(30);
  values.endingSeconds = store.getInt("video_skip_ending_seconds").value_or(60);
  return values;
}

// Writes the seven keys in order, each after the one before; a refused write
// stops the rest.
QCoro::Task<void> writePlaybackValues(SharedPreferences store, PlaybackValues values) {
  const std::pair<const char*, bool> switches[] = {
      {"desktop_auto_play", values.autoPlay},
      {"desktop_auto_switch_source", values.autoSwitchSource},
      {"desktop_hardware_decode", values.hardwareDecode},
      {"video_auto_skip_opening", values.skipOpening},
      {"video_auto_skip_ending", values.skipEnding}};
  for (const auto& [key, value] : switches) {
    auto writing = store.setBool(key, value);
    co_await std::move(writing);
  }
  auto opening = store.setInt("video_skip_opening_seconds", values.openingSeconds);
  co_await std::move(opening);
  auto ending = store.setInt("video_skip_ending_seconds", values.endingSeconds);
  co_await std::move(ending);
}

// The title over the subtitle of a playback dialog row.
QVBoxLayout* playbackRowTexts(const AppThemeData& theme, const QString& title,
                              const QString& subtitle, QWidget* parent) {
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* heading = new QLabel(title, parent);
  heading->setFont(theme.font(pm::kSettingRowTitleSize, 600));
  setProfileLabelColour(heading, theme.colors.textPrimary);
  auto* detail = new QLabel(subtitle, parent);
  detail->setFont(theme.font(pm::kSettingRowSubtitleSize, 400));
  detail->setWordWrap(true);
  setProfileLabelColour(detail, theme.colors.textSecondary);
  texts->addWidget(heading);
  texts->addWidget(detail);
  return texts;
}

QString closeSubtitle(WindowClosePreference preference) {
  switch (preference) {
    case WindowClosePreference::exitApplication: return QStringLiteral("关闭时直接退出程序");
    case WindowClosePreference::minimizeToTray: return QStringLiteral("关闭时最小化到系统托盘");
    case WindowClosePreference::askEveryTime: break;
  }
  return QStringLiteral("每次关闭时询问处理方式");
}

// The system's save dialog, opened in the request's folder with its proposed
// name; the page goes on while it is open.
QCoro::Task<std::optional<QString>> systemSaveFileDialog(QWidget* parent, SaveFileRequest request) {
  QStringList filters;
  for (const QString& extension : request.extensions) filters << QStringLiteral("*.") + extension;
  auto* dialog =
      new QFileDialog(parent, request.title, request.folder, filters.join(QLatin1Char(' ')));
  dialog->setObjectName(QStringLiteral("exportSaveFileDialog"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->selectFile(request.proposedName);
  // An accepted dialog with an empty name chose nothing.
  std::optional<QString> chosen = co_await chooseInFileDialog(dialog);
  if (chosen && chosen->isEmpty()) co_return std::nullopt;
  co_return chosen;
}

}  // namespace

// ---- layout ----

QString ProfileScreen::fontScaleLabel() const {
  if (!services_.context) return {};
  const DesktopFontScaleService& fonts = services_.context->fontScale();
  const DesktopFontScaleInfo& size = infoOf(fonts.value());
  return infoOf(fonts.family()).label + QStringLiteral(" · ") + infoOf(fonts.weight()).label +
         QStringLiteral(" · ") + size.label + QStringLiteral("（") +
         QString::number(std::lround(size.factor * 100)) + QStringLiteral("%）");
}

QWidget* ProfileScreen::buildSettingsContent(QWidget* parent) {
  auto* content = new QWidget(parent);
  content->setObjectName(QStringLiteral("settingsContent"));
  auto* rows = new QVBoxLayout(content);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(28);
  struct Tile {
    AppIcon icon;
    QString title;
    QString subtitle;
    const char* name;
    QCoro::Task<void> (ProfileScreen::*action)();
  };
  const auto section = [&](const QString& title, const std::vector<Tile>& tiles) {
    auto* block = new QVBoxLayout;
    block->setSpacing(12);
    block->addWidget(buildSectionTitle(title, content));
    auto* grid = new ResponsiveGrid(pm::kMenuWideWidth, 2, 1, kSettingsTileGap, content);
    grid->setObjectName(QStringLiteral("settingsGrid"));
    for (const Tile& tile : tiles) {
      auto* widget = new ProfileTile(theme_, tile.icon, tile.title, tile.subtitle, {});
      widget->setNames(QString::fromLatin1(tile.name));
      const auto action = tile.action;
      connect(widget, &QAbstractButton::clicked, this,
              [this, action, label = tile.name] { start((this->*action)(), label); });
      grid->addItem(widget);
    }
    block->addWidget(grid);
    rows->addLayout(block);
  };
  section(QStringLiteral("播放"), {{AppIcon::play, QStringLiteral("播放设置"),
                                   QStringLiteral("自动播放、跳过片头和播放体验"),
                                   "settingsItemPlayback", &ProfileScreen::showPlaybackSettings}});
  section(QStringLiteral("账号与同步"),
          {{AppIcon::person, QStringLiteral("账号设置"), QStringLiteral("头像、昵称、密码与密保"),
            "settingsItemAccount", &ProfileScreen::showAccountDialog},
           {AppIcon::refresh, QStringLiteral("云端同步"), QStringLiteral("同步收藏、历史和观看统计"),
            "settingsItemSync", &ProfileScreen::syncData}});
  section(QStringLiteral("通用"),
          {{AppIcon::dragArrows, QStringLiteral("老板键"),
            QStringLiteral("设置全局快捷键，快速隐藏或恢复窗口"), "settingsItemBossKey",
            &ProfileScreen::showBossKeySettings},
           {AppIcon::exit, QStringLiteral("退出方式"), closeSubtitle(closePreference_),
            "settingsItemClose", &ProfileScreen::showWindowCloseSettings},
           {AppIcon::sun, QStringLiteral("主题外观"), QStringLiteral("日间、深色或跟随系统"),
            "settingsItemAppearance", &ProfileScreen::openAppearanceSettings},
           {AppIcon::badge, QStringLiteral("字体设置"), fontScaleLabel(), "settingsItemFont",
            &ProfileScreen::showFontSettings},
           {AppIcon::refresh, QStringLiteral("清理缓存"), QStringLiteral("清理图片缓存和更新临时文件"),
            "settingsItemCache", &ProfileScreen::clearCache}});
  section(QStringLiteral("关于"),
          {{AppIcon::openInBrowser, QStringLiteral("检查更新"),
            QStringLiteral("检查 ") + inputs_.appName + QStringLiteral(" 是否有新版本"),
            "settingsItemUpdate", &ProfileScreen::checkForUpdates},
           {AppIcon::film, QStringLiteral("关于 ") + inputs_.appName, QStringLiteral("版本信息与应用说明"),
            "settingsItemAbout", &ProfileScreen::showAboutDialog},
           {AppIcon::bookmark, QStringLiteral("导出诊断文件"),
            QStringLiteral("导出日志和崩溃文件，便于排查播放和登录问题"), "settingsItemExport",
            &ProfileScreen::exportLogs}});
  return content;
}

void ProfileScreen::hideSnackBar() {
  if (services_.hideMessage) services_.hideMessage();
}

// ---- close behaviour ----

QCoro::Task<void> ProfileScreen::loadWindowClosePreference() {
  const AliveToken alive = lifetime_.token();
  WindowClosePreferenceService& service = services_.context->windowClosePreference();
  WindowClosePreference loaded = WindowClosePreference::askEveryTime;
  try {
    loaded = co_await service.load();
  } catch (...) {
    co_return;  // askEveryTime stays
  }
  if (!alive.alive()) co_return;
  closePreference_ = loaded;
  if (inputs_.settingsMode) rebuild();
}

QCoro::Task<void> ProfileScreen::showWindowCloseSettings() {
  const AliveToken alive = lifetime_.token();
  const ProfileDialogFrame frame =
      makeProfileDialog(dialogHost(), theme_, QStringLiteral("closeBehaviourDialog"),
                        QStringLiteral("退出方式"), true, pm::kFeedbackDialogWidth);
  auto* choices = new QButtonGroup(frame.card);
  const struct {
    WindowClosePreference preference;
    AppIcon icon;
    const char* title;
    const char* subtitle;
    const char* name;
  } options[] = {
      {WindowClosePreference::askEveryTime, AppIcon::notifications, "每次询问",
       "每次点击关闭按钮时显示处理方式", "closeChoiceAsk"},
      {WindowClosePreference::minimizeToTray, AppIcon::minimizeToTray, "最小化到系统托盘",
       "关闭窗口但保留后台运行，可从托盘重新打开", "closeChoiceTray"},
      {WindowClosePreference::exitApplication, AppIcon::exit, "直接退出程序",
       "保存当前播放进度并完全退出程序", "closeChoiceExit"},
  };
  auto* cards = new QVBoxLayout;
  cards->setSpacing(pm::kChoiceSpacing);
  for (const auto& option : options) {
    auto* choice = new ProfileChoiceCard(theme_, option.icon, QString::fromUtf8(option.title),
                                         QString::fromUtf8(option.subtitle), frame.card);
    choice->setObjectName(QString::fromLatin1(option.name));
    choice->setChecked(option.preference == closePreference_);
    choices->addButton(choice, static_cast<int>(option.preference));
    cards->addWidget(choice);
  }
  frame.body->addLayout(cards);
  auto result = std::make_shared<std::optional<WindowClosePreference>>();
  QPushButton* cancel = addProfileDialogButton(frame, QStringLiteral("取消"),
                                               QStringLiteral("closeBehaviourCancel"),
                                               DialogButtonRole::text);
  QPushButton* save = addProfileDialogButton(frame, QStringLiteral("保存设置"),
                                             QStringLiteral("closeBehaviourSave"),
                                             DialogButtonRole::primary);
  connect(cancel, &QPushButton::clicked, frame.overlay, &ModalOverlay::dismiss);
  connect(save, &QPushButton::clicked, frame.overlay, [choices, result, overlay = frame.overlay] {
    *result = static_cast<WindowClosePreference>(choices->checkedId());
    overlay->dismiss();
  });
  frame.overlay->open();
  co_await frame.overlay->closed();
  if (!alive.alive() || !*result) co_return;
  const WindowClosePreference chosen = **result;
  WindowClosePreferenceService& service = services_.context->windowClosePreference();
  co_await service.save(chosen);
  if (!alive.alive()) co_return;
  closePreference_ = chosen;
  rebuild();
  showSnackBar(QStringLiteral("退出方式已更新"));
}

// ---- playback ----

QCoro::Task<void> ProfileScreen::showPlaybackSettings() {
  const AliveToken alive = lifetime_.token();
  DesktopPreferences& preferences =
      services_.preferences ? *services_.preferences : services_.context->preferences();
  auto opening = SharedPreferences::getInstance(preferences);
  SharedPreferences store = co_await std::move(opening);
  if (!alive.alive()) co_return;
  auto working = std::make_shared<PlaybackValues>(readPlaybackValues(store));
  const AppThemeData& theme = theme_.theme();
  const ProfileDialogFrame frame =
      makeProfileDialog(dialogHost(), theme_, QStringLiteral("playbackDialog"), QStringLiteral("播放设置"),
                        true, pm::kFeedbackDialogWidth);
  auto* content = new QWidget;
  auto* rows = new QVBoxLayout(content);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(pm::kSettingRowSpacing);
  const struct {
    AppIcon icon;
    const char* title;
    const char* subtitle;
    const char* name;
    bool PlaybackValues::*value;
  } switches[] = {
      {AppIcon::play, "自动播放", "打开详情页后自动播放当前视频", "playbackAutoPlay",
       &PlaybackValues::autoPlay},
      {AppIcon::refresh, "播放失败自动切换线路", "当前线路无法播放时尝试其他线路",
       "playbackAutoSwitch", &PlaybackValues::autoSwitchSource},
      {AppIcon::highDefinition, "硬件解码",
       "使用显卡解码可降低 CPU 占用，但可能存在设备或驱动兼容风险", "playbackHardwareDecode",
       &PlaybackValues::hardwareDecode},
      {AppIcon::timer, "自动跳过片头", "播放开始后自动跳过设定时长", "playbackSkipOpening",
       &PlaybackValues::skipOpening},
      {AppIcon::film, "自动跳过片尾", "接近片尾时自动播放下一集", "playbackSkipEnding",
       &PlaybackValues::skipEnding},
  };
  for (const auto& row : switches) {
    auto* line = new QHBoxLayout;
    line->setSpacing(pm::kSettingRowGap);
    line->addWidget(new ProfileIconBox(row.icon, theme.scheme.primary, pm::kSettingRowIconBox, content),
                    0, Qt::AlignTop);
    line->addLayout(playbackRowTexts(theme, QString::fromUtf8(row.title),
                                     QString::fromUtf8(row.subtitle), content),
                    1);
    auto* toggle = new ProfileSwitch(theme_, content);
    toggle->setObjectName(QString::fromLatin1(row.name));
    toggle->setAccessibleName(QString::fromUtf8(row.title));
    toggle->setChecked((*working).*(row.value));
    connect(toggle, &QAbstractButton::toggled, frame.overlay,
            [working, member = row.value](bool on) { (*working).*member = on; });
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    rows->addLayout(line);
  }
  const struct {
    const char* title;
    const char* name;
    int maximum;
    std::int64_t PlaybackValues::*value;
  } sliders[] = {
      {"片头跳过", "playbackOpening", 120, &PlaybackValues::openingSeconds},
      {"片尾跳过", "playbackEnding", 180, &PlaybackValues::endingSeconds},
  };
  for (const auto& row : sliders) {
    auto* heading = new QHBoxLayout;
    heading->setSpacing(pm::kSettingRowGap);
    heading->addWidget(new ProfileIconBox(AppIcon::timer, theme.scheme.primary,
                                          pm::kSettingRowIconBox, content));
    auto* title = new QLabel(QString::fromUtf8(row.title), content);
    setThemedFont(title, theme_, pm::kSettingRowTitleSize, 600);
    setProfileLabelColour(title, theme.colors.textPrimary);
    heading->addWidget(title, 1);
    auto* value = new QLabel(QStringLiteral("%1秒").arg((*working).*(row.value)), content);
    value->setObjectName(QString::fromLatin1(row.name) + QStringLiteral("Value"));
    setThemedFont(value, theme_, pm::kSettingRowTitleSize, 600);
    setProfileLabelColour(value, theme.scheme.primary);
    heading->addWidget(value);
    rows->addLayout(heading);
    auto* slider = new QSlider(Qt::Horizontal, content);
    slider->setObjectName(QString::fromLatin1(row.name) + QStringLiteral("Slider"));
    slider->setRange(0, row.maximum);
    slider->setSingleStep(5);
    slider->setPageStep(5);
    slider->setValue(static_cast<int>(std::min<std::int64_t>((*working).*(row.value), row.maximum)));
    // The working value lives apart from the slider: a stored length beyond
    // the slider's end stays as it is until the slider moves.
    connect(slider, &QSlider::valueChanged, frame.overlay,
            [slider, value, working, member = row.value](int position) {
              const int snapped = static_cast<int>(std::lround(position / 5.0)) * 5;
              if (snapped != position) {
                slider->setValue(snapped);
                return;
              }
              (*working).*member = snapped;
              value->setText(QStringLiteral("%1秒").arg(snapped));
            });
    auto* indented = new QHBoxLayout;
    indented->setContentsMargins(pm::kSettingRowIconBox + pm::kSettingRowGap, 0, 0, 0);
    indented->addWidget(slider);
    rows->addLayout(indented);
  }
  auto* scroll = new DialogScrollArea(content, pm::kPlaybackDialogMaxHeight, frame.card);
  scroll->setObjectName(QStringLiteral("playbackDialogScroll"));
  frame.body->addWidget(scroll);
  auto saving = std::make_shared<bool>(false);
  QPushButton* cancel = addProfileDialogButton(frame, QStringLiteral("取消"),
                                               QStringLiteral("playbackCancel"),
                                               DialogButtonRole::text);
  QPushButton* save = addProfileDialogButton(frame, QStringLiteral("保存设置"),
                                             QStringLiteral("playbackSave"),
                                             DialogButtonRole::primary);
  const QPointer<ModalOverlay> dialog(frame.overlay);
  connect(cancel, &QPushButton::clicked, frame.overlay, &ModalOverlay::dismiss);
  connect(save, &QPushButton::clicked, this, [this, store, working, dialog, saving]() {
    if (*saving) return;
    *saving = true;
    start(
        [](SharedPreferences store, PlaybackValues values, QPointer<ModalOverlay> dialog,
           std::shared_ptr<bool> saving) -> QCoro::Task<void> {
          try {
            auto writing = writePlaybackValues(store, values);
            co_await std::move(writing);
          } catch (...) {
            *saving = false;  // the dialog stays open and can save again
            throw;
          }
          *saving = false;
          if (dialog && !dialog->isDismissed()) dialog->dismiss();
        }(store, *working, dialog, saving),
        "playback settings");
  });
  frame.overlay->open();
  co_await frame.overlay->closed();
}

// ---- synchronisation, appearance, cache ----

QCoro::Task<void> ProfileScreen::syncData() {
  if (!signedIn_) {
    co_await showLoginDialog();
    co_return;
  }
  const AliveToken alive = lifetime_.token();
  CloudSyncService& sync = services_.context->cloudSync();
  showSnackBar(QStringLiteral("正在同步数据…"));
  bool done = false;
  try {
    done = co_await sync.fullSync();
  } catch (...) {
    done = false;
  }
  if (!alive.alive()) co_return;
  hideSnackBar();
  showSnackBar(done ? QStringLiteral("云端同步完成")
                    : QStringLiteral("同步未完成，请检查网络或登录状态"));
}

QCoro::Task<void> ProfileScreen::openAppearanceSettings() {
  if (!inputs_.onOpenAppearance) co_return;
  auto opening = inputs_.onOpenAppearance();
  co_await std::move(opening);
}

QCoro::Task<void> ProfileScreen::clearCache() {
  if (!inputs_.onClearCache) co_return;
  auto clearing = inputs_.onClearCache();
  co_await std::move(clearing);
}

// ---- boss key ----

QCoro::Task<void> ProfileScreen::showBossKeySettings() {
  auto flow = vorn::showBossKeySettings(
      dialogHost(), theme_, services_.context->bossKey(),
      [this, alive = lifetime_.token()](const QString& text) {
        if (alive.alive()) showSnackBar(text);
      });
  co_await std::move(flow);
}

// ---- fonts ----

QCoro::Task<void> ProfileScreen::showFontSettings() {
  const AliveToken alive = lifetime_.token();
  DesktopFontScaleService& fonts = services_.context->fontScale();
  const ProfileDialogFrame frame = makeProfileDialog(
      dialogHost(), theme_, QStringLiteral("fontDialog"), QStringLiteral("字体设置"), true,
      pm::kFontDialogContentWidth + 2 * pm::kDialogPadding);
  auto* panel = new FontSettingsPanel(theme_, {fonts.value(), fonts.family(), fonts.weight()});
  auto* scroll = new DialogScrollArea(panel, pm::kFontDialogMaxHeight, frame.card);
  scroll->setObjectName(QStringLiteral("fontDialogScroll"));
  frame.body->addWidget(scroll);
  auto applied = std::make_shared<bool>(false);
  QPushButton* reset = addProfileDialogButton(frame, QStringLiteral("恢复默认"),
                                              QStringLiteral("fontReset"), DialogButtonRole::text);
  QPushButton* cancel = addProfileDialogButton(frame, QStringLiteral("取消"),
                                               QStringLiteral("fontCancel"), DialogButtonRole::text);
  QPushButton* apply = addProfileDialogButton(frame, QStringLiteral("应用"),
                                              QStringLiteral("fontApply"), DialogButtonRole::primary);
  connect(reset, &QPushButton::clicked, panel, [panel] { panel->setChoice(DesktopFontChoice{}); });
  connect(cancel, &QPushButton::clicked, frame.overlay, &ModalOverlay::dismiss);
  connect(apply, &QPushButton::clicked, frame.overlay, [applied, overlay = frame.overlay] {
    *applied = true;
    overlay->dismiss();
  });
  // The working values outlive the dialog, which goes when it closes.
  auto working = std::make_shared<DesktopFontChoice>(panel->choice());
  connect(panel, &FontSettingsPanel::choiceChanged, panel,
          [working, panel] { *working = panel->choice(); });
  frame.overlay->open();
  co_await frame.overlay->closed();
  if (!alive.alive() || !*applied) co_return;
  const DesktopFontChoice chosen = *working;
  try {
    auto saving = fonts.saveSettings(chosen.scale, chosen.family, chosen.weight);
    co_await std::move(saving);
  } catch (...) {
    if (!alive.alive()) co_return;
    showSnackBar(QStringLiteral("字体设置保存失败，请重试"));
    co_return;
  }
  if (!alive.alive()) co_return;
  rebuild();
  showSnackBar(QStringLiteral("字体设置已更新"));
}

// ---- updates, about, export ----

QCoro::Task<void> ProfileScreen::checkForUpdates() {
  const AliveToken alive = lifetime_.token();
  PCUpdateService& updates = services_.context->updates();
  showSnackBar(QStringLiteral("正在检查更新…"));
  std::optional<PCUpdateInfo> offer;
  try {
    offer = co_await updates.fetchAvailable();
  } catch (...) {
    offer.reset();
  }
  if (!alive.alive()) co_return;
  hideSnackBar();
  if (!offer) {
    showSnackBar(QStringLiteral("当前已是最新版本"));
    co_return;
  }
  if (services_.showUpdateDialog) {
    auto showing = services_.showUpdateDialog(dialogHost(), *offer);
    co_await std::move(showing);
  } else {
    auto showing = showUpdateDialog(dialogHost(), theme_, *offer, updateDialogServicesOf(*services_.context));
    co_await std::move(showing);
  }
}

QCoro::Task<void> ProfileScreen::showAboutDialog() {
  const AliveToken alive = lifetime_.token();
  const QString version = BuildSettings::versionName();
  std::optional<Json> meta;
  try {
    meta = co_await services_.context->appMeta().fetch();
  } catch (...) {
    meta.reset();
  }
  if (!alive.alive()) co_return;
  QString description;
  if (meta && meta->is_object()) {
    for (const char* key : {"description", "app_description"}) {
      const auto found = meta->find(key);
      if (found == meta->end() || found->is_null()) continue;
      description = jsonTextForm(*found).value_or(QString());
      break;
    }
  }
  const ProfileDialogFrame frame =
      makeProfileDialog(dialogHost(), theme_, QStringLiteral("aboutDialog"),
                        QStringLiteral("关于 ") + inputs_.appName, true, pm::kFormDialogWidth);
  auto* row = new QHBoxLayout;
  auto* versionTitle = new QLabel(QStringLiteral("版本"), frame.card);
  setThemedFont(versionTitle, theme_, pm::kSettingRowTitleSize, 400);
  setProfileLabelColour(versionTitle, theme_, [](const AppThemeData& now) { return now.colors.textSecondary; });
  row->addWidget(versionTitle);
  row->addStretch(1);
  auto* versionLabel = new QLabel(version.isEmpty() ? QStringLiteral("未设置") : version, frame.card);
  versionLabel->setObjectName(QStringLiteral("aboutVersion"));
  setThemedFont(versionLabel, theme_, pm::kSettingRowTitleSize, 600);
  setProfileLabelColour(versionLabel, theme_, [](const AppThemeData& now) { return now.colors.textPrimary; });
  row->addWidget(versionLabel);
  frame.body->addLayout(row);
  if (!description.isEmpty()) {
    // The service's text, escaped, in lines 1.5 high.
    auto* text = new QLabel(frame.card);
    text->setTextFormat(Qt::RichText);
    text->setText(QStringLiteral("<div style=\"line-height: 150%;\">") +
                  description.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
                  QStringLiteral("</div>"));
    text->setObjectName(QStringLiteral("aboutDescription"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setThemedFont(text, theme_, [](const AppThemeData& now) { return now.font(now.dialogContent); });
    setProfileLabelColour(text, theme_, [](const AppThemeData& now) { return now.colors.textSecondary; });
    // Wrapped text inside the overlay gets the height of its lines at the card's width.
    text->setMinimumHeight(text->heightForWidth(pm::kFormDialogWidth - 2 * pm::kDialogPadding));
    frame.body->addWidget(text);
  }
  QPushButton* close = addProfileDialogButton(frame, QStringLiteral("关闭"),
                                              QStringLiteral("aboutDialogClose"),
                                              DialogButtonRole::text);
  connect(close, &QPushButton::clicked, frame.overlay, &ModalOverlay::dismiss);
  frame.overlay->open();
  co_await frame.overlay->closed();
}

QCoro::Task<void> ProfileScreen::exportLogs() {
  const AliveToken alive = lifetime_.token();
  DiagnosticLogService& log = services_.context->diagnosticLog();
  showSnackBar(QStringLiteral("正在打包诊断文件…"));
  SaveFileChooser chooser = services_.chooseSaveFile;
  if (!chooser) {
    const QPointer<QWidget> parent(this);
    chooser = [parent](SaveFileRequest request) {
      return systemSaveFileDialog(parent.data(), std::move(request));
    };
  }
  std::optional<QString> path;
  try {
    auto exporting = log.exportLogs(std::move(chooser));
    path = co_await std::move(exporting);
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    platform::fireAndForget(log.error(QStringLiteral("日志导出失败"), failure),
                            QStringLiteral("export failure line"));
    if (!alive.alive()) co_return;
    hideSnackBar();
    showSnackBar(safeErrorMessage(failure, SafeErrorKind::unknown));
    co_return;
  }
  if (!alive.alive()) co_return;
  hideSnackBar();
  if (path) showSnackBar(QStringLiteral("诊断文件已导出：") + *path);
}

}  // namespace vorn
