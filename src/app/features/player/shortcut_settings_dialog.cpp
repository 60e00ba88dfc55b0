#include "app/features/player/shortcut_settings_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <cmath>
#include <map>

#include "app/theme/app_theme.h"

namespace vorn {

namespace {

constexpr double kTitleTextSize = 16;

}  // namespace

ShortcutSettingsDialog::ShortcutSettingsDialog(Read read, Assign assign,
                                               RestoreDefaults restoreDefaults, QWidget* parent)
    : QDialog(parent),
      read_(std::move(read)),
      assign_(std::move(assign)),
      restoreDefaults_(std::move(restoreDefaults)),
      rows_(new QGridLayout) {
  setObjectName(QStringLiteral("shortcutSettingsDialog"));
  setWindowTitle(QStringLiteral("播放器快捷键"));
  setModal(true);
  setStyleSheet(QStringLiteral(
      "QDialog#shortcutSettingsDialog { background: #1E1E1E; }"
      "QLabel { color: rgba(255,255,255,178); }"
      "QLabel#shortcutSettingsTitle { color: white; }"
      "QComboBox { background: #2A2A2A; color: white; }"
      "QComboBox QAbstractItemView { background: #2A2A2A; color: white; }"));
  auto* layout = new QVBoxLayout(this);
  title_ = new QLabel(QStringLiteral("播放器快捷键"), this);
  title_->setObjectName(QStringLiteral("shortcutSettingsTitle"));
  fitTitleFont();
  layout->addWidget(title_);
  auto* content = new QWidget(this);
  content->setFixedWidth(430);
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
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  rebuild();
}

void ShortcutSettingsDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::FontChange && title_) fitTitleFont();
}

void ShortcutSettingsDialog::fitTitleFont() {
  // The dialog's text is the theme's body text; the title is drawn larger by this much.
  const double ratio = kTitleTextSize / AppTheme::darkTheme().text.bodyMedium.size;
  QFont font = this->font();
  if (font.pixelSize() > 0) {
    font.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * ratio)));
  } else {
    font.setPointSizeF(font.pointSizeF() * ratio);
  }
  title_->setFont(font);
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
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("shortcutKey_") + action);
    auto* model = new QStandardItemModel(choice);
    for (const QString& keyName : offered) {
      auto* item = new QStandardItem(shortcutDisplayName(keyName));
      item->setData(keyName, Qt::UserRole);
      const auto held = holder.find(keyName);
      if (held != holder.end() && held->second != action) {
        item->setEnabled(false);
        item->setForeground(QColor(255, 255, 255, 77));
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

}  // namespace vorn
