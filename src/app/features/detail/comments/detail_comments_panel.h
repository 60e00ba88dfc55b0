#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "app/features/detail/comments/detail_comments_controller.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vorn {

class AuthService;
class CommentTextField;
struct DesktopThemeColors;
class NetworkImageCache;
class ThemeController;

// The discussion panel of a detail page (the content of its discussion tab):
// the composer, the order buttons with the count, and the threaded comments
// with their replies, likes and the inline reply composer. Redraws on the
// event-loop turn after the controller changes, so a button that was clicked
// is never deleted inside its own click.
class DetailCommentsPanel : public QWidget {
  Q_OBJECT

 public:
  // `images` may be null (avatars show their letters).
  DetailCommentsPanel(DetailCommentsController& controller, AuthService& auth,
                      const ThemeController& theme, NetworkImageCache* images,
                      QWidget* parent = nullptr);

 private:
  void scheduleRefresh();
  void refresh();
  void rebuildComposerAvatar();
  QWidget* buildBody();
  QWidget* buildCommentsError();
  QWidget* buildCommentList();
  QWidget* buildCommentItem(int index, const Json& root);
  QWidget* buildCommentReplyPreview(const Json& reply, const Json& root);
  QWidget* buildInlineReplyComposer();
  QLabel* label(const QString& text, const char* name, double size, bool hint = false);
  QPushButton* linkButton(const QString& text, const char* name);
  // A composer's field or button in the theme's body text, whatever the
  // fonts of the widgets around it.
  void useBodyFont(QWidget* widget);
  // The link's text in one of the theme's colours, now and after every switch.
  void setLinkColor(QPushButton* button, QColor DesktopThemeColors::*role);
  void styleSortChip(QPushButton* button, bool current);

  DetailCommentsController& controller_;
  AuthService& auth_;
  const ThemeController& theme_;
  NetworkImageCache* images_;

  QWidget* composerAvatarHolder_ = nullptr;
  CommentTextField* commentInput_ = nullptr;
  QPushButton* submitButton_ = nullptr;
  QPushButton* hottestButton_ = nullptr;
  QPushButton* newestButton_ = nullptr;
  QLabel* totalLabel_ = nullptr;
  QVBoxLayout* bodyHolder_ = nullptr;
  QPointer<QWidget> body_;
  QPointer<CommentTextField> replyInput_;
  int listScroll_ = 0;
  bool refreshPending_ = false;
};

}  // namespace vorn
