#include "app/features/shell/user_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/cache/network_image_cache.h"
#include "app/theme/app_icons.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/theme/themed_widget.h"
#include "app/utils/image_url.h"
#include "app/ui/clamped_label.h"
#include "app/ui/network_image_loader.h"
#include "app/ui/plain_text_label.h"
#include "platform/async/alive_token.h"

namespace vorn {

namespace {

constexpr QRgb kVipAmber = 0xFFFFB300;

QPixmap circular(const QImage& image, int side) {
  QPixmap result(side, side);
  result.fill(Qt::transparent);
  QPainter painter(&result);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addEllipse(0, 0, side, side);
  painter.setClipPath(clip);
  painter.drawImage(QRect(0, 0, side, side),
                    image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
  return result;
}

QPixmap personOnBrand(int side) {
  QPixmap result(side, side);
  result.fill(Qt::transparent);
  QPainter painter(&result);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(AppTheme::kAccent));
  painter.drawEllipse(0, 0, side, side);
  AppIcons::paint(painter, AppIcon::person, QRectF(side * 0.2, side * 0.2, side * 0.6, side * 0.6),
                  Qt::white);
  return result;
}

QCoro::Task<void> loadAvatar(NetworkImageCache& images, QString url, QPointer<QLabel> avatar,
                             platform::AliveToken alive) {
  QImage image;
  try {
    const QSizeF box(metrics::kUserAvatar, metrics::kUserAvatar);
    image = co_await images.load(url, imagePixelsFor(*avatar, box));
  } catch (...) {
    co_return;  // the person icon stays
  }
  if (!alive.alive() || !avatar || image.isNull()) co_return;
  avatar->setPixmap(circular(image, metrics::kUserAvatar));
}

}  // namespace

UserArea::UserArea(const ThemeController& theme, NetworkImageCache& images, QWidget* parent)
    : QWidget(parent), theme_(theme), images_(images) {
  setObjectName(QStringLiteral("userArea"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(metrics::kNavItemMarginX, 8, metrics::kNavItemMarginX, 4);
  showUser(std::nullopt);
}

void UserArea::clear() {
  if (!content_) return;
  layout()->removeWidget(content_);
  content_->deleteLater();
  content_ = nullptr;
}

void UserArea::showUser(const std::optional<User>& user) {
  clear();
  user_ = user;
  content_ = user ? buildUser(*user) : buildGuest();
  layout()->addWidget(content_);
}

QWidget* UserArea::buildGuest() {
  const QColor brand(AppTheme::kAccent);
  auto* button = new QPushButton(AppIcons::icon(AppIcon::person, brand, 18),
                                 QStringLiteral("登录账号"), this);
  button->setObjectName(QStringLiteral("userAreaLogin"));
  QColor fill = brand;
  fill.setAlphaF(0.10);
  QColor border = brand;
  border.setAlphaF(0.30);
  button->setStyleSheet(
      QStringLiteral("QPushButton#userAreaLogin { background: %1; border: 1px solid %2; color: %3;"
                     " border-radius: 10px; padding: 8px; }")
          .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb), brand.name()));
  connect(button, &QAbstractButton::clicked, this, &UserArea::loginRequested);
  return button;
}

QWidget* UserArea::buildUser(const User& user) {
  auto* card = new QPushButton(this);
  card->setObjectName(QStringLiteral("userAreaSignedIn"));
  setThemedStyleSheet(card, theme_, [](const AppThemeData& theme) {
    return QStringLiteral(
               "QPushButton#userAreaSignedIn { background: %1; border: none;"
               " border-radius: 10px; }")
        .arg(theme.colors.selectedNavBackground.name(QColor::HexArgb));
  });
  auto* row = new QHBoxLayout(card);
  // A button's own size hints know nothing of its layout: the card is as
  // high as the avatar or the nickname with the badge need at the text size
  // of the moment.
  row->setSizeConstraint(QLayout::SetMinimumSize);
  row->setContentsMargins(10, 8, 10, 8);
  row->setSpacing(10);
  auto* avatar = new QLabel(card);
  avatar->setObjectName(QStringLiteral("userAreaAvatar"));
  avatar->setFixedSize(metrics::kUserAvatar, metrics::kUserAvatar);
  avatar->setPixmap(personOnBrand(metrics::kUserAvatar));
  row->addWidget(avatar);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  const QString nickname = user.nickname.value_or(QString()).isEmpty() ? QStringLiteral("用户")
                                                                       : *user.nickname;
  auto* name = new ClampedLabel(nickname, 1, card);
  name->setObjectName(QStringLiteral("userAreaNickname"));
  setThemedFont(name, theme_, metrics::kUserNameSize, 500);
  setThemedStyleSheet(name, theme_, [](const AppThemeData& theme) {
    return QStringLiteral("color: %1;").arg(theme.colors.textPrimary.name());
  });
  names->addWidget(name);
  if (user.vip) {
    auto* vip = new QLabel(QStringLiteral("VIP"), card);
    vip->setObjectName(QStringLiteral("userAreaVip"));
    setThemedFont(vip, theme_, metrics::kUserVipBadgeTextSize, 600);
    vip->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 4px; padding: 0 4px;")
                           .arg(QColor(kVipAmber).name()));
    names->addWidget(vip, 0, Qt::AlignLeft);
  }
  row->addLayout(names, 1);
  auto* signOut = new QLabel(card);
  setThemedIcon(signOut, theme_, AppIcon::exit, &DesktopThemeColors::textHint, 18);
  row->addWidget(signOut);
  for (QWidget* child : card->findChildren<QWidget*>()) {
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  connect(card, &QAbstractButton::clicked, this, &UserArea::logoutRequested);
  const QString url = normalizeImageUrl(user.avatar.value_or(QString()));
  if (!url.isEmpty()) loadAvatar(images_, url, avatar, lifetime_.token());
  return card;
}

}  // namespace vorn
