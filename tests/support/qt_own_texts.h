#pragma once

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStringList>
#include <memory>

namespace vorn::testing {

// Texts that Qt shows of its own, with no text of the program's: a text
// field's context menu, then the labels and buttons of Qt's save dialog (as
// the diagnostic export shows it where the system has no dialog of its own).
// Needs the application object.
inline QStringList qtOwnTexts() {
  QStringList texts;
  QLineEdit field;
  const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
  for (const QAction* action : menu->actions()) {
    // Without the shortcut that follows a tab.
    if (!action->isSeparator()) texts.push_back(action->text().section(QLatin1Char('\t'), 0, 0));
  }
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) texts.push_back(label->text());
  }
  for (const QDialogButtonBox* buttons : dialog.findChildren<QDialogButtonBox*>()) {
    for (const QAbstractButton* button : buttons->buttons()) texts.push_back(button->text());
  }
  return texts;
}

}  // namespace vorn::testing
