#include "app/features/account/profile_screen.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/features/account/profile_rules.h"
#include "app/features/account/sign_out.h"
#include "app/services/api/api_service.h"
#include "app/services/preferences/window_close_preference_service.h"
#include "app/services/session/auth_service.h"
#include "app/theme/profile_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/utils/image_url.h"
#include "app/ui/message_dialog.h"
#include "app/ui/window_message.h"
#include "app/theme/themed_widget.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/json.h"

namespace vorn {

namespace pm = metrics::profile;
using platform::AliveToken;

ProfileScreenServices profileServicesOf(AppContext& context, const ThemeController& theme,
                                        std::function<void(const QString&)> showMessage) {
  ProfileScreenServices services;
  services.auth = &context.auth();
  services.client = &context.api().httpClient();
  services.theme = &theme;
  services.images = &context.images();
  services.showMessage = std::move(showMessage);
  services.context = &context;
  return services;
}

ProfileScreen::ProfileScreen(ProfileScreenInputs inputs, ProfileScreenServices services,
                             QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      services_(std::move(services)),
      theme_(*services_.theme),
      closePreference_(WindowClosePreference::askEveryTime),
      user_(std::make_unique<Json>(Json::object())) {
  setObjectName(inputs_.settingsMode ? QStringLiteral("settingsScreen")
                                     : QStringLiteral("profileScreen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("profileScroll"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  layout->addWidget(scroll_);
  rebuild();
  authListener_ = connect(services_.auth, &AuthService::authStateVersionChanged, this,
                          [this](int) { onAuthStateChanged(); });
  start(loadUserInfo(), "profile user");
  if (services_.context) start(loadWindowClosePreference(), "close preference");
}

ProfileScreen::~ProfileScreen() { disconnect(authListener_); }

const Json& ProfileScreen::user() const { return *user_; }

// ---- readings ----

QString ProfileScreen::defaultUserName() const { return inputs_.appName + QStringLiteral(" 用户"); }

QString ProfileScreen::displayName() const {
  if (!signedIn_) return QStringLiteral("未登录");
  const QString nickname =
      QString::fromStdString(user_->value("nickname", std::string())).trimmed();
  return nickname.isEmpty() ? defaultUserName() : nickname;
}

bool ProfileScreen::hasVipFlag() const {
  return profile_rules::vipFlagOf(user_->value("is_vip", Json(false)));
}

std::optional<QDateTime> ProfileScreen::vipExpireDate() const {
  return profile_rules::vipExpireDate(
      QString::fromStdString(user_->value("vip_expire", std::string())));
}

std::chrono::system_clock::time_point ProfileScreen::now() const {
  return services_.clock ? services_.clock() : std::chrono::system_clock::now();
}

namespace {

qint64 profileMsSinceEpoch(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

}  // namespace

bool ProfileScreen::isVip() const {
  if (!signedIn_ || !hasVipFlag()) return false;
  const auto expiry = vipExpireDate();
  return !expiry || expiry->toMSecsSinceEpoch() > profileMsSinceEpoch(now());
}

bool ProfileScreen::isVipExpired() const {
  if (!signedIn_ || !hasVipFlag()) return false;
  const auto expiry = vipExpireDate();
  return expiry && expiry->toMSecsSinceEpoch() < profileMsSinceEpoch(now());
}

QString ProfileScreen::vipExpireText() const {
  const auto expiry = vipExpireDate();
  return expiry ? profile_rules::localDateText(*expiry) : QString();
}

QString ProfileScreen::vipStatusText() const {
  if (!signedIn_) return QStringLiteral("登录后查看");
  if (isVip()) return QStringLiteral("VIP 会员");
  if (isVipExpired()) return QStringLiteral("会员已过期");
  return QStringLiteral("暂未开通");
}

QString ProfileScreen::avatarText() const {
  if (!signedIn_) return {};
  return profile_rules::avatarLetter(displayName());
}

// ---- flows ----

void ProfileScreen::start(QCoro::Task<void> task, const char* label) {
  if (services_.context) {
    services_.context->forget(std::move(task), QString::fromLatin1(label));
    return;
  }
  platform::fireAndForget(std::move(task), QString::fromLatin1(label));
}

void ProfileScreen::onAuthStateChanged() { start(loadUserInfo(), "profile reload"); }

QCoro::Task<void> ProfileScreen::loadUserInfo() {
  const AliveToken alive = lifetime_.token();
  AuthService& auth = *services_.auth;
  try {
    co_await auth.init();
  } catch (...) {
    co_return;  // the page stays as it was
  }
  if (!alive.alive()) co_return;
  signedIn_ = auth.accessToken() && !auth.accessToken()->isEmpty();
  Json user = Json::object();
  user["nickname"] = auth.nickname().value_or(QString()).toStdString();
  user["avatar"] = auth.avatar().value_or(QString()).toStdString();
  user["is_vip"] = auth.vipFlag();
  user["vip_expire"] = auth.vipExpire().value_or(QString()).toStdString();
  user["user_id"] = auth.userId().value_or(QString()).toStdString();
  *user_ = std::move(user);
  ++reloads_;
  rebuild();
}

QCoro::Task<void> ProfileScreen::showLoginDialog() {
  const AliveToken alive = lifetime_.token();
  if (inputs_.onOpenLogin) {
    auto opening = inputs_.onOpenLogin();
    co_await std::move(opening);
    if (!alive.alive()) co_return;
  }
  co_await loadUserInfo();
}

QCoro::Task<void> ProfileScreen::handleLogout() {
  const AliveToken alive = lifetime_.token();
  AuthService& auth = *services_.auth;
  MessageDialogContent dialogMessage;
  dialogMessage.objectName = QStringLiteral("profileLogoutDialog");
  dialogMessage.title = QStringLiteral("确认退出");
  dialogMessage.text = QStringLiteral("退出后将停止当前账号的云端同步。");
  dialogMessage.buttons = {
      {QStringLiteral("取消"), QStringLiteral("profileLogoutCancel")},
      {QStringLiteral("退出"), QStringLiteral("profileLogoutConfirm"), true, true}};
  dialogMessage.barrierDismissible = true;
  auto asking = showMessageDialog(dialogHost(), theme_, std::move(dialogMessage));
  const std::optional<int> answer = co_await std::move(asking);
  if (!alive.alive() || answer != 1) co_return;
  const bool signedOut =
      co_await signOut(auth, alive, [this](const QString& text) { showSnackBar(text); });
  if (!signedOut) co_return;
  co_await loadUserInfo();
  if (!alive.alive()) co_return;
  showSnackBar(QStringLiteral("已退出登录"));
}

QWidget* ProfileScreen::dialogHost() {
  if (services_.context) {
    const DialogHost host = services_.context->shell().dialogHost;
    if (host.isMounted() && host.widget->isAncestorOf(this)) return host.widget;
  }
  return this;
}

void ProfileScreen::showSnackBar(const QString& text) {
  if (services_.showMessage) {
    services_.showMessage(text);
  } else {
    showWindowMessage(this, theme_, text);
  }
}

// ---- frame ----

void ProfileScreen::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), theme_.theme().palette.background);
}

void ProfileScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applySidePadding();
}

void ProfileScreen::applySidePadding() {
  if (!content_ || !content_->layout()) return;
  const int side = width() >= pm::kWidePageWidth ? pm::kWideSidePadding : pm::kNarrowSidePadding;
  content_->layout()->setContentsMargins(side, pm::kTopPadding, side, pm::kBottomPadding);
}

void ProfileScreen::rebuild() {
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("profileContent"));
  content->setAutoFillBackground(false);
  auto* outer = new QHBoxLayout(content);
  auto* column = new QWidget(content);
  column->setObjectName(QStringLiteral("profileColumn"));
  column->setMaximumWidth(pm::kContentMaxWidth);
  auto* rows = new QVBoxLayout(column);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(pm::kSectionGap);
  auto* title = new QLabel(inputs_.settingsMode ? QStringLiteral("设置") : QStringLiteral("我的"),
                           column);
  title->setObjectName(QStringLiteral("profileTitle"));
  setThemedFont(title, theme_, pm::kPageTitleSize, 800);
  setProfileLabelColour(title, theme_, [](const AppThemeData& now) { return now.colors.textPrimary; });
  rows->addWidget(title);
  rows->addWidget(inputs_.settingsMode ? buildSettingsContent(column) : buildProfileFace(column));
  rows->addStretch(1);
  outer->addWidget(column, 1, Qt::AlignTop);

  QWidget* previous = scroll_->takeWidget();
  scroll_->setWidget(content);
  content->setAutoFillBackground(false);  // the page paints the background
  content_ = content;
  applySidePadding();
  // The old face may be the sender of the click being handled.
  if (previous) previous->deleteLater();
}

QWidget* ProfileScreen::buildProfileFace(QWidget* parent) {
  auto* face = new QWidget(parent);
  auto* rows = new QVBoxLayout(face);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(pm::kSectionGap);
  rows->addWidget(buildProfileHero(face));
  rows->addWidget(buildLibraryActions(face));
  auto* overviewSection = new QVBoxLayout;
  overviewSection->setSpacing(pm::kGridGap);
  overviewSection->addWidget(buildSectionTitle(QStringLiteral("账户概览"), face));
  overviewSection->addWidget(buildAccountOverview(face));
  rows->addLayout(overviewSection);
  auto* serviceSection = new QVBoxLayout;
  serviceSection->setSpacing(pm::kGridGap);
  serviceSection->addWidget(buildSectionTitle(QStringLiteral("用户服务"), face));
  serviceSection->addWidget(buildUserCenterMenu(face));
  rows->addLayout(serviceSection);
  return face;
}

QWidget* ProfileScreen::buildSectionTitle(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  setThemedFont(label, theme_, pm::kSectionTitleSize, 700);
  setProfileLabelColour(label, theme_, [](const AppThemeData& now) { return now.colors.textPrimary; });
  return label;
}

QWidget* ProfileScreen::buildProfileHero(QWidget* parent) {
  const AppThemeData& theme = theme_.theme();
  auto* avatar = new ProfileAvatar(
      theme_, {pm::kHeroAvatarSize, pm::kHeroAvatarIcon, pm::kHeroAvatarLetter});
  avatar->setObjectName(QStringLiteral("profileAvatar"));
  avatar->setAvatar(*services_.images,
                    normalizeImageUrl(QString::fromStdString(user_->value("avatar", std::string()))),
                    avatarText());

  auto* details = new QWidget;
  auto* column = new QVBoxLayout(details);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* greeting = new QLabel(signedIn_ ? QStringLiteral("欢迎回来")
                                        : QStringLiteral("登录 ") + inputs_.appName +
                                              QStringLiteral("，开启完整体验"),
                              details);
  greeting->setObjectName(QStringLiteral("profileGreeting"));
  setThemedFont(greeting, theme_, pm::kGreetingSize, 500);
  setProfileLabelColour(greeting, theme_, [](const AppThemeData& now) { return now.colors.textSecondary; });
  column->addWidget(greeting);
  auto* name = new ElidedLabel(displayName(), theme.font(pm::kHeroNameSize, 800),
                               theme.colors.textPrimary, details);
  name->setObjectName(QStringLiteral("profileName"));
  setThemedFont(name, theme_, pm::kHeroNameSize, 800);
  bindToTheme(name, theme_, QStringLiteral("colour"),
              [name](const AppThemeData& now) { name->setColour(now.colors.textPrimary); });
  column->addWidget(name);
  auto* pills = new QHBoxLayout;
  pills->setSpacing(8);
  auto* signInPill = new StatusPill(
      theme_, signedIn_ ? AppIcon::shield : AppIcon::person, QColor::fromRgba(AppTheme::kAccent),
      signedIn_ ? QStringLiteral("已登录") : QStringLiteral("登录后同步数据"), details);
  signInPill->setObjectName(QStringLiteral("profileSignInPill"));
  const bool vip = isVip();
  auto* vipPill = new StatusPill(
      theme_, vip ? AppIcon::badge : AppIcon::giftCard,
      vip ? QColor::fromRgba(AppTheme::kAccentViolet) : theme.colors.textSecondary,
      vipStatusText(), details);
  vipPill->setObjectName(QStringLiteral("profileVipPill"));
  bindToTheme(vipPill, theme_, QStringLiteral("colour"), [vipPill, vip](const AppThemeData& now) {
    vipPill->setIconColour(vip ? QColor::fromRgba(AppTheme::kAccentViolet) : now.colors.textSecondary);
  });
  pills->addWidget(signInPill);
  pills->addWidget(vipPill);
  pills->addStretch(1);
  column->addLayout(pills);

  QPushButton* login = nullptr;
  if (!signedIn_) {
    login = new QPushButton(QStringLiteral("立即登录"));
    login->setObjectName(QStringLiteral("profileLoginButton"));
    login->setCursor(Qt::PointingHandCursor);
    connect(login, &QPushButton::clicked, this, [this] { start(showLoginDialog(), "sign-in"); });
  }
  auto* hero = new ProfileHeroFrame(theme_, avatar, details, login, pm::kWideAreaWidth, parent);
  hero->setObjectName(QStringLiteral("profileHero"));
  return hero;
}

QWidget* ProfileScreen::buildLibraryActions(QWidget* parent) {
  auto* grid = new ResponsiveGrid(pm::kWideAreaWidth, 3, 2, pm::kGridGap, parent);
  grid->setObjectName(QStringLiteral("profileShortcuts"));
  auto* history = new ProfileTile(theme_, AppIcon::history, QStringLiteral("继续观看"),
                                  QStringLiteral("从历史记录接着看"), {});
  history->setNames(QStringLiteral("profileShortcutHistory"));
  connect(history, &QAbstractButton::clicked, this, [this] {
    if (inputs_.onOpenHistory) inputs_.onOpenHistory();
  });
  auto* favorites = new ProfileTile(theme_, AppIcon::heart, QStringLiteral("我的收藏"),
                                    QStringLiteral("收藏的影片都在这里"), {});
  favorites->setNames(QStringLiteral("profileShortcutFavorites"));
  connect(favorites, &QAbstractButton::clicked, this, [this] {
    if (inputs_.onOpenFavorites) inputs_.onOpenFavorites();
  });
  QString vipSubtitle = QStringLiteral("解锁更多观影权益");
  if (isVip()) {
    const QString expiry = vipExpireText();
    vipSubtitle = expiry.isEmpty() ? QStringLiteral("会员有效，查看会员权益")
                                   : QStringLiteral("有效期至 ") + expiry;
  } else if (isVipExpired()) {
    vipSubtitle = QStringLiteral("会员已过期，重新开通权益");
  }
  auto* vip = new ProfileTile(theme_, AppIcon::badge, QStringLiteral("会员中心"), vipSubtitle, {});
  vip->setNames(QStringLiteral("profileShortcutVip"));
  connect(vip, &QAbstractButton::clicked, this, [this] { start(showVipDialog(), "vip dialog"); });
  grid->addItem(history);
  grid->addItem(favorites);
  grid->addItem(vip);
  return grid;
}

QWidget* ProfileScreen::buildAccountOverview(QWidget* parent) {
  auto* grid = new ResponsiveGrid(pm::kWideAreaWidth, 3, 1, pm::kGridGap, parent);
  grid->setObjectName(QStringLiteral("profileOverview"));
  const QString userId = QString::fromStdString(user_->value("user_id", std::string()));
  QString vipValue = vipStatusText();
  if (isVip()) {
    const QString expiry = vipExpireText();
    vipValue = expiry.isEmpty() ? QStringLiteral("VIP 生效中") : QStringLiteral("有效期至 ") + expiry;
  } else if (isVipExpired()) {
    vipValue = QStringLiteral("会员已过期");
  }
  const ProfileTile::Look card{false, false, true};
  auto* id = new ProfileTile(theme_, AppIcon::person, QStringLiteral("账号 ID"),
                             signedIn_ && !userId.isEmpty() ? userId : QStringLiteral("登录后显示"),
                             card);
  id->setNames(QStringLiteral("profileOverviewUserId"));
  auto* vip = new ProfileTile(theme_, AppIcon::giftCard, QStringLiteral("会员状态"), vipValue, card);
  vip->setNames(QStringLiteral("profileOverviewVip"));
  auto* sync = new ProfileTile(
      theme_, AppIcon::refresh, QStringLiteral("云端同步"),
      signedIn_ ? QStringLiteral("收藏与历史自动同步") : QStringLiteral("登录后开启"), card);
  sync->setNames(QStringLiteral("profileOverviewSync"));
  grid->addItem(id);
  grid->addItem(vip);
  grid->addItem(sync);
  return grid;
}

QWidget* ProfileScreen::buildUserCenterMenu(QWidget* parent) {
  auto* grid = new ResponsiveGrid(pm::kMenuWideWidth, 2, 1, pm::kGridGap, parent);
  grid->setObjectName(QStringLiteral("profileMenu"));
  auto* account = new ProfileTile(theme_, AppIcon::settings, QStringLiteral("账号设置"),
                                  QStringLiteral("头像、昵称、密码与密保"), {});
  account->setNames(QStringLiteral("profileMenuAccount"));
  connect(account, &QAbstractButton::clicked, this,
          [this] { start(showAccountDialog(), "account dialog"); });
  grid->addItem(account);
  auto* feedback = new ProfileTile(theme_, AppIcon::mail, QStringLiteral("意见反馈"),
                                   QStringLiteral("提交问题和功能建议"), {});
  feedback->setNames(QStringLiteral("profileMenuFeedback"));
  connect(feedback, &QAbstractButton::clicked, this,
          [this] { start(showFeedbackDialog(), "feedback dialog"); });
  grid->addItem(feedback);
  if (signedIn_) {
    ProfileTile::Look danger;
    danger.danger = true;
    auto* logout = new ProfileTile(theme_, AppIcon::exit, QStringLiteral("退出登录"),
                                   QStringLiteral("退出当前账号并停止云端同步"), danger);
    logout->setNames(QStringLiteral("profileMenuLogout"));
    connect(logout, &QAbstractButton::clicked, this, [this] { start(handleLogout(), "sign-out"); });
    grid->addItem(logout);
  }
  return grid;
}

}  // namespace vorn
