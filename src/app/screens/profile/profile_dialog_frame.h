#pragma once

#include <QString>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vorn {

class ModalOverlay;
class ThemeController;

// The frame of the profile page's dialogs: a titled card over the page, its
// body column and a button row at the bottom right.
struct ProfileDialogFrame {
  ModalOverlay* overlay = nullptr;
  QWidget* card = nullptr;
  QVBoxLayout* body = nullptr;
  QHBoxLayout* buttons = nullptr;
};

ProfileDialogFrame makeProfileDialog(QWidget* host, const ThemeController& theme,
                                     const QString& objectName, const QString& title,
                                     bool barrierDismissible, int width);

enum class DialogButtonRole { primary, text, danger };

QPushButton* addProfileDialogButton(const ProfileDialogFrame& frame, const QString& text,
                                    const QString& objectName, DialogButtonRole role);

// A text field of the dialogs; a secret one hides its text behind "•".
QLineEdit* newProfileDialogField(QWidget* parent, const QString& objectName,
                                 const QString& placeholder, bool secret);

}  // namespace vorn
