#include "app/features/shell/custom_title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/theme/search_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/ui/label_text_color.h"
#include "app/features/search/title_search_box.h"
#include "platform/core/json.h"
#include "platform/windows/window_controller.h"

namespace vorn {

namespace {

// The bar's buttons never take the keyboard focus, so that a key pressed after a dialog
// closed cannot press one of them.
void keepKeysAway(QWidget* action) {
  if (qobject_cast<QAbstractButton*>(action)) action->setFocusPolicy(Qt::NoFocus);
  for (QAbstractButton* button : action->findChildren<QAbstractButton*>()) {
    button->setFocusPolicy(Qt::NoFocus);
  }
}

}  // namespace

WindowButton::WindowButton(AppIcon icon, bool isClose, const ThemeController& theme,
                           QWidget* parent)
    : QAbstractButton(parent),
      icon_(icon),
      isClose_(isClose),
      theme_(theme),
      closeHover_(QColor::fromRgba(AppTheme::kError)) {
  setFixedSize(metrics::kWindowButtonWidth, metrics::kWindowButtonHeight);
  // A title bar's button is for the mouse: the keys stay where the user works.
  setFocusPolicy(Qt::NoFocus);
  connect(&theme_, &ThemeController::changed, this, qOverload<>(&QWidget::update));
}

void WindowButton::setAppIcon(AppIcon icon) {
  icon_ = icon;
  update();
}

void WindowButton::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  QColor iconColor = theme.colors.textPrimary;
  if (hovered_) {
    painter.fillRect(rect(), isClose_ ? closeHover_
                                      : theme.scheme.surfaceContainerHighest);
    if (isClose_) iconColor = Qt::white;
  }
  const double icon = metrics::kWindowButtonIcon;
  AppIcons::paint(painter, icon_,
                  QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon), iconColor);
}

void WindowButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void WindowButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

// The free width of the bar with the title at its left.
class CustomTitleBar::DragArea : public QWidget {
 public:
  DragArea(CustomTitleBar& bar, const QString& title, const ThemeController& theme)
      : QWidget(&bar), bar_(bar), theme_(theme) {
    setObjectName(QStringLiteral("titleBarDragArea"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(metrics::kTitleBarTitleInset, 0, 0, 0);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("titleBarTitle"));
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(title_);
    layout->addStretch(1);
    applyTheme();
    connect(&theme_, &ThemeController::changed, this, [this] { applyTheme(); });
  }

  QLabel* title() const { return title_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    QWidget::mousePressEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (pressed_ && (event->buttons() & Qt::LeftButton) && bar_.window_) {
      pressed_ = false;
      bar_.window_->startDrag();
    }
    QWidget::mouseMoveEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    pressed_ = false;
    QWidget::mouseReleaseEvent(event);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) bar_.toggleMaximized();
    QWidget::mouseDoubleClickEvent(event);
  }

 private:
  void applyTheme() {
    const AppThemeData& theme = theme_.theme();
    title_->setFont(theme.font(metrics::kTitleBarTitleSize, 600));
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, theme.colors.textPrimary);
    setPaletteKeptByStyle(title_, palette);
  }

  CustomTitleBar& bar_;
  const ThemeController& theme_;
  QLabel* title_ = nullptr;
  bool pressed_ = false;
};

CustomTitleBar::CustomTitleBar(Inputs inputs, platform::WindowController* window,
                               const ThemeController& theme, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), window_(window), theme_(theme) {
  setObjectName(QStringLiteral("titleBar"));
  setFixedHeight(metrics::kTitleBarHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  dragArea_ = new DragArea(*this, inputs_.title, theme_);
  row->addWidget(dragArea_, 1);
  for (QWidget* action : inputs_.actions) {
    action->setParent(this);
    keepKeysAway(action);
    row->addWidget(action, 0, Qt::AlignVCenter);
  }
  row->addSpacing(metrics::kTitleBarGap);

  auto* minimize = new WindowButton(AppIcon::minimize, false, theme_, this);
  minimize->setObjectName(QStringLiteral("windowMinimizeButton"));
  connect(minimize, &QAbstractButton::clicked, this, [this] {
    if (window_) window_->minimize();
  });
  maximizeButton_ = new WindowButton(AppIcon::maximize, false, theme_, this);
  maximizeButton_->setObjectName(QStringLiteral("windowMaximizeButton"));
  connect(maximizeButton_, &QAbstractButton::clicked, this, [this] { toggleMaximized(); });
  auto* close = new WindowButton(AppIcon::close, true, theme_, this);
  close->setObjectName(QStringLiteral("windowCloseButton"));
  connect(close, &QAbstractButton::clicked, this, [this] {
    if (inputs_.onCloseRequested) inputs_.onCloseRequested();
  });
  for (QWidget* button : {static_cast<QWidget*>(minimize), static_cast<QWidget*>(maximizeButton_),
                          static_cast<QWidget*>(close)}) {
    row->addWidget(button, 0, Qt::AlignVCenter);
  }

  TitleSearchBox::Inputs search{inputs_.onSearch, inputs_.onClearHistory,
                                inputs_.fetchSuggestions, inputs_.searchHistory,
                                inputs_.hotKeywords};
  searchBox_ = new TitleSearchBox(std::move(search), theme_, this);
  searchBox_->raise();

  if (window_) {
    connect(window_, &platform::WindowController::stateChanged, this,
            [this] { updateWindowState(); });
  }
  updateWindowState();
  connect(&theme_, &ThemeController::changed, this, qOverload<>(&QWidget::update));
}

QWidget* CustomTitleBar::dragArea() const { return dragArea_; }

int CustomTitleBar::searchBoxWidthFor(int barWidth) {
  namespace sm = metrics::search;
  if (barWidth >= sm::kBoxWideBar) return sm::kBoxWideWidth;
  return std::clamp(barWidth - sm::kBoxSideRoom, sm::kBoxMinWidth, sm::kBoxMaxWidth);
}

void CustomTitleBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int box = searchBoxWidthFor(width());
  searchBox_->setGeometry((width() - box) / 2, 0, box, height());
}

void CustomTitleBar::setSearchHistory(const QStringList& history) {
  searchBox_->setSearchHistory(history);
}

void CustomTitleBar::setHotKeywords(const QStringList& words) { searchBox_->setHotKeywords(words); }

void CustomTitleBar::setQuery(const std::optional<QString>& query) { searchBox_->setQuery(query); }

void CustomTitleBar::updateWindowState() {
  if (!window_) return;
  maximized_ = window_->isMaximized();
  maximizeButton_->setAppIcon(maximized_ ? AppIcon::restore : AppIcon::maximize);
}

void CustomTitleBar::toggleMaximized() {
  if (!window_) return;
  if (maximized_) {
    window_->restore();
  } else {
    window_->maximize();
  }
}

void CustomTitleBar::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.fillRect(rect(), theme.scheme.surface);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(theme.colors.borderColor, metrics::kTitleBarBorder));
  const double y = height() - metrics::kTitleBarBorder / 2;
  painter.drawLine(QPointF(0, y), QPointF(width(), y));
}

}  // namespace vorn
