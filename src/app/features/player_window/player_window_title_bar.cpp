#include "app/features/player_window/player_window_title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "app/theme/app_icons.h"
#include "app/theme/player_window_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/features/shell/custom_title_bar.h"
#include "app/ui/label_text_color.h"
#include "app/ui/plain_text_label.h"

namespace vorn {

class PlayerWindowTitleBar::DragArea : public QWidget {
 public:
  explicit DragArea(PlayerWindowTitleBar& bar) : QWidget(&bar), bar_(bar) {
    setObjectName(QStringLiteral("playerTitleBarDragArea"));
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    QWidget::mousePressEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (pressed_ && (event->buttons() & Qt::LeftButton)) {
      pressed_ = false;
      if (bar_.actions_.onDrag) bar_.actions_.onDrag();
    }
    QWidget::mouseMoveEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    pressed_ = false;
    QWidget::mouseReleaseEvent(event);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && bar_.actions_.onToggleMaximize) {
      bar_.actions_.onToggleMaximize();
    }
    QWidget::mouseDoubleClickEvent(event);
  }

 private:
  PlayerWindowTitleBar& bar_;
  bool pressed_ = false;
};

// The title, cut with an ellipsis to the width the drag area's layout gives
// it, and cut again whenever that width or the font changes.
class PlayerWindowTitleBar::TitleLabel : public QLabel {
 public:
  explicit TitleLabel(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("playerTitleBarTitle"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }

  void setFullTitle(const QString& title) {
    fullTitle_ = title;
    setToolTip(plainToolTip(title));
    refresh();
  }
  const QString& fullTitle() const { return fullTitle_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    refresh();
  }
  void changeEvent(QEvent* event) override {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) refresh();
  }

 private:
  void refresh() {
    setText(fontMetrics().elidedText(fullTitle_, Qt::ElideRight, std::max(0, width())));
  }

  QString fullTitle_;
};

PlayerWindowTitleBar::PlayerWindowTitleBar(Actions actions, const ThemeController& theme,
                                           QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), theme_(theme) {
  setObjectName(QStringLiteral("playerTitleBar"));
  setFixedHeight(metrics::kPlayerTitleBarHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  dragArea_ = new DragArea(*this);
  auto* dragRow = new QHBoxLayout(dragArea_);
  dragRow->setContentsMargins(metrics::kPlayerTitleBarPadding, 0, metrics::kPlayerTitleBarPadding,
                              0);
  dragRow->setSpacing(metrics::kPlayerTitleGap);
  mark_ = new QLabel(dragArea_);
  mark_->setAttribute(Qt::WA_TransparentForMouseEvents);
  mark_->setFixedSize(metrics::kPlayerTitleIcon, metrics::kPlayerTitleIcon);
  title_ = new TitleLabel(dragArea_);
  dragRow->addWidget(mark_);
  dragRow->addWidget(title_, 1);
  row->addWidget(dragArea_, 1);

  auto addButton = [&](AppIcon icon, bool isClose, const char* name, const QString& tooltip,
                       std::function<void()> action) {
    auto* button = new WindowButton(icon, isClose, theme_, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tooltip);
    if (isClose) button->setCloseHoverColor(QColor::fromRgba(metrics::kPlayerCloseHover));
    connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] {
      if (action) action();
    });
    row->addWidget(button, 0, Qt::AlignVCenter);
    return button;
  };
  addButton(AppIcon::minimize, false, "playerMinimizeButton", QStringLiteral("最小化"),
            [this] {
              if (actions_.onMinimize) actions_.onMinimize();
            });
  maximize_ = addButton(AppIcon::maximize, false, "playerMaximizeButton",
                        QStringLiteral("最大化"), [this] {
                          if (actions_.onToggleMaximize) actions_.onToggleMaximize();
                        });
  addButton(AppIcon::close, true, "playerCloseButton", QStringLiteral("关闭播放窗口"), [this] {
    if (actions_.onClose) actions_.onClose();
  });

  applyTheme();
  connect(&theme_, &ThemeController::changed, this, [this] { applyTheme(); });
}

void PlayerWindowTitleBar::setTitle(const QString& title) { title_->setFullTitle(title); }

QString PlayerWindowTitleBar::title() const { return title_->fullTitle(); }

void PlayerWindowTitleBar::setMaximized(bool maximized) {
  maximize_->setAppIcon(maximized ? AppIcon::restore : AppIcon::maximize);
  maximize_->setToolTip(maximized ? QStringLiteral("还原") : QStringLiteral("最大化"));
}

void PlayerWindowTitleBar::applyTheme() {
  const AppThemeData& theme = theme_.theme();
  title_->setFont(theme.font(metrics::kPlayerTitleSize, 600));
  QPalette palette = title_->palette();
  palette.setColor(QPalette::WindowText, theme.colors.textPrimary);
  setPaletteKeptByStyle(title_, palette);
  mark_->setPixmap(AppIcons::icon(AppIcon::play, theme.scheme.primary, metrics::kPlayerTitleIcon)
                       .pixmap(metrics::kPlayerTitleIcon, metrics::kPlayerTitleIcon));
  update();
}

void PlayerWindowTitleBar::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.fillRect(rect(), theme.scheme.surface);
  painter.setPen(QPen(theme.colors.borderColor, metrics::kTitleBarBorder));
  const double y = height() - metrics::kTitleBarBorder / 2;
  painter.drawLine(QPointF(0, y), QPointF(width(), y));
}

}  // namespace vorn
