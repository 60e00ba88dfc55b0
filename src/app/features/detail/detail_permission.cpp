// Who may start playback: the source's access level and the VIP status for
// signed-in users, the guest configuration and the local quota for guests;
// the refusal overlay with its actions and dialogs.
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/features/detail/detail_rules.h"
#include "app/features/detail/detail_screen.h"
#include "app/services/api/api_service.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/session/auth_service.h"
#include "app/theme/app_icons.h"
#include "app/theme/detail_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/theme/themed_widget.h"
#include "app/utils/iso_date_time.h"
#include "app/ui/label_text_color.h"
#include "app/ui/message_dialog.h"
#include "app/ui/plain_text_label.h"

namespace vorn {

using platform::AliveToken;
using namespace detail_rules;

namespace {

Json refusal(const char* title, const char* message, const char* action = nullptr) {
  Json map = Json::object();
  map["title"] = title;
  map["message"] = message;
  if (action) map["action"] = action;
  return map;
}

QString textMember(const Json& map, const char* key) {
  const auto value = firstPresent(map, {key});
  return value ? textOf(*value) : QString();
}

// The dark layer of the overlay over the player area.
class PermissionOverlay : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), QColor::fromRgba(detail_metrics::kPermissionShade));
  }
};

QPushButton* overlayButton(const QString& text, const char* name, const char* role,
                           QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  if (role) button->setProperty("buttonRole", QString::fromLatin1(role));
  return button;
}

}  // namespace

bool DetailScreen::hasAccessToken() const { return services_.auth->isLoggedIn(); }

bool DetailScreen::isActiveVip() const { return services_.auth->isVip(); }

Json DetailScreen::guestConfig() const { return state_.guestConfig; }

QCoro::Task<void> DetailScreen::refreshVipStatus() {
  if (!hasAccessToken()) co_return;
  auto refresh = services_.auth->loadVipStatus();
  co_await std::move(refresh);
}

QCoro::Task<std::optional<Json>> DetailScreen::checkPlaybackPermission(std::int64_t episodeIndex,
                                                                      std::int64_t sourceIndex) {
  const AliveToken alive = lifetime_.token();
  const auto sourceCount = static_cast<std::int64_t>(state_.playSources.size());
  const auto episodeCount = static_cast<std::int64_t>(state_.episodes.size());
  if (sourceIndex < 0 || sourceIndex >= sourceCount || episodeIndex < 0 ||
      episodeIndex >= episodeCount) {
    co_return refusal("无法播放", "当前播放内容不存在，请稍后重试。");
  }
  auto refresh = refreshVipStatus();
  co_await std::move(refresh);
  if (!alive) co_return std::nullopt;
  const Json& source = state_.playSources[sourceIndex];
  const auto level = firstPresent(source, {"access_level"});
  const QString accessLevel = level ? textOf(*level).toLower() : QStringLiteral("free");
  const bool signedIn = hasAccessToken();
  if (accessLevel == QStringLiteral("login") && !signedIn) {
    co_return refusal("需要登录", "该线路需要登录后才能观看。", "login");
  }
  if (accessLevel == QStringLiteral("vip") && !signedIn) {
    co_return refusal("VIP专属线路", "该线路仅对VIP会员开放，请先登录。", "login");
  }
  if ((accessLevel == QStringLiteral("vip") || tvVipOnly(guestConfig())) && signedIn &&
      !isActiveVip()) {
    co_return refusal("VIP专享线路", "当前内容需要VIP会员权限，请开通VIP后继续观看。", "vip");
  }
  if (signedIn) co_return std::nullopt;
  auto guest = checkGuestPlaybackPermission();
  co_return co_await std::move(guest);
}

QCoro::Task<std::optional<Json>> DetailScreen::checkGuestPlaybackPermission() {
  if (hasAccessToken()) co_return std::nullopt;
  // The counters of the store decide, not the zeros the page starts with.
  const AliveToken alive = lifetime_.token();
  const platform::Completion<void> loaded = guestConfigLoaded_;
  co_await loaded;
  if (!alive) co_return std::nullopt;
  const Json config = guestConfig();
  if (!guestViewingEnabled(config)) {
    co_return refusal("请先登录", "当前已关闭游客观看，请先登录后再观看。", "login");
  }
  const std::int64_t freeViews = guestSetting(config, "free_videos_count", 3);
  if (state_.guestFreeUsed >= freeViews && !isGuestUnlockValid()) {
    const std::int64_t ads = guestSetting(config, "ads_per_unlock", 1);
    const std::int64_t perUnlock = guestSetting(config, "videos_per_unlock", 5);
    Json map = Json::object();
    map["title"] = "观看次数已用完";
    map["message"] = (QStringLiteral("看%1次广告即可获得%2次观看权限。").arg(ads).arg(perUnlock))
                         .toStdString();
    map["action"] = "guest_unlock";
    map["remaining"] = 0;
    co_return map;
  }
  co_return std::nullopt;
}

bool DetailScreen::isGuestUnlockValid() const {
  if (state_.guestWatchCount < 1) return false;
  const std::int64_t minutes = guestSetting(guestConfig(), "unlock_duration_minutes", 60);
  if (minutes <= 0 || !state_.guestUnlockTime) return true;
  return wholeMinutesBetween(*state_.guestUnlockTime, now()) < minutes;
}

std::int64_t DetailScreen::guestRemainingCount() const {
  const std::int64_t freeViews = guestSetting(guestConfig(), "free_videos_count", 3);
  if (state_.guestFreeUsed < freeViews) return freeViews - state_.guestFreeUsed;
  return isGuestUnlockValid() ? state_.guestWatchCount : 0;
}

QCoro::Task<void> DetailScreen::consumeGuestPlayback() {
  if (hasAccessToken() || state_.guestPlaybackConsumed) co_return;
  // Set before the first wait: the reports that follow count nothing.
  state_.guestPlaybackConsumed = true;
  const std::int64_t freeViews = guestSetting(guestConfig(), "free_videos_count", 3);
  std::string key;
  std::int64_t value = 0;
  if (state_.guestFreeUsed < freeViews) {
    key = "guest_free_used";
    value = ++state_.guestFreeUsed;
  } else if (state_.guestWatchCount > 0) {
    key = "guest_watch_count";
    value = --state_.guestWatchCount;
  } else {
    co_return;
  }
  auto open = SharedPreferences::getInstance(*services_.preferences);
  SharedPreferences store = co_await std::move(open);
  auto write = store.setInt(std::move(key), value);
  co_await std::move(write);
}

namespace {

std::int64_t storedInt(const SharedPreferences& store, std::string_view key) {
  try {
    return store.getInt(key).value_or(0);
  } catch (...) {
    return 0;
  }
}

std::optional<std::chrono::system_clock::time_point> storedTime(const SharedPreferences& store,
                                                                std::string_view key) {
  const auto value = store.get(key);
  if (!value || !value->is_string()) return std::nullopt;
  const auto time = parseIsoDateTime(QString::fromStdString(value->get<std::string>()));
  if (!time) return std::nullopt;
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(time->toMSecsSinceEpoch()));
}

}  // namespace

QCoro::Task<void> DetailScreen::loadGuestConfig() {
  platform::Completion<void> loaded = guestConfigLoaded_;
  try {
    auto read = readGuestConfig();
    co_await std::move(read);
  } catch (...) {
    loaded.complete();
    throw;
  }
  loaded.complete();
}

QCoro::Task<void> DetailScreen::readGuestConfig() {
  const AliveToken alive = lifetime_.token();
  ApiService* api = services_.api;
  DesktopPreferences* preferences = services_.preferences;
  Json config;
  try {
    auto fetch = api->fetchGuestConfig();
    config = co_await std::move(fetch);
  } catch (...) {
    config = ApiService::defaultGuestConfig();
  }
  if (!alive) co_return;
  auto open = SharedPreferences::getInstance(*preferences);
  SharedPreferences store = co_await std::move(open);
  if (!alive) co_return;
  auto unlockTime = storedTime(store, "guest_unlock_time");
  std::int64_t watchCount = storedInt(store, "guest_watch_count");
  const std::int64_t minutes = guestSetting(config, "unlock_duration_minutes", 60);
  if (watchCount > 0 && minutes > 0 && unlockTime &&
      wholeMinutesBetween(*unlockTime, now()) >= minutes) {
    watchCount = 0;
    unlockTime.reset();
    auto removeCount = store.remove("guest_watch_count");
    co_await std::move(removeCount);
    auto removeTime = store.remove("guest_unlock_time");
    co_await std::move(removeTime);
    if (!alive) co_return;
  }
  state_.guestConfig = config;
  state_.guestFreeUsed = storedInt(store, "guest_free_used");
  state_.guestWatchCount = watchCount;
  state_.guestUnlockTime = unlockTime;
  rebuild();
}

QCoro::Task<void> DetailScreen::showPermissionMessage(Json map) {
  if (lifetime_.ended()) co_return;
  state_.permissionMessage = std::move(map);
  rebuild();
}

void DetailScreen::buildOverlay() {
  retirePart(overlay_);
  if (!state_.permissionMessage) return;
  const Json& map = *state_.permissionMessage;
  const QString action = textMember(map, "action");
  overlay_ = new PermissionOverlay(playerArea_);
  overlay_->setObjectName(QStringLiteral("permissionOverlay"));
  auto* outer = new QVBoxLayout(overlay_);
  outer->setAlignment(Qt::AlignCenter);
  auto* column = new QWidget(overlay_);
  column->setMaximumWidth(metrics::kPermissionOverlayMaxWidth);
  outer->addWidget(column, 0, Qt::AlignCenter);
  auto* layout = new QVBoxLayout(column);
  layout->setAlignment(Qt::AlignHCenter);

  auto* icon = new QLabel(column);
  icon->setObjectName(QStringLiteral("permissionIcon"));
  const AppIcon shape = action == QStringLiteral("vip")            ? AppIcon::trophy
                        : action == QStringLiteral("guest_unlock") ? AppIcon::play
                                                                   : AppIcon::person;
  icon->setProperty("permissionIconShape", static_cast<int>(shape));
  icon->setPixmap(AppIcons::icon(shape, QColor::fromRgba(detail_metrics::kPermissionText),
                                 metrics::kPermissionIconSize)
                      .pixmap(metrics::kPermissionIconSize, metrics::kPermissionIconSize));
  layout->addWidget(icon, 0, Qt::AlignHCenter);

  QString title = textMember(map, "title");
  if (!map.contains("title")) title = QStringLiteral("无法播放");
  auto* titleLabel = plainTextLabel(title, column);
  titleLabel->setObjectName(QStringLiteral("permissionTitle"));
  QString message = textMember(map, "message");
  if (action == QStringLiteral("guest_unlock")) {
    if (!map.contains("message")) message = QStringLiteral("观看激励广告即可获得观看次数");
    message = QStringLiteral("您当前没有观看权限\n当前剩余观看次数：") +
              QString::number(guestRemainingCount()) + QStringLiteral(" 次\n") + message;
  }
  auto* messageLabel = plainTextLabel(message, column);
  messageLabel->setObjectName(QStringLiteral("permissionMessage"));
  messageLabel->setAlignment(Qt::AlignCenter);
  messageLabel->setWordWrap(true);
  setLabelTextColor(titleLabel, QColor::fromRgba(detail_metrics::kPermissionText));
  setLabelTextColor(messageLabel, QColor::fromRgba(detail_metrics::kPermissionMessage));
  themedFont(titleLabel, metrics::kPermissionTitleSize, 700);
  themedFont(messageLabel, metrics::kPermissionMessageSize);
  layout->addWidget(titleLabel, 0, Qt::AlignHCenter);
  layout->addWidget(messageLabel);

  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addStretch(1);
  if (action == QStringLiteral("login")) {
    auto* login = overlayButton(QStringLiteral("去登录"), "permissionLoginButton", nullptr, column);
    connect(login, &QPushButton::clicked, this, [this] { forget(openLoginAndRetry(), "login"); });
    row->addWidget(login);
  } else if (action == QStringLiteral("vip")) {
    auto* mobile =
        overlayButton(QStringLiteral("去手机端"), "permissionMobileButton", nullptr, column);
    connect(mobile, &QPushButton::clicked, this,
            [this] { forget(showMobileAdUnlock(), "mobile unlock"); });
    row->addWidget(mobile);
    row->addSpacing(metrics::kPermissionButtonGap);
    auto* refresh =
        overlayButton(QStringLiteral("刷新会员状态"), "permissionRefreshVipButton", "outlined", column);
    connect(refresh, &QPushButton::clicked, this,
            [this] { forget(refreshVipAndRetry(), "VIP refresh"); });
    row->addWidget(refresh);
  } else if (action == QStringLiteral("guest_unlock")) {
    auto* unlock =
        overlayButton(QStringLiteral("看广告解锁"), "permissionUnlockButton", nullptr, column);
    connect(unlock, &QPushButton::clicked, this,
            [this] { forget(showGuestUnlockUnavailable(), "guest unlock"); });
    row->addWidget(unlock);
  }
  if (row->count() > 1) row->addSpacing(metrics::kPermissionButtonGap);
  auto* close = overlayButton(QStringLiteral("关闭"), "permissionCloseButton", "text", column);
  connect(close, &QPushButton::clicked, this, [this] {
    state_.permissionMessage.reset();
    rebuild();
  });
  row->addWidget(close);
  row->addStretch(1);
  layout->addLayout(row);
  playerStack_->addWidget(overlay_);
  overlay_->raise();
}

QCoro::Task<void> DetailScreen::openLoginAndRetry() {
  const AliveToken alive = lifetime_.token();
  state_.permissionMessage.reset();
  rebuild();
  if (onOpenLogin_) {
    auto login = onOpenLogin_();
    co_await std::move(login);
  }
  if (!alive) co_return;
  auto retry = retryPlaybackAfterLogin();
  co_await std::move(retry);
}

QCoro::Task<void> DetailScreen::retryPlaybackAfterLogin() {
  const AliveToken alive = lifetime_.token();
  if (!hasAccessToken()) co_return;
  auto refresh = refreshVipStatus();
  co_await std::move(refresh);
  if (!alive || state_.currentEpisodeIndex < 0) co_return;
  auto play = playVideo();
  co_await std::move(play);
}

QCoro::Task<void> DetailScreen::refreshVipAndRetry() {
  const AliveToken alive = lifetime_.token();
  state_.permissionMessage.reset();
  rebuild();
  auto refresh = refreshVipStatus();
  co_await std::move(refresh);
  if (!alive || state_.currentEpisodeIndex < 0) co_return;
  if (isActiveVip()) {
    auto play = playVideo();
    co_await std::move(play);
    co_return;
  }
  auto show = showPermissionMessage(
      refusal("会员线路", "会员状态尚未同步，请在手机端完成广告领取后再刷新。", "vip"));
  co_await std::move(show);
}

QCoro::Task<void> DetailScreen::showMobileAdUnlock() {
  if (lifetime_.ended() || !services_.theme) co_return;
  MessageDialogContent dialogMessage;
  dialogMessage.objectName = QStringLiteral("mobileAdUnlockDialog");
  dialogMessage.title = QStringLiteral("手机端看广告获取会员");
  dialogMessage.text = QStringLiteral(
      "Windows端暂未接入激励广告，请到手机端观看完整广告获取会员。获取成功后返回PC端，"
      "点击“刷新会员状态”即可继续观看。");
  dialogMessage.buttons = {
      {QStringLiteral("知道了"), QStringLiteral("mobileAdUnlockOkButton"), true}};
  auto dialog = showMessageDialog(this, *services_.theme, std::move(dialogMessage));
  co_await std::move(dialog);
}

QCoro::Task<void> DetailScreen::showGuestUnlockUnavailable() {
  const AliveToken alive = lifetime_.token();
  if (!services_.theme) co_return;
  MessageDialogContent dialogMessage;
  dialogMessage.objectName = QStringLiteral("guestUnlockDialog");
  dialogMessage.title = QStringLiteral("看广告解锁");
  dialogMessage.text = QStringLiteral(
      "Windows端暂未接入激励广告，请在手机端观看完整广告解锁。解锁权限同步后可在PC端继续观看。");
  dialogMessage.buttons = {
      {QStringLiteral("稍后再说"), QStringLiteral("guestUnlockLaterButton"), false},
      {QStringLiteral("注册登录"), QStringLiteral("guestUnlockLoginButton"), true}};
  auto dialog = showMessageDialog(this, *services_.theme, std::move(dialogMessage));
  const std::optional<int> pressed = co_await std::move(dialog);
  if (!alive || pressed != 1) co_return;
  auto login = openLoginAndRetry();
  co_await std::move(login);
}

}  // namespace vorn
