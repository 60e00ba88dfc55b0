#include "app/features/player/shortcut_settings_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <map>

#include "app/features/player/player_bar_icons.h"
#include "app/features/player/player_modal.h"
#include "app/theme/player_dialog_colors.h"
#include "app/theme/player_window_metrics.h"
#include "app/theme/themed_widget.h"
#include "app/ui/drop_down_arrow.h"
#include "app/ui/pointer_checked_combo_box.h"

namespace vorn {

namespace colors = player_dialog_colors;

namespace {

using metrics::kPlayerDialogCloseIcon;
using metrics::kPlayerDialogPaddingX;
using metrics::kPlayerDialogPaddingY;
using metrics::kPlayerDialogTitleIcon;
using metrics::kShortcutDialogContentWidth;

QString dialogStyleSheet() {
  return QStringLiteral(
             "QLabel { color: %1; }"
             "QLabel#shortcutSettingsTitle { color: %2; }"
             "QPushButton { color: %2; background: transparent; border: 1px solid %3;"
             " border-radius: 6px; padding: 6px 16px; }"
             "QPushButton:hover { border-color: %4; }"
             "QPushButton#shortcutDone { background: %4; border-color: %4; }"
             "QPushButton#shortcutSettingsClose { border: none; padding: 4px; }"
             "QComboBox { background: %5; color: %2; border: 1px solid %3; border-radius: 6px;"
             " padding: 4px 28px 4px 10px; min-height: 20px; }"
             "QComboBox:hover, QComboBox:on { border-color: %4; }"
             "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;"
             " width: 24px; border: none; background: transparent; }"
             "QComboBox QAbstractItemView { background: %5; color: %2; border: 1px solid %3;"
             " outline: 0; selection-background-color: %4; selection-color: %2; }"
             "QComboBoxPrivateContainer { background: %5; border: none; }")
      .arg(colors::css(colors::kMutedText), colors::css(colors::kText),
           colors::css(colors::kOutline), colors::css(colors::kAccent),
           colors::css(colors::kField));
}

// A key's drop-down: its arrow in the labels' colour, which no sheet rule gives it.
class KeyChoice : public PointerCheckedComboBox {
 public:
  using PointerCheckedComboBox::PointerCheckedComboBox;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QComboBox::paintEvent(event);
    paintDropDownArrow(this, QColor::fromRgba(colors::kMutedText));
  }
};

}  // namespace

ShortcutSettingsDialog::ShortcutSettingsDialog(const ThemeController* theme, Read read,
                                               Assign assign, RestoreDefaults restoreDefaults,
                                               QWidget* parent)
    : QWidget(parent),
      read_(std::move(read)),
      assign_(std::move(assign)),
      restoreDefaults_(std::move(restoreDefaults)),
      rows_(new QGridLayout) {
  setObjectName(QStringLiteral("shortcutSettingsDialog"));
  setStyleSheet(dialogStyleSheet());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kPlayerDialogPaddingX, kPlayerDialogPaddingY, kPlayerDialogPaddingX,
                             kPlayerDialogPaddingY);

  auto* titleRow = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(playerBarIcon(PlayerBarIcon::keyboard, kPlayerDialogTitleIcon)
                      .pixmap(kPlayerDialogTitleIcon, kPlayerDialogTitleIcon));
  auto* title = new QLabel(QStringLiteral("播放器快捷键"), this);
  title->setObjectName(QStringLiteral("shortcutSettingsTitle"));
  if (theme) setThemedFont(title, *theme, metrics::kPlayerDialogTitleSize,
                           metrics::kPlayerDialogTitleWeight);
  auto* close = new QPushButton(playerBarIcon(PlayerBarIcon::close, kPlayerDialogCloseIcon), QString(), this);
  close->setObjectName(QStringLiteral("shortcutSettingsClose"));
  close->setToolTip(QStringLiteral("关闭"));
  titleRow->addWidget(icon);
  titleRow->addWidget(title, 1);
  titleRow->addWidget(close);
  layout->addLayout(titleRow);
  connect(close, &QPushButton::clicked, this, &ShortcutSettingsDialog::closeRequested);

  auto* content = new QWidget(this);
  content->setFixedWidth(kShortcutDialogContentWidth);
  content->setLayout(rows_);
  layout->addWidget(content);

  auto* buttons = new QHBoxLayout;
  auto* restore = new QPushButton(QStringLiteral("恢复默认"), this);
  restore->setObjectName(QStringLiteral("shortcutRestoreDefaults"));
  auto* done = new QPushButton(QStringLiteral("完成"), this);
  done->setObjectName(QStringLiteral("shortcutDone"));
  buttons->addStretch();
  buttons->addWidget(restore);
  buttons->addWidget(done);
  layout->addLayout(buttons);
  connect(restore, &QPushButton::clicked, this, [this] {
    restoreDefaults_();
    rebuild();
  });
  connect(done, &QPushButton::clicked, this, &ShortcutSettingsDialog::closeRequested);
  rebuild();
}

QComboBox* ShortcutSettingsDialog::keyChoice(const QString& action) const {
  for (const auto& [name, choice] : choices_) {
    if (name == action) return choice;
  }
  return nullptr;
}

void ShortcutSettingsDialog::rebuild() {
  while (QLayoutItem* item = rows_->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  choices_.clear();
  const PlayerShortcutMap shortcuts = read_();
  std::map<QString, QString> holder;  // key name -> action; a later entry wins
  for (const auto& [action, keyName] : shortcuts) holder[keyName] = action;
  const QStringList offered = offeredShortcutKeys();
  int row = 0;
  for (const auto& [action, defaultKey] : defaultPlayerShortcuts()) {
    QString current = QStringLiteral("Space");
    for (const auto& [name, keyName] : shortcuts) {
      if (name == action) current = keyName;
    }
    auto* label = new QLabel(shortcutActionLabel(action));
    auto* choice = new KeyChoice;
    choice->setObjectName(QStringLiteral("shortcutKey_") + action);
    auto* model = new QStandardItemModel(choice);
    for (const QString& keyName : offered) {
      auto* item = new QStandardItem(shortcutDisplayName(keyName));
      item->setData(keyName, Qt::UserRole);
      const auto held = holder.find(keyName);
      if (held != holder.end() && held->second != action) {
        item->setEnabled(false);
        item->setForeground(QColor::fromRgba(colors::kDisabledText));
      }
      model->appendRow(item);
    }
    choice->setModel(model);
    choice->setCurrentIndex(static_cast<int>(offered.indexOf(current)));
    connect(choice, &QComboBox::activated, this, [this, action, choice](int index) {
      const QString keyName = choice->itemData(index, Qt::UserRole).toString();
      QMetaObject::invokeMethod(
          this,
          [this, action, keyName] {
            assign_(action, keyName);
            rebuild();
          },
          Qt::QueuedConnection);
    });
    rows_->addWidget(label, row, 0);
    rows_->addWidget(choice, row, 1);
    choices_.emplace_back(action, choice);
    ++row;
  }
  rows_->setColumnStretch(0, 1);
}

PlayerModal* makeShortcutSettingsDialog(QWidget* player, const ThemeController* theme,
                                        ShortcutSettingsDialog::Read read,
                                        ShortcutSettingsDialog::Assign assign,
                                        ShortcutSettingsDialog::RestoreDefaults restoreDefaults) {
  auto* modal = new PlayerModal(player, PlayerModal::Placement::centre,
                                kShortcutDialogContentWidth + 2 * kPlayerDialogPaddingX,
                                QStringLiteral("shortcutSettingsModal"));
  auto* dialog = new ShortcutSettingsDialog(theme, std::move(read), std::move(assign),
                                            std::move(restoreDefaults), modal->panel());
  auto* layout = new QVBoxLayout(modal->panel());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(dialog);
  QObject::connect(dialog, &ShortcutSettingsDialog::closeRequested, modal, &PlayerModal::dismiss);
  return modal;
}

}  // namespace vorn
