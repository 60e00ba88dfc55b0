#include "app/features/settings/boss_key_dialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/theme/themed_widget.h"
#include "app/ui/clamped_label.h"
#include "app/ui/modal_overlay.h"
#include "app/ui/window_keys.h"
#include "platform/async/completion.h"

namespace vorn {

namespace {

constexpr int kBossKeyContentWidth = 420;
constexpr double kBossKeyAreaRadius = 12;

struct BossKeyModifierName {
  Qt::KeyboardModifier held;
  int bit;
  const char* name;
};

// In label order.
constexpr std::array<BossKeyModifierName, 4> kBossKeyModifiers{{
    {Qt::AltModifier, 1, "Alt"},
    {Qt::ControlModifier, 2, "Ctrl"},
    {Qt::ShiftModifier, 4, "Shift"},
    {Qt::MetaModifier, 8, "Win"},
}};

struct BossKeyNamedKey {
  Qt::Key key;
  int virtualKey;
};

// Shift+Tab arrives as Backtab; both are the Tab key (Tab comes first, for its label).
constexpr std::array<BossKeyNamedKey, 14> kBossKeyNamedKeys{{
    {Qt::Key_Space, 0x20},
    {Qt::Key_Return, 0x0D},
    {Qt::Key_Tab, 0x09},
    {Qt::Key_Backtab, 0x09},
    {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
    {Qt::Key_Home, 0x24},
    {Qt::Key_End, 0x23},
    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},
    {Qt::Key_Up, 0x26},
    {Qt::Key_Down, 0x28},
    {Qt::Key_Left, 0x25},
    {Qt::Key_Right, 0x27},
}};

// X11 key codes of the top-row digit keys 1..9, 0 (evdev key code + 8).
constexpr quint32 kX11KeycodeOfDigitOne = 10;
constexpr quint32 kX11KeycodeOfDigitZero = 19;

std::optional<int> unshiftedDigitOf(const QKeyEvent& event, bool x11Keycodes) {
  const quint32 native = event.nativeVirtualKey();
  // A Windows virtual key (and an unshifted X11 keysym) of a digit is the digit's character.
  if (!x11Keycodes && native >= 0x30 && native <= 0x39) return static_cast<int>(native);
  const quint32 code = event.nativeScanCode();
  if (x11Keycodes && code >= kX11KeycodeOfDigitOne && code <= kX11KeycodeOfDigitZero) {
    return code == kX11KeycodeOfDigitZero ? 0x30 : static_cast<int>(0x31 + code - kX11KeycodeOfDigitOne);
  }
  return std::nullopt;
}

// The capture area: shows the label and sends every key press, Tab and
// Enter included, to the dialog first.
class BossKeyCaptureArea : public QWidget {
 public:
  BossKeyCaptureArea(BossKeyDialog& dialog, const ThemeController& theme, QWidget* parent)
      : QWidget(parent), dialog_(dialog), theme_(theme) {
    setFocusPolicy(Qt::StrongFocus);
    WindowKeys::markTakesKeysOnPress(this);
    setMinimumHeight(88);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (dialog_.handleKeyPress(*key)) {
        key->accept();
        return true;
      }
      key->ignore();
      return false;
    }
    return QWidget::event(event);
  }
  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = hasFocus();
    painter.setPen(QPen(focused ? theme.scheme.primary : theme.colors.borderColor, focused ? 1.6 : 1));
    painter.setBrush(theme.colors.surfaceVariant);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kBossKeyAreaRadius,
                            kBossKeyAreaRadius);
  }
  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QWidget::focusOutEvent(event);
    update();
  }

 private:
  BossKeyDialog& dialog_;
  const ThemeController& theme_;
};

}  // namespace

BossKeyDialog::BossKeyDialog(BossKeyShortcut initial, const ThemeController& themeController,
                             QWidget* parent)
    : QWidget(parent),
      shortcut_(std::move(initial)),
      x11Keycodes_(QGuiApplication::platformName() == QLatin1String("xcb")) {
  setObjectName(QStringLiteral("bossKeyDialogContent"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(metrics::kMessageDialogPadding, metrics::kMessageDialogPadding,
                             metrics::kMessageDialogPadding, metrics::kMessageDialogPadding);
  column->setSpacing(14);
  const auto text = [&](const QString& words, std::function<QFont(const AppThemeData&)> font,
                        QColor DesktopThemeColors::*role, QWidget* parent) {
    auto* label = new WrappingLabel(words, parent);
    setThemedFont(label, themeController, std::move(font));
    setThemedLabelColor(label, themeController, role);
    return label;
  };
  QLabel* title = text(QStringLiteral("设置老板键"),
                       [](const AppThemeData& now) { return now.font(now.dialogTitle); },
                       &DesktopThemeColors::textPrimary, this);
  title->setObjectName(QStringLiteral("bossKeyDialogTitle"));
  column->addWidget(title);
  column->addWidget(text(QStringLiteral("点击下方区域后按下新的快捷键"),
                         [](const AppThemeData& now) { return now.font(now.dialogContent); },
                         &DesktopThemeColors::textSecondary, this));

  auto* area = new BossKeyCaptureArea(*this, themeController, this);
  area->setObjectName(QStringLiteral("bossKeyCaptureArea"));
  area->setFixedWidth(kBossKeyContentWidth);
  auto* areaLayout = new QVBoxLayout(area);
  label_ = new QLabel(area);
  setThemedFont(label_, themeController, 24, 700);
  setThemedLabelColor(label_, themeController, &DesktopThemeColors::textPrimary);
  label_->setObjectName(QStringLiteral("bossKeyLabel"));
  label_->setAlignment(Qt::AlignCenter);
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  areaLayout->addWidget(label_);
  column->addWidget(area);
  column->addWidget(text(QStringLiteral("支持 Alt、Ctrl、Shift、Win 加字母、数字或功能键。"),
                         [](const AppThemeData& now) { return now.font(12, 400); },
                         &DesktopThemeColors::textSecondary, this));

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("bossKeyCancel"));
  cancel->setProperty("buttonRole", QStringLiteral("text"));
  save_ = new QPushButton(QStringLiteral("保存"), this);
  save_->setObjectName(QStringLiteral("bossKeySave"));
  // No default button: Enter is a key the user may record.
  for (QPushButton* button : {cancel, save_}) {
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(button);
  }
  connect(cancel, &QPushButton::clicked, this, &BossKeyDialog::rejected);
  connect(save_, &QPushButton::clicked, this, &BossKeyDialog::accepted);
  column->addLayout(buttons);

  area->setFocus();
  // Once shown, the capture area takes the keyboard.
  QTimer::singleShot(0, area, [area] {
    if (area->isVisible()) area->setFocus(Qt::OtherFocusReason);
  });
  refresh();
}

bool BossKeyDialog::handleKeyPress(const QKeyEvent& event) {
  if (event.type() != QEvent::KeyPress || event.isAutoRepeat()) return false;
  if (event.key() == Qt::Key_Escape) return false;
  int modifiers = 0;
  QStringList names;
  for (const BossKeyModifierName& modifier : kBossKeyModifiers) {
    if (event.modifiers().testFlag(modifier.held)) {
      modifiers |= modifier.bit;
      names << QLatin1String(modifier.name);
    }
  }
  const std::optional<int> code = virtualKeyFor(event, x11Keycodes_);
  if (modifiers != 0 && code) {
    names << keyLabel(*code);
    shortcut_ = BossKeyShortcut{modifiers, *code, names.join(QLatin1Char('+'))};
    refresh();
  }
  return true;
}

std::optional<int> BossKeyDialog::virtualKeyFor(const QKeyEvent& event, bool x11Keycodes) {
  if (event.modifiers().testFlag(Qt::KeypadModifier)) return std::nullopt;
  const int key = event.key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 0x41 + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x30 + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  for (const BossKeyNamedKey& named : kBossKeyNamedKeys) {
    if (named.key == key) return named.virtualKey;
  }
  return unshiftedDigitOf(event, x11Keycodes);
}

QString BossKeyDialog::keyLabel(int virtualKey) {
  if (virtualKey >= 0x41 && virtualKey <= 0x5A) return QString(QChar(virtualKey));
  if (virtualKey >= 0x30 && virtualKey <= 0x39) return QString(QChar(virtualKey));
  if (virtualKey >= 0x70 && virtualKey <= 0x87) return QStringLiteral("F%1").arg(virtualKey - 0x6F);
  for (const BossKeyNamedKey& named : kBossKeyNamedKeys) {
    if (named.virtualKey != virtualKey) continue;
    const QString text = QKeySequence(named.key).toString(QKeySequence::NativeText);
    return text.isEmpty() ? QStringLiteral("按键") : text;
  }
  return QStringLiteral("按键");
}

void BossKeyDialog::refresh() {
  label_->setText(shortcut_.label);
  save_->setEnabled(shortcut_.modifiers != 0 && shortcut_.virtualKey != 0);
}

QCoro::Task<std::optional<BossKeyShortcut>> showBossKeyDialog(QWidget* parent,
                                                               const ThemeController& theme,
                                                               BossKeyShortcut initial) {
  if (!parent) co_return std::nullopt;
  auto* overlay = new ModalOverlay(parent, theme, true,
                                   kBossKeyContentWidth + 2 * metrics::kMessageDialogPadding);
  overlay->setObjectName(QStringLiteral("bossKeyDialog"));
  auto* dialog = new BossKeyDialog(std::move(initial), theme, overlay->card());
  auto* cardLayout = new QVBoxLayout(overlay->card());
  cardLayout->setContentsMargins(0, 0, 0, 0);
  cardLayout->addWidget(dialog);
  auto chosen = std::make_shared<std::optional<BossKeyShortcut>>();
  QObject::connect(dialog, &BossKeyDialog::accepted, overlay, [chosen, dialog, overlay] {
    *chosen = dialog->shortcut();
    overlay->dismiss();
  });
  QObject::connect(dialog, &BossKeyDialog::rejected, overlay, &ModalOverlay::dismiss);
  platform::Completion<void> finished;
  QObject::connect(overlay, &ModalOverlay::dismissed, overlay,
                   [finished]() mutable { finished.complete(); });
  // The overlay goes with its parent: resume once that destruction is over,
  // not from inside it.
  QObject::connect(overlay, &QObject::destroyed, [finished]() mutable {
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [finished]() mutable { finished.complete(); });
  });
  overlay->open();
  co_await finished;
  co_return *chosen;
}

}  // namespace vorn
