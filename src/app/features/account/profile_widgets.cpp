#include "app/features/account/profile_widgets.h"

#include <QLabel>
#include <QLinearGradient>
#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "app/services/cache/network_image_cache.h"
#include "app/theme/profile_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/ui/network_image_loader.h"
#include "app/theme/themed_widget.h"
#include "app/ui/plain_text_label.h"

namespace vorn {

namespace pm = metrics::profile;

namespace {

QString profileLabelSheet(const QColor& colour) {
  return QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb));
}

}  // namespace

void setProfileLabelColour(QLabel* label, const QColor& colour) {
  label->setStyleSheet(profileLabelSheet(colour));
}

void setProfileLabelColour(QLabel* label, const ThemeController& theme, ThemeColorPick pick) {
  setThemedStyleSheet(label, theme, [pick = std::move(pick)](const AppThemeData& data) {
    return profileLabelSheet(pick(data));
  });
}

// ---- ProfileAvatar ----

ProfileAvatar::ProfileAvatar(const ThemeController& theme, Sizes sizes, QWidget* parent)
    : QWidget(parent), theme_(theme), sizes_(sizes) {
  setFixedSize(sizes_.image, sizes_.image);
}

void ProfileAvatar::setAvatar(NetworkImageCache& images, const QString& imageUrl,
                              const QString& letter) {
  url_ = imageUrl;
  letter_ = letter;
  image_ = QImage();
  failed_ = false;
  update();
  if (url_.isEmpty()) return;
  const QString requested = url_;
  loadNetworkImage(
      images, url_, imagePixelsFor(*this, QSizeF(sizes_.image, sizes_.image)), lifetime_.token(),
      [this, requested](QImage image) {
        if (requested != url_) return;
        image_ = std::move(image);
        update();
      },
      [this, requested] {
        if (requested != url_) return;
        failed_ = true;
        update();
      });
}

void ProfileAvatar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF area(0, 0, sizes_.image, sizes_.image);
  const double radius = sizes_.image * pm::kAvatarCornerShare;
  QPainterPath clip;
  clip.addRoundedRect(area, radius, radius);
  painter.setClipPath(clip);
  if (!image_.isNull()) {
    const QImage scaled = image_.scaled(area.size().toSize(), Qt::KeepAspectRatioByExpanding,
                                        Qt::SmoothTransformation);
    const QPointF offset((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2);
    painter.drawImage(offset, scaled);
    return;
  }
  QLinearGradient gradient(area.topLeft(), area.bottomRight());
  gradient.setColorAt(0, QColor::fromRgba(AppTheme::kAccent));
  gradient.setColorAt(1, QColor::fromRgba(AppTheme::kAccentViolet));
  painter.fillRect(area, gradient);
  if (letter_.isEmpty()) {
    const double icon = sizes_.icon;
    AppIcons::paint(painter, AppIcon::person,
                    QRectF((area.width() - icon) / 2, (area.height() - icon) / 2, icon, icon),
                    Qt::white);
    return;
  }
  painter.setPen(Qt::white);
  painter.setFont(theme_.theme().font(sizes_.letter, 800));
  painter.drawText(area, Qt::AlignCenter, letter_);
}

// ---- StatusPill ----

StatusPill::StatusPill(const ThemeController& theme, AppIcon icon, const QColor& iconColour,
                       const QString& text, QWidget* parent)
    : QWidget(parent), theme_(theme), icon_(icon), iconColour_(iconColour), text_(text) {
  // The text's width follows the font settings.
  bindToTheme(this, theme_, QStringLiteral("size"), [this](const AppThemeData&) { setFixedSize(sizeHint()); });
}

QSize StatusPill::sizeHint() const {
  const QFontMetrics metrics(theme_.theme().font(pm::kPillTextSize, 600));
  return {pm::kPillPaddingX * 2 + pm::kPillIcon + 6 + metrics.horizontalAdvance(text_),
          pm::kPillHeight};
}

void StatusPill::setIconColour(const QColor& colour) {
  iconColour_ = colour;
  update();
}

void StatusPill::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(theme.colors.borderColor, 1));
  painter.setBrush(theme.colors.surfaceVariant);
  painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
  const double iconTop = (height() - pm::kPillIcon) / 2.0;
  AppIcons::paint(painter, icon_, QRectF(pm::kPillPaddingX, iconTop, pm::kPillIcon, pm::kPillIcon),
                  iconColour_);
  painter.setPen(theme.colors.textPrimary);
  painter.setFont(theme.font(pm::kPillTextSize, 600));
  painter.drawText(QRectF(pm::kPillPaddingX + pm::kPillIcon + 6, 0, width(), height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text_);
}

// ---- ProfileTile ----

ProfileTile::ProfileTile(const ThemeController& theme, AppIcon icon, const QString& title,
                         const QString& subtitle, Look look, QWidget* parent)
    : QAbstractButton(parent), theme_(theme), icon_(icon), look_(look) {
  setCursor(look_.tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setMinimumHeight(pm::kTileMinHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  title_ = plainTextLabel(title, this);
  subtitle_ = plainTextLabel(subtitle, this);
  if (look_.valueEmphasis) {
    setThemedFont(title_, theme_, pm::kTileSubtitleSize, 500);
    setThemedFont(subtitle_, theme_, pm::kOverviewValueSize, 700);
  } else {
    setThemedFont(title_, theme_, pm::kTileTitleSize, 700);
    setThemedFont(subtitle_, theme_, pm::kTileSubtitleSize, 400);
  }
  setProfileLabelColour(title_, theme_, [look = look_](const AppThemeData& now) {
    return look.danger ? QColor::fromRgba(AppTheme::kError)
                       : (look.valueEmphasis ? now.colors.textSecondary : now.colors.textPrimary);
  });
  setProfileLabelColour(subtitle_, theme_, [look = look_](const AppThemeData& now) {
    return look.valueEmphasis ? now.colors.textPrimary : now.colors.textSecondary;
  });
  subtitle_->setMinimumWidth(1);
  subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  title_->setAttribute(Qt::WA_TransparentForMouseEvents);
  subtitle_->setAttribute(Qt::WA_TransparentForMouseEvents);
  column->addWidget(title_);
  column->addWidget(subtitle_);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(pm::kTilePadding + pm::kTileIconBox + 12, pm::kTilePadding,
                          pm::kTilePadding + (look_.tappable ? pm::kArrowSize + 8 : 0),
                          pm::kTilePadding);
  row->addLayout(column, 1);
}

void ProfileTile::setNames(const QString& objectName) {
  setObjectName(objectName);
  title_->setObjectName(objectName + QStringLiteral("Title"));
  subtitle_->setObjectName(objectName + QStringLiteral("Subtitle"));
}

QString ProfileTile::title() const { return title_->text(); }
QString ProfileTile::subtitle() const { return subtitle_->text(); }
void ProfileTile::setSubtitle(const QString& text) { subtitle_->setText(text); }

void ProfileTile::enterEvent(QEnterEvent* event) {
  hovered_ = look_.tappable;
  update();
  QAbstractButton::enterEvent(event);
}

void ProfileTile::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

// A dialog opened from the tile takes the pointer, and one closed with the
// pointer elsewhere tells the tile nothing (no leave follows under Windows):
// the hover look also asks where the pointer is, as the themed boxes do.
bool ProfileTile::isHovered() const {
  return hovered_ && rect().contains(mapFromGlobal(QCursor::pos()));
}

void ProfileTile::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor error = QColor::fromRgba(AppTheme::kError);
  const bool hovered = isHovered();
  QColor fill = hovered ? theme.scheme.surfaceContainerHigh : theme.palette.card;
  QColor border = theme.colors.borderColor;
  if (look_.danger) {
    QColor tint = error;
    tint.setAlphaF(hovered ? 0.16 : 0.08);
    fill = tint;
    border = error;
    border.setAlphaF(0.45);
  }
  painter.setPen(QPen(border, 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pm::kTileRadius,
                          pm::kTileRadius);
  const QColor iconColour = look_.danger ? error : QColor::fromRgba(AppTheme::kAccent);
  paintProfileIconBox(painter,
                      QRectF(pm::kTilePadding, (height() - pm::kTileIconBox) / 2.0,
                             pm::kTileIconBox, pm::kTileIconBox),
                      icon_, iconColour);
  if (!look_.tappable) return;
  // The arrow: a chevron pointing right.
  const double x = width() - pm::kTilePadding - pm::kArrowSize / 2.0;
  const double y = height() / 2.0;
  const double half = pm::kArrowSize / 4.0;
  painter.setPen(QPen(theme.colors.textHint, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  const QPointF chevron[] = {{x - half / 2, y - half}, {x + half / 2, y}, {x - half / 2, y + half}};
  painter.drawPolyline(chevron, 3);
}

// ---- icon box, switch, choice card ----

void paintProfileIconBox(QPainter& painter, const QRectF& box, AppIcon icon, const QColor& colour) {
  QColor fill = colour;
  fill.setAlphaF(pm::kIconBoxTint);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  const double radius = box.width() * pm::kIconBoxCornerShare;
  painter.drawRoundedRect(box, radius, radius);
  const double inset = box.width() * (1 - pm::kIconShareOfBox) / 2;
  AppIcons::paint(painter, icon, box.adjusted(inset, inset, -inset, -inset), colour);
  painter.restore();
}

ProfileIconBox::ProfileIconBox(AppIcon icon, const QColor& colour, int size, QWidget* parent)
    : QWidget(parent), icon_(icon), colour_(colour) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProfileIconBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintProfileIconBox(painter, QRectF(rect()), icon_, colour_);
}

ProfileSwitch::ProfileSwitch(const ThemeController& theme, QWidget* parent)
    : QAbstractButton(parent), theme_(theme) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

QSize ProfileSwitch::sizeHint() const { return {pm::kSwitchWidth, pm::kSwitchHeight}; }

void ProfileSwitch::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = track.height() / 2;
  painter.setPen(isChecked() ? Qt::NoPen : QPen(theme.colors.borderColor, 1));
  painter.setBrush(isChecked() ? theme.scheme.primary : theme.colors.surfaceVariant);
  painter.drawRoundedRect(track, radius, radius);
  const double knob = track.height() - 2 * pm::kSwitchKnobInset;
  const double left = isChecked() ? track.right() - pm::kSwitchKnobInset - knob
                                  : track.left() + pm::kSwitchKnobInset;
  painter.setPen(Qt::NoPen);
  painter.setBrush(isChecked() ? theme.scheme.onPrimary : theme.colors.textHint);
  painter.drawEllipse(QRectF(left, track.top() + pm::kSwitchKnobInset, knob, knob));
}

ProfileChoiceCard::ProfileChoiceCard(const ThemeController& theme, AppIcon icon, const QString& title,
                                     const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent), theme_(theme), icon_(icon), subtitle_(subtitle) {
  setText(title);
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setMinimumHeight(pm::kChoiceCardHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(
      pm::kTilePadding + pm::kChoiceIconBox + pm::kChoiceTextGap, pm::kChoiceTextPaddingY,
      pm::kTilePadding + pm::kChoiceMarkSize + pm::kChoiceTextGap, pm::kChoiceTextPaddingY);
  column->setSpacing(pm::kChoiceLineGap);
  const auto line = [&](const QString& shown, const char* name, double size, int weight,
                        QColor DesktopThemeColors::*role) {
    QLabel* label = newCardTextLabel(shown, this, theme_, size, weight, role);
    label->setObjectName(QString::fromLatin1(name));
    return label;
  };
  column->addStretch(1);
  column->addWidget(
      line(title, "choiceTitle", pm::kTileTitleSize, 600, &DesktopThemeColors::textPrimary));
  column->addWidget(line(subtitle, "choiceSubtitle", pm::kTileSubtitleSize, 400,
                         &DesktopThemeColors::textSecondary));
  column->addStretch(1);
}

void ProfileChoiceCard::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  const QColor primary = theme.scheme.primary;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double border = isChecked() ? pm::kChoiceSelectedBorder : 1;
  const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  QColor tint = primary;
  tint.setAlphaF(pm::kChoiceSelectedTint);
  painter.setPen(QPen(isChecked() ? primary : theme.colors.borderColor, border));
  painter.setBrush(theme.colors.surfaceVariant);
  painter.drawRoundedRect(box, pm::kChoiceCardRadius, pm::kChoiceCardRadius);
  if (isChecked()) {
    painter.setBrush(tint);
    painter.drawRoundedRect(box, pm::kChoiceCardRadius, pm::kChoiceCardRadius);
  }
  const QRectF icon(box.left() + pm::kTilePadding, box.center().y() - pm::kChoiceIconBox / 2.0,
                    pm::kChoiceIconBox, pm::kChoiceIconBox);
  paintProfileIconBox(painter, icon, icon_, primary);
  const QRectF mark(box.right() - pm::kTilePadding - pm::kChoiceMarkSize,
                    box.center().y() - pm::kChoiceMarkSize / 2.0, pm::kChoiceMarkSize,
                    pm::kChoiceMarkSize);
  painter.setPen(QPen(isChecked() ? primary : theme.colors.textHint, pm::kChoiceMarkBorder));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
  if (isChecked()) {
    const double inset = pm::kChoiceMarkSize * (1 - pm::kChoiceMarkDotShare) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(primary);
    painter.drawEllipse(mark.adjusted(inset, inset, -inset, -inset));
  }
}

// ---- ProfileHeroFrame ----

ProfileHeroFrame::ProfileHeroFrame(const ThemeController& theme, QWidget* avatar, QWidget* details,
                                   QWidget* action, int breakpoint, QWidget* parent)
    : QWidget(parent), theme_(theme), action_(action), breakpoint_(breakpoint) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(pm::kHeroPadding, pm::kHeroPadding, pm::kHeroPadding,
                              pm::kHeroPadding);
  column_->setSpacing(pm::kHeroGap);
  row_ = new QHBoxLayout;
  row_->setSpacing(pm::kHeroGap);
  avatar->setParent(this);
  details->setParent(this);
  row_->addWidget(avatar, 0, Qt::AlignVCenter);
  row_->addWidget(details, 1);
  column_->addLayout(row_);
  if (action_) {
    action_->setParent(this);
    row_->addWidget(action_, 0, Qt::AlignVCenter);
  }
}

void ProfileHeroFrame::placeAction(bool below) {
  if (!action_ || below == actionBelow_) return;
  actionBelow_ = below;
  row_->removeWidget(action_);
  column_->removeWidget(action_);
  if (below) {
    action_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column_->addWidget(action_);
  } else {
    action_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row_->addWidget(action_, 0, Qt::AlignVCenter);
  }
}

void ProfileHeroFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeAction(width() < breakpoint_);
}

void ProfileHeroFrame::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient tint(area.topLeft(), area.bottomRight());
  QColor start = QColor::fromRgba(AppTheme::kAccent);
  QColor end = QColor::fromRgba(AppTheme::kAccentViolet);
  start.setAlphaF(theme.dark ? 0.22 : 0.12);
  end.setAlphaF(theme.dark ? 0.14 : 0.08);
  tint.setColorAt(0, start);
  tint.setColorAt(1, end);
  painter.setPen(QPen(theme.colors.borderColor, 1));
  painter.setBrush(theme.palette.card);
  painter.drawRoundedRect(area, pm::kHeroRadius, pm::kHeroRadius);
  painter.setBrush(tint);
  painter.drawRoundedRect(area, pm::kHeroRadius, pm::kHeroRadius);
}

}  // namespace vorn
