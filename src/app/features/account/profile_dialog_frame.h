#pragma once

#include <QScrollArea>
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

// The scrolling body of a tall dialog: as high as its content up to
// `maximumHeight`, and lower (its content scrolling) when the window leaves
// less room.
class DialogScrollArea : public QScrollArea {
 public:
  DialogScrollArea(QWidget* content, int maximumHeight, QWidget* parent);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
};

// A text field of the dialogs; a secret one hides its text behind "•".
QLineEdit* newProfileDialogField(QWidget* parent, const QString& objectName,
                                 const QString& placeholder, bool secret);

}  // namespace vorn
