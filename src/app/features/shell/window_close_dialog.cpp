#include "app/features/shell/window_close_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

#include "app/theme/app_icons.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/theme/themed_widget.h"
#include "app/ui/dialog_parts.h"
#include "app/ui/icon_button.h"
#include "app/ui/modal_overlay.h"

namespace vorn {

namespace {

constexpr int kIconTile = 40;
constexpr int kCardPadding = 24;
constexpr double kOptionRadius = 12;
constexpr int kOptionMinHeight = 76;
constexpr int kOptionTextTop = 14;
constexpr int kOptionLineGap = 4;
// The texts sit between the icon (16 + 24 + 14 from the left) and the check mark.
constexpr int kTextLeft = 55;
constexpr int kTextRight = 45;

// What the dialog's controls share while it is open.
struct CloseDialogState {
  WindowCloseAction selected = WindowCloseAction::minimizeToTray;
  bool remember = false;
  std::optional<WindowCloseDialogResult> result;
};

// One choice: a bordered card with a title, a description and, when
// selected, its accent border and a check mark. The texts wrap between the
// icon and the check mark, so the card grows to show them whole at every
// font and text size.
class CloseOptionCard : public QWidget {
 public:
  CloseOptionCard(const QString& title, const QString& description, AppIcon icon, QColor accent,
                  const ThemeController& theme, std::function<void()> onClick, QWidget* parent)
      : QWidget(parent), icon_(icon), accent_(accent), theme_(theme), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(description);
    setMinimumHeight(kOptionMinHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kTextLeft, kOptionTextTop, kTextRight, kOptionTextTop);
    column->setSpacing(kOptionLineGap);
    column->addStretch(1);
    title_ = optionLabel(title, 15, 600, &DesktopThemeColors::textPrimary);
    description_ = optionLabel(description, 12, 400, &DesktopThemeColors::textSecondary);
    column->addWidget(title_);
    column->addWidget(description_);
    column->addStretch(1);
  }
  // Wide enough for each text on one line, so the dialog takes the width they
  // need (up to its largest) before a text wraps.
  QSize sizeHint() const override {
    const int textWidth =
        std::max(title_->fontMetrics().horizontalAdvance(title_->text()),
                 description_->fontMetrics().horizontalAdvance(description_->text())) + 1;
    const int width = kTextLeft + textWidth + kTextRight;
    return {width, heightForWidth(width)};
  }
  void setSelected(bool selected) {
    selected_ = selected;
    update();
  }
  bool isSelected() const { return selected_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      onClick_();
    }
  }
  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = theme.colors.surfaceVariant;
    painter.setPen(QPen(selected_ ? accent_ : theme.colors.borderColor, selected_ ? 1.6 : 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, kOptionRadius, kOptionRadius);
    const QRectF iconRect(box.left() + 16, box.center().y() - 12, 24, 24);
    AppIcons::paint(painter, icon_, iconRect, accent_);
    if (selected_) {
      AppIcons::paint(painter, AppIcon::check,
                      QRectF(box.right() - 36, box.center().y() - 11, 22, 22), accent_);
    }
  }

 private:
  QLabel* optionLabel(const QString& text, double size, int weight, QColor DesktopThemeColors::*role) {
    return newCardTextLabel(text, this, theme_, size, weight, role);
  }

  AppIcon icon_;
  QColor accent_;
  const ThemeController& theme_;
  QLabel* title_ = nullptr;
  QLabel* description_ = nullptr;
  std::function<void()> onClick_;
  bool selected_ = false;
};

// The remember row: a click anywhere on it toggles the box.
class RememberRow : public QWidget {
 public:
  RememberRow(QCheckBox* box, QWidget* parent) : QWidget(parent), box_(box) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) box_->toggle();
  }

 private:
  QCheckBox* box_;
};

class HeaderTile : public QWidget {
 public:
  explicit HeaderTile(QWidget* parent) : QWidget(parent) { setFixedSize(kIconTile, kIconTile); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    AppIcons::paintBrandMark(painter, rect());
  }
};

void buildContent(ModalOverlay& overlay, const ThemeController& themeController,
                  const QString& appName, bool trayAvailable,
                  std::shared_ptr<CloseDialogState> state) {
  const AppThemeData& theme = themeController.theme();
  QWidget* card = overlay.card();
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
  column->setSpacing(14);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  header->addWidget(new HeaderTile(card), 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(4);
  QLabel* title = colouredDialogLabel(QStringLiteral("关闭 ") + appName,
                                      theme.font(theme.dialogTitle), theme.colors.textPrimary, card);
  setThemedFont(title, themeController,
                [](const AppThemeData& now) { return now.font(now.dialogTitle); });
  titles->addWidget(title);
  QLabel* subtitle = colouredDialogLabel(QStringLiteral("请选择关闭窗口后的处理方式"),
                                         theme.font(13, 400), theme.colors.textSecondary, card);
  setThemedFont(subtitle, themeController, 13, 400);
  titles->addWidget(subtitle);
  header->addLayout(titles, 1);
  auto* cancelIcon =
      new IconButton(AppIcon::close, QStringLiteral("取消"), themeController, 32, 18, card);
  cancelIcon->setObjectName(QStringLiteral("closeDialogCancelIcon"));
  QObject::connect(cancelIcon, &QAbstractButton::clicked, &overlay, &ModalOverlay::dismiss);
  header->addWidget(cancelIcon, 0, Qt::AlignTop);
  column->addLayout(header);

  auto* confirm = new QPushButton(card);
  confirm->setObjectName(QStringLiteral("closeDialogConfirm"));
  // Filled once the cards exist; the cards call it on a click.
  auto select = std::make_shared<std::function<void(WindowCloseAction)>>();
  auto* minimize = new CloseOptionCard(
      trayAvailable ? QStringLiteral("最小化到系统托盘") : QStringLiteral("最小化窗口"),
      trayAvailable ? QStringLiteral("关闭播放页面并停止播放，可从托盘图标重新打开")
                    : QStringLiteral("系统托盘不可用，窗口将最小化到任务栏"),
      AppIcon::minimizeToTray, theme.scheme.primary, themeController,
      [select] { (*select)(WindowCloseAction::minimizeToTray); }, card);
  auto* exit = new CloseOptionCard(
      QStringLiteral("直接退出程序"), QStringLiteral("保存当前播放进度并完全退出 ") + appName,
      AppIcon::exit, QColor::fromRgba(AppTheme::kError), themeController,
      [select] { (*select)(WindowCloseAction::exitApplication); }, card);
  minimize->setObjectName(QStringLiteral("closeOptionMinimize"));
  exit->setObjectName(QStringLiteral("closeOptionExit"));
  const QString minimizeLabel =
      trayAvailable ? QStringLiteral("最小化到托盘") : QStringLiteral("最小化窗口");
  *select = [state, minimize, exit, confirm, minimizeLabel](WindowCloseAction action) {
    state->selected = action;
    const bool toTray = action == WindowCloseAction::minimizeToTray;
    minimize->setSelected(toTray);
    exit->setSelected(!toTray);
    confirm->setText(toTray ? minimizeLabel : QStringLiteral("退出程序"));
    confirm->setIcon(
        AppIcons::icon(toTray ? AppIcon::minimizeToTray : AppIcon::exit, Qt::white, 18));
    confirm->setProperty("buttonRole", toTray ? QString() : QStringLiteral("danger"));
    confirm->style()->unpolish(confirm);
    confirm->style()->polish(confirm);
  };
  column->addWidget(minimize);
  column->addWidget(exit);

  auto* rememberBox = new QCheckBox(card);
  rememberBox->setObjectName(QStringLiteral("closeRememberCheck"));
  QObject::connect(rememberBox, &QCheckBox::toggled, card,
                   [state](bool checked) { state->remember = checked; });
  auto* rememberRow = new RememberRow(rememberBox, card);
  rememberRow->setObjectName(QStringLiteral("closeRememberRow"));
  auto* rememberLayout = new QHBoxLayout(rememberRow);
  rememberLayout->setContentsMargins(0, 0, 0, 0);
  rememberLayout->addWidget(rememberBox);
  QLabel* rememberText =
      colouredDialogLabel(QStringLiteral("记住我的选择，下次关闭时不再询问"), theme.font(13, 400),
                          theme.colors.textSecondary, rememberRow);
  setThemedFont(rememberText, themeController, 13, 400);
  rememberText->setAttribute(Qt::WA_TransparentForMouseEvents);
  rememberLayout->addWidget(rememberText, 1);
  column->addWidget(rememberRow);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("取消"), card);
  cancel->setObjectName(QStringLiteral("closeDialogCancel"));
  cancel->setProperty("buttonRole", QStringLiteral("outlined"));
  QObject::connect(cancel, &QAbstractButton::clicked, &overlay, &ModalOverlay::dismiss);
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  QObject::connect(confirm, &QAbstractButton::clicked, &overlay, [state, overlay = &overlay] {
    state->result = WindowCloseDialogResult{state->selected, state->remember};
    overlay->dismiss();
  });
  column->addLayout(buttons);
  (*select)(WindowCloseAction::minimizeToTray);
}

}  // namespace

QCoro::Task<std::optional<WindowCloseDialogResult>> showWindowCloseDialog(
    QWidget* host, const ThemeController& theme, QString appName, bool trayAvailable) {
  if (!host) co_return std::nullopt;
  auto state = std::make_shared<CloseDialogState>();
  auto* overlay = new ModalOverlay(host, theme, true, metrics::kDialogMaxWidth);
  overlay->setObjectName(QStringLiteral("windowCloseDialog"));
  buildContent(*overlay, theme, appName, trayAvailable, state);
  overlay->open();
  co_await overlay->closed();
  co_return state->result;
}

}  // namespace vorn
