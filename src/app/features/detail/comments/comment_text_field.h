#pragma once

#include <QPlainTextEdit>

namespace vorn {

// A comment's text field: one to three lines high, Enter breaks the line, and
// input stops at a number of user-perceived characters (no counter shown).
class CommentTextField : public QPlainTextEdit {
  Q_OBJECT

 public:
  CommentTextField(const QString& hint, int maxCharacters, QWidget* parent = nullptr);

  // The number of user-perceived characters (grapheme clusters) of a text.
  static int perceivedLength(const QString& text);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void limitAndFit();

  int maxCharacters_;
  bool limiting_ = false;
};

}  // namespace vorn
