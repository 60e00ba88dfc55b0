#include "app/features/player/player_layers.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/player/player_clock.h"
#include "app/theme/app_icons.h"
#include "app/theme/app_theme.h"
#include "app/theme/themed_widget.h"
#include "app/features/player/player_spinner.h"
#include "app/features/player/video_player_state.h"
#include "app/ui/plain_text_label.h"
#include "app/ui/snack_bar.h"
#include "platform/media/controls/desktop_controls.h"

namespace vorn {

namespace {

constexpr int kMessageTopWindowed = 24;
constexpr int kMessageTopFullscreen = 72;
constexpr int kErrorPanelMaxWidth = 420;
constexpr int kErrorIconSize = 42;
const QColor kErrorIconColour(255, 255, 255, 138);  // white at 54 %
constexpr double kPlayerMessageTextSize = 13;
constexpr double kPlayerTitleTextSize = 16;
constexpr double kPlayerTitleLetterSpacing = 0.2;

// The size goes into the sheet only while no theme gives the font.
QString playerMessageBoxSheet(bool withTextSize) {
  return QStringLiteral("QLabel { color: white;%1 background: rgba(0,0,0,222); border-radius: 6px;"
                        " padding: 8px 14px; }")
      .arg(withTextSize ? QStringLiteral(" font-size: 13px;") : QString());
}

QString playerErrorPanelSheet(bool withTextSize) {
  return QStringLiteral(
             "QWidget#playerErrorPanel { background: rgba(0,0,0,222); }"
             "QLabel#playerErrorMessage { color: rgba(255,255,255,178);%1 }")
      .arg(withTextSize ? QStringLiteral(" font-size: 13px;") : QString());
}

QFont playerTitleFont(QFont font) {
  font.setLetterSpacing(QFont::AbsoluteSpacing, kPlayerTitleLetterSpacing);
  return font;
}

QLabel* messageBox(QWidget* parent, const QString& name) {
  auto* label = plainTextLabel(QString(), parent);
  label->setObjectName(name);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setStyleSheet(playerMessageBoxSheet(true));
  label->hide();
  return label;
}

}  // namespace

PlayerLayers::PlayerLayers(QWidget* parent)
    : QWidget(parent),
      overlay_(new QWidget(this)),
      loading_(new PlayerSpinner(40, 4, overlay_)),
      errorPanel_(new QWidget(overlay_)) {
  setObjectName(QStringLiteral("playerLayers"));
  overlay_->setObjectName(QStringLiteral("playerPlaybackOverlay"));
  loading_->setObjectName(QStringLiteral("playerLoading"));
  errorPanel_->setObjectName(QStringLiteral("playerErrorPanel"));
  errorPanel_->setAttribute(Qt::WA_StyledBackground);
  errorPanel_->setStyleSheet(playerErrorPanelSheet(true));
  errorPanel_->setMaximumWidth(kErrorPanelMaxWidth);
  auto* overlayLayout = new QVBoxLayout(overlay_);
  overlayLayout->addStretch();
  overlayLayout->addWidget(loading_, 0, Qt::AlignHCenter);
  overlayLayout->addWidget(errorPanel_, 0, Qt::AlignHCenter);
  overlayLayout->addStretch();
  auto* layout = new QVBoxLayout(errorPanel_);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(12);
  auto* errorIcon = new QLabel(errorPanel_);
  errorIcon->setObjectName(QStringLiteral("playerErrorIcon"));
  errorIcon->setPixmap(AppIcons::icon(AppIcon::error, kErrorIconColour, kErrorIconSize)
                           .pixmap(kErrorIconSize, kErrorIconSize));
  layout->addWidget(errorIcon, 0, Qt::AlignHCenter);
  errorMessage_ = plainTextLabel(QString(), errorPanel_);
  errorMessage_->setObjectName(QStringLiteral("playerErrorMessage"));
  errorMessage_->setAlignment(Qt::AlignCenter);
  errorMessage_->setWordWrap(true);
  layout->addWidget(errorMessage_);
  layout->addSpacing(4);
  retryButton_ = new QPushButton(QStringLiteral("重试"), errorPanel_);
  retryButton_->setObjectName(QStringLiteral("playerRetryButton"));
  layout->addWidget(retryButton_, 0, Qt::AlignHCenter);
  errorPanel_->hide();
  connect(retryButton_, &QPushButton::clicked, this, &PlayerLayers::retryRequested);
  // Only the failure panel takes input; while loading the overlay lets the
  // pointer through to the controls.
  overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);

  operationMessage_ = messageBox(this, QStringLiteral("playerOperationMessage"));
  snackBar_ = messageBox(this, QStringLiteral("playerSnackBar"));
  SnackBar::keepAboveDialogs(snackBar_);
  snackBarTimer_.setSingleShot(true);
  snackBarTimer_.setInterval(2000);
  connect(&snackBarTimer_, &QTimer::timeout, snackBar_, &QWidget::hide);

  title_ = plainTextLabel(QString(), this);
  title_->setObjectName(QStringLiteral("playerFullscreenTitle"));
  title_->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont titleFont = playerTitleFont(title_->font());
  titleFont.setPixelSize(int(kPlayerTitleTextSize));
  titleFont.setWeight(static_cast<QFont::Weight>(
      AppTheme::fontWeightFor(700, DesktopFontWeight::regular)));
  title_->setFont(titleFont);
  title_->setStyleSheet(QStringLiteral("QLabel { color: white; }"));
  auto* shadow = new QGraphicsDropShadowEffect(title_);
  shadow->setColor(QColor(0, 0, 0, 138));
  shadow->setOffset(0, 1);
  shadow->setBlurRadius(5);
  title_->setGraphicsEffect(shadow);
  title_->hide();
}

PlayerLayers::~PlayerLayers() {
  // Lifted into the window, the message is no longer the layers' child.
  if (snackBar_ && snackBar_->parentWidget() != this) delete snackBar_.data();
}

void PlayerLayers::followFontSettings(const ThemeController& theme) {
  errorPanel_->setStyleSheet(playerErrorPanelSheet(false));
  setThemedFont(errorMessage_, theme, kPlayerMessageTextSize);
  for (QLabel* box : {operationMessage_, snackBar_.data()}) {
    box->setStyleSheet(playerMessageBoxSheet(false));
    setThemedFont(box, theme, kPlayerMessageTextSize);
  }
  setThemedFont(title_, theme, [](const AppThemeData& data) {
    return playerTitleFont(data.font(kPlayerTitleTextSize, 700));
  });
  // The messages and the title are placed and cut for the font of the moment.
  bindToTheme(this, theme, QStringLiteral("placed"), [this](const AppThemeData&) { stack(); });
}

void PlayerLayers::setDanmakuLayer(QWidget* layer) {
  if (layer == danmaku_) return;
  delete danmaku_;
  danmaku_ = layer;
  if (danmaku_) {
    danmaku_->setParent(this);
    danmaku_->setAttribute(Qt::WA_TransparentForMouseEvents);
    danmaku_->show();
  }
  stack();
}

void PlayerLayers::setControls(QWidget* controls) {
  if (controls == controls_) return;
  delete controls_;
  controls_ = controls;
  if (controls_) {
    controls_->setParent(this);
    controls_->show();
  }
  stack();
}

void PlayerLayers::showOverlay(const PlaybackOverlayState& state) {
  errorMessage_->setText(state.errorMessage);
  errorPanel_->setVisible(state.hasError);
  loading_->setVisible(!state.hasError && !state.isReady);
  overlay_->setAttribute(Qt::WA_TransparentForMouseEvents, !state.hasError);
  stack();
}

void PlayerLayers::showOperationMessage(const std::optional<QString>& message) {
  operationMessage_->setText(message.value_or(QString()));
  operationMessage_->setVisible(message.has_value());
  stack();
}

void PlayerLayers::setFullscreen(bool fullscreen) {
  fullscreen_ = fullscreen;
  if (fullscreen_) {
    pointerMoved();
  } else {
    hideTimer_.reset();
    setCursorVisible(true);
  }
  updateTitle();
  stack();
}

void PlayerLayers::pointerMoved() {
  hideTimer_.reset();
  setCursorVisible(true);
  if (!fullscreen_ || !clock_) return;
  hideTimer_ = clock_->startTimer(std::chrono::milliseconds(3000), [self = QPointer(this)] {
    if (self && self->fullscreen_) self->setCursorVisible(false);
  });
}

void PlayerLayers::pointerLeft() {
  hideTimer_.reset();
  setCursorVisible(true);
}

void PlayerLayers::setCursorVisible(bool visible) {
  if (cursorVisible_ == visible) return;
  cursorVisible_ = visible;
  if (visible) {
    unsetCursor();
  } else {
    setCursor(Qt::BlankCursor);
  }
  setTitleAllowed(visible);
}

void PlayerLayers::setTitle(const QString& title) {
  titleText_ = title;
  updateTitle();
  stack();
}

void PlayerLayers::setTitleAllowed(bool allowed) {
  titleAllowed_ = allowed;
  updateTitle();
}

void PlayerLayers::showSnackBar(const QString& message, int durationMs) {
  if (!snackBar_) return;  // gone with the window
  liftSnackBar();
  snackBar_->setText(message);
  snackBar_->show();
  snackBarTimer_.start(durationMs);
  stack();
}

QString PlayerLayers::snackBarText() const {
  return !snackBar_ || snackBar_->isHidden() ? QString() : snackBar_->text();
}

void PlayerLayers::liftSnackBar() {
  QWidget* top = window();
  if (top == this || snackBar_->parentWidget() == top) return;
  snackBar_->setParent(top);
}

void PlayerLayers::updateTitle() {
  title_->setVisible(fullscreen_ && titleAllowed_ && !titleText_.trimmed().isEmpty());
}

void PlayerLayers::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  stack();
}

void PlayerLayers::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (snackBar_ && !snackBar_->isHidden()) stack();
}

void PlayerLayers::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  snackBarTimer_.stop();
  if (snackBar_) snackBar_->hide();
}

int PlayerLayers::controlsRoom() const {
  // The bar and the seek bar above it share one panel at the bottom of the controls.
  const auto* desktop = qobject_cast<const platform::DesktopControls*>(controls_.data());
  const QWidget* panel = desktop && desktop->bar() ? desktop->bar()->parentWidget() : nullptr;
  return panel ? panel->sizeHint().height() : 0;
}

// Bottom first: the controls, the danmaku over them (they take no pointer input) in the picture
// above the seek bar and the bar, the playback overlay, the message and the title.
void PlayerLayers::stack() {
  if (controls_) {
    controls_->setGeometry(rect());
    controls_->raise();
  }
  if (danmaku_) {
    danmaku_->setGeometry(0, 0, width(), std::max(0, height() - controlsRoom()));
    danmaku_->raise();
  }
  overlay_->setGeometry(0, 0, width(), std::max(0, height() - kControlBarRoom));
  overlay_->raise();

  const int top = fullscreen_ ? kMessageTopFullscreen : kMessageTopWindowed;
  const int side = fullscreen_ ? 24 : 0;
  operationMessage_->adjustSize();
  const int messageWidth = std::min(operationMessage_->width(), std::max(0, width() - 2 * side));
  operationMessage_->setGeometry((width() - messageWidth) / 2, top, messageWidth,
                                 operationMessage_->height());
  operationMessage_->raise();

  title_->setText(title_->fontMetrics().elidedText(titleText_, Qt::ElideRight,
                                                    std::max(0, width() - 32 - 160)));
  title_->setGeometry(32, 28, std::max(0, width() - 32 - 160), title_->sizeHint().height());
  title_->raise();

  if (!snackBar_) return;
  snackBar_->adjustSize();
  QWidget* holder = snackBar_->parentWidget();
  const QPoint origin =
      holder == this || !holder->isAncestorOf(this) ? QPoint() : mapTo(holder, QPoint());
  snackBar_->move(origin + QPoint((width() - snackBar_->width()) / 2,
                                  height() - kControlBarRoom - snackBar_->height()));
  snackBar_->raise();
}

}  // namespace vorn
