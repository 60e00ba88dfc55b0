#include "app/widgets/window_message.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"

namespace vorn {

namespace {

const QString kObjectName = QStringLiteral("windowMessage");

// Keeps the message at the bottom centre of its window as the window resizes.
class WindowMessage : public QLabel {
 public:
  WindowMessage(QWidget* window, const ThemeController& theme, const QString& text)
      : QLabel(text, window) {
    setObjectName(kObjectName);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const AppThemeData& look = theme.theme();
    setFont(look.font(metrics::kWindowMessageTextSize));
    setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px; padding: %4px %5px;")
                      .arg(look.scheme.inverseSurface.name(QColor::HexArgb),
                           look.scheme.onInverseSurface.name(QColor::HexArgb))
                      .arg(metrics::kWindowMessageRadius)
                      .arg(metrics::kWindowMessagePaddingY)
                      .arg(metrics::kWindowMessagePaddingX));
    window->installEventFilter(this);
    place();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QLabel::eventFilter(watched, event);
  }

 private:
  void place() {
    QWidget* window = parentWidget();
    const int width = std::min(metrics::kWindowMessageMaxWidth,
                               std::max(0, window->width() - 2 * metrics::kWindowMessageMargin));
    setFixedWidth(width);
    adjustSize();
    move((window->width() - width) / 2, window->height() - height() - metrics::kWindowMessageMargin);
    raise();
  }
};

}  // namespace

void showWindowMessage(QWidget* near, const ThemeController& theme, const QString& text,
                  std::chrono::milliseconds duration) {
  if (near == nullptr) return;
  QWidget* window = near->window();
  for (QLabel* earlier : window->findChildren<QLabel*>(kObjectName, Qt::FindDirectChildrenOnly)) {
    earlier->hide();
    earlier->deleteLater();
  }
  auto* bar = new WindowMessage(window, theme, text);
  bar->show();
  QTimer::singleShot(duration, bar, [bar] {
    bar->hide();
    bar->deleteLater();
  });
}

QString currentWindowMessage(const QWidget* near) {
  if (near == nullptr) return {};
  for (const QLabel* bar :
       near->window()->findChildren<QLabel*>(kObjectName, Qt::FindDirectChildrenOnly)) {
    if (!bar->isHidden()) return bar->text();
  }
  return {};
}

}  // namespace vorn
