#include "app/features/detail/comments/detail_comments_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/features/detail/comments/comment_avatar.h"
#include "app/features/detail/comments/comment_like_button.h"
#include "app/features/detail/comments/comment_readers.h"
#include "app/features/detail/comments/comment_text_field.h"
#include "app/features/detail/comments/comment_thread_view.h"
#include "app/features/detail/detail_screen_state.h"
#include "app/services/session/auth_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/detail_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/ui/clamped_label.h"
#include "app/ui/plain_text_label.h"
#include "app/ui/progress_spinner.h"
#include "app/ui/window_message.h"
#include "platform/async/fire_and_forget.h"

namespace vorn {

using namespace comment_readers;
using Composer = DetailCommentsController::Composer;

namespace detail_comments_panel {

QString colorName(const QColor& color) { return color.name(QColor::HexArgb); }

}  // namespace detail_comments_panel

using detail_comments_panel::colorName;

DetailCommentsPanel::DetailCommentsPanel(DetailCommentsController& controller, AuthService& auth,
                                         const ThemeController& theme, NetworkImageCache* images,
                                         QWidget* parent)
    : QWidget(parent), controller_(controller), auth_(auth), theme_(theme), images_(images) {
  setObjectName(QStringLiteral("commentsPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(10);

  auto* composer = new QWidget(this);
  composer->setObjectName(QStringLiteral("commentComposer"));
  auto* composerRow = new QHBoxLayout(composer);
  composerRow->setContentsMargins(0, 0, 0, 0);
  composerAvatarHolder_ = new QWidget(composer);
  auto* avatarLayout = new QVBoxLayout(composerAvatarHolder_);
  avatarLayout->setContentsMargins(0, 0, 0, 0);
  composerRow->addWidget(composerAvatarHolder_, 0, Qt::AlignTop);
  commentInput_ = new CommentTextField(QStringLiteral("聊聊你的看法…"),
                                       DetailCommentsController::kMaxCommentLength, composer);
  commentInput_->setObjectName(QStringLiteral("commentInput"));
  useBodyFont(commentInput_);
  commentInput_->setPlainText(controller_.draft(Composer::main));
  composerRow->addWidget(commentInput_, 1);
  submitButton_ = new QPushButton(QStringLiteral("发表"), composer);
  submitButton_->setObjectName(QStringLiteral("commentSubmit"));
  useBodyFont(submitButton_);
  submitButton_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; "
                                              "border-radius: 6px; padding: 6px 14px; }")
                                   .arg(colorName(QColor::fromRgba(AppTheme::kAccent))));
  composerRow->addWidget(submitButton_, 0, Qt::AlignTop);
  column->addWidget(composer);

  auto* orderRow = new QHBoxLayout();
  hottestButton_ = linkButton(QStringLiteral("热门"), "commentSortHottest");
  newestButton_ = linkButton(QStringLiteral("最新"), "commentSortNewest");
  orderRow->addWidget(hottestButton_);
  orderRow->addWidget(newestButton_);
  orderRow->addStretch(1);
  totalLabel_ = label(QString(), "commentTotal", 12, true);
  orderRow->addWidget(totalLabel_);
  column->addLayout(orderRow);

  bodyHolder_ = new QVBoxLayout();
  bodyHolder_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(bodyHolder_, 1);

  connect(commentInput_, &QPlainTextEdit::textChanged, this,
          [this] { controller_.setDraft(Composer::main, commentInput_->toPlainText()); });
  connect(submitButton_, &QPushButton::clicked, this, [this] {
    if (controller_.state().isSubmittingComment) return;
    platform::fireAndForget(controller_.submitComment(), QStringLiteral("post comment"));
  });
  connect(hottestButton_, &QPushButton::clicked, this,
          [this] { controller_.chooseSort(QStringLiteral("hottest")); });
  connect(newestButton_, &QPushButton::clicked, this,
          [this] { controller_.chooseSort(QStringLiteral("newest")); });
  connect(&controller_, &DetailCommentsController::changed, this,
          &DetailCommentsPanel::scheduleRefresh);
  connect(&controller_, &DetailCommentsController::messageRequested, this,
          [this](const QString& text) { showWindowMessage(this, theme_, text); });
  connect(&controller_, &DetailCommentsController::draftReplaced, this, [this](Composer which) {
    if (which == Composer::main) commentInput_->clear();
    if (which == Composer::reply && replyInput_) replyInput_->clear();
  });
  connect(&controller_, &DetailCommentsController::commentPosted, this, [this] {
    commentInput_->clearFocus();
    if (replyInput_) replyInput_->clearFocus();
  });
  connect(&auth_, &AuthService::authStateVersionChanged, this,
          &DetailCommentsPanel::rebuildComposerAvatar);
  rebuildComposerAvatar();
  refresh();
}

QLabel* DetailCommentsPanel::label(const QString& text, const char* name, double size, bool hint) {
  // Names and comments come from users: the label never takes its width from them.
  auto* shown = new WrappingLabel(text);
  shown->setWordWrap(false);
  shown->setObjectName(QString::fromUtf8(name));
  setThemedFont(shown, theme_, size);
  setThemedStyleSheet(shown, theme_, [hint](const AppThemeData& theme) {
    return QStringLiteral("color: %1;").arg(
        colorName(hint ? theme.colors.textHint : theme.colors.textPrimary));
  });
  return shown;
}

void DetailCommentsPanel::useBodyFont(QWidget* widget) {
  setThemedFont(widget, theme_, [](const AppThemeData& now) { return now.font(now.text.bodyMedium); });
}

QPushButton* DetailCommentsPanel::linkButton(const QString& text, const char* name) {
  auto* button = new QPushButton(text);
  button->setObjectName(QString::fromUtf8(name));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  setLinkColor(button, &DesktopThemeColors::textSecondary);
  return button;
}

void DetailCommentsPanel::setLinkColor(QPushButton* button, QColor DesktopThemeColors::*role) {
  setThemedStyleSheet(button, theme_, [role](const AppThemeData& theme) {
    return QStringLiteral(
               "QPushButton { background: transparent; border: none; padding: 2px 4px; color: %1; }")
        .arg(colorName(theme.colors.*role));
  });
}

// The current order stands out as the other chips' selection does: in the
// accent, on a light fill of it. The other order is a plain secondary link.
void DetailCommentsPanel::styleSortChip(QPushButton* button, bool current) {
  setThemedFont(button, theme_, detail_metrics::kSortChipTextSize, current ? 700 : 400);
  setThemedStyleSheet(button, theme_, [current](const AppThemeData& theme) {
    QColor ink = theme.colors.textSecondary;
    QColor fill = Qt::transparent;
    if (current) {
      ink = QColor::fromRgba(AppTheme::kAccent);
      fill = ink;
      fill.setAlphaF(detail_metrics::kSortChipTint);
    }
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none;"
               " border-radius: %3px; padding: %4px %5px; }")
        .arg(colorName(fill), colorName(ink))
        .arg(detail_metrics::kSortChipRadius)
        .arg(detail_metrics::kSortChipPaddingY)
        .arg(detail_metrics::kSortChipPaddingX);
  });
}

void DetailCommentsPanel::rebuildComposerAvatar() {
  auto* layout = composerAvatarHolder_->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      old->hide();
      old->deleteLater();
    }
    delete item;
  }
  const QString nickname = auth_.nickname().value_or(QString()).trimmed();
  const QString avatar = auth_.avatar().value_or(QString());
  layout->addWidget(new CommentAvatar(controller_.isSignedIn() ? avatar : QString(),
                                      controller_.isSignedIn() ? nickname : QString(), 18, images_,
                                      composerAvatarHolder_));
}

void DetailCommentsPanel::scheduleRefresh() {
  if (refreshPending_) return;
  refreshPending_ = true;
  QMetaObject::invokeMethod(this, &DetailCommentsPanel::refresh, Qt::QueuedConnection);
}

void DetailCommentsPanel::refresh() {
  refreshPending_ = false;
  const DetailScreenState& state = controller_.state();
  submitButton_->setEnabled(!state.isSubmittingComment);
  submitButton_->setText(state.isSubmittingComment ? QStringLiteral("发表中…")
                                                   : QStringLiteral("发表"));
  const bool hottest = state.commentSort == QStringLiteral("hottest");
  for (auto [button, current] : {std::pair{hottestButton_, hottest}, std::pair{newestButton_, !hottest}}) {
    styleSortChip(button, current);
  }
  totalLabel_->setText(QString::number(state.commentTotal) + QStringLiteral(" 条讨论"));

  if (body_) {
    if (auto* list = body_->findChild<QScrollArea*>(QStringLiteral("commentsList"))) {
      listScroll_ = list->verticalScrollBar()->value();
    }
    body_->hide();
    body_->deleteLater();
  }
  body_ = buildBody();
  bodyHolder_->addWidget(body_);
  if (auto* list = body_->findChild<QScrollArea*>(QStringLiteral("commentsList"))) {
    // The new list has its height once laid out.
    QTimer::singleShot(0, list, [list, value = listScroll_] {
      list->verticalScrollBar()->setValue(value);
    });
  }
}

QWidget* DetailCommentsPanel::buildBody() {
  const DetailScreenState& state = controller_.state();
  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("commentsBody"));
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  if (state.isLoadingComments) {
    auto* spinner = new ProgressSpinner(theme_, 28, body);
    spinner->setObjectName(QStringLiteral("commentsLoading"));
    layout->addWidget(spinner, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addStretch(1);
  } else if (state.commentsError) {
    auto* scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setObjectName(QStringLiteral("commentsErrorViewport"));
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, #commentsErrorViewport, #commentsError { background: transparent; }"));
    scroll->setWidget(buildCommentsError());
    layout->addWidget(scroll);
  } else if (!state.comments.empty()) {
    layout->addWidget(buildCommentList());
  } else {
    auto* empty = label(QStringLiteral("暂无评论，来发表第一条评论吧"), "commentsEmpty", 13, true);
    empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(empty, 0, Qt::AlignTop);
    layout->addStretch(1);
  }
  return body;
}

QWidget* DetailCommentsPanel::buildCommentsError() {
  auto* box = new QWidget();
  box->setObjectName(QStringLiteral("commentsError"));
  auto* layout = new QVBoxLayout(box);
  auto* text = label(*controller_.state().commentsError, "commentsErrorText", 13, true);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  layout->addWidget(text);
  auto* reload = linkButton(QStringLiteral("重新加载"), "commentsReload");
  connect(reload, &QPushButton::clicked, this, [this] {
    platform::fireAndForget(controller_.loadComments(true), QStringLiteral("comments"));
  });
  layout->addWidget(reload, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  return box;
}

QWidget* DetailCommentsPanel::buildCommentList() {
  const DetailScreenState& state = controller_.state();
  auto* scroll = new QScrollArea();
  scroll->setObjectName(QStringLiteral("commentsList"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setObjectName(QStringLiteral("commentsViewport"));
  auto* content = new QWidget();
  content->setObjectName(QStringLiteral("commentsContent"));
  scroll->setStyleSheet(QStringLiteral(
      "#commentsList, #commentsViewport, #commentsContent { background: transparent; }"));
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 6, 0);
  layout->setSpacing(14);
  for (int index = 0; index < static_cast<int>(state.comments.size()); ++index) {
    layout->addWidget(buildCommentItem(index, state.comments[static_cast<std::size_t>(index)]));
  }
  if (state.commentPage < state.commentLastPage) {
    auto* more = linkButton(state.isLoadingMoreComments ? QStringLiteral("加载中…")
                                                        : QStringLiteral("加载更多"),
                            "commentsLoadMore");
    connect(more, &QPushButton::clicked, this, [this] {
      if (controller_.state().isLoadingMoreComments) return;
      platform::fireAndForget(controller_.loadComments(false), QStringLiteral("comments"));
    });
    layout->addWidget(more, 0, Qt::AlignHCenter);
  }
  layout->addStretch(1);
  scroll->setWidget(content);
  return scroll;
}

QWidget* DetailCommentsPanel::buildCommentItem(int index, const Json& root) {
  const DetailScreenState& state = controller_.state();
  auto* item = new QWidget();
  item->setObjectName(QStringLiteral("commentItem_%1").arg(index));
  auto* row = new QHBoxLayout(item);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  const QString name = commentUserName(root);
  row->addWidget(new CommentAvatar(commentAvatarUrl(root), name, 18, images_, item), 0,
                 Qt::AlignTop);
  auto* column = new QVBoxLayout();
  column->setSpacing(4);
  row->addLayout(column, 1);

  auto* header = new QHBoxLayout();
  QLabel* nameLabel = label(name, "commentName", 13);
  setThemedFont(nameLabel, theme_, 13, 600);
  header->addWidget(nameLabel);
  const QString time = commentCreatedAt(root);
  if (!time.isEmpty()) header->addWidget(label(time, "commentTime", 11, true));
  header->addStretch(1);
  column->addLayout(header);
  QLabel* content = label(commentContent(root), "commentContent", 13);
  content->setWordWrap(true);
  column->addWidget(content);

  auto* actions = new QHBoxLayout();
  auto* like = new CommentLikeButton(commentCount(root, "likes_count"), commentIsLiked(root),
                                     theme_, item);
  like->setObjectName(QStringLiteral("commentLike"));
  connect(like, &QAbstractButton::clicked, this, [this, index] {
    platform::fireAndForget(controller_.toggleCommentLike(index), QStringLiteral("comment like"));
  });
  actions->addWidget(like);
  auto* reply = linkButton(QStringLiteral("回复"), "commentReply");
  connect(reply, &QPushButton::clicked, this, [this, root] { controller_.replyToRoot(root); });
  actions->addWidget(reply);
  actions->addStretch(1);
  column->addLayout(actions);

  const CommentThreadView view = commentThreadView(state, root);
  for (const Json& shown : view.shownReplies) column->addWidget(buildCommentReplyPreview(shown, root));
  if (view.expandLink) {
    auto* expand = linkButton(*view.expandLink, "commentExpand");
    connect(expand, &QPushButton::clicked, this, [this, root] { controller_.expandReplies(root); });
    column->addWidget(expand, 0, Qt::AlignLeft);
  }
  const qint64 rootId = view.rootId;
  if (view.loadMoreButton) {
    auto* more = linkButton(view.loading ? QStringLiteral("加载中…") : QStringLiteral("加载更多回复"),
                            "commentLoadMoreReplies");
    connect(more, &QPushButton::clicked, this, [this, rootId] {
      if (controller_.state().loadingReplies.contains(rootId)) return;
      platform::fireAndForget(controller_.loadMoreReplies(rootId), QStringLiteral("comment replies"));
    });
    column->addWidget(more, 0, Qt::AlignLeft);
  }
  if (view.expanded && view.error) {
    auto* retry = linkButton(*view.error + QStringLiteral("，点击重试"), "commentReplyError");
    connect(retry, &QPushButton::clicked, this, [this, rootId] {
      platform::fireAndForget(controller_.loadMoreReplies(rootId), QStringLiteral("comment replies"));
    });
    column->addWidget(retry, 0, Qt::AlignLeft);
  }
  if (view.replyComposer) column->addWidget(buildInlineReplyComposer());
  return item;
}

QWidget* DetailCommentsPanel::buildCommentReplyPreview(const Json& reply, const Json& root) {
  auto* item = new QWidget();
  item->setObjectName(QStringLiteral("commentReplyItem_%1").arg(commentId(reply)));
  item->setAttribute(Qt::WA_StyledBackground);
  setThemedStyleSheet(item, theme_, [name = item->objectName()](const AppThemeData& now) {
    return QStringLiteral("#%1 { background: %2; border-radius: 6px; }")
        .arg(name, colorName(now.colors.surfaceVariant));
  });
  auto* row = new QHBoxLayout(item);
  row->setContentsMargins(8, 6, 8, 6);
  const QString name = commentUserName(reply);
  row->addWidget(new CommentAvatar(commentAvatarUrl(reply), name, 12, images_, item), 0,
                 Qt::AlignTop);
  auto* column = new QVBoxLayout();
  column->setSpacing(3);
  row->addLayout(column, 1);
  QLabel* nameLabel = label(name, "replyName", 12);
  setThemedFont(nameLabel, theme_, 12, 600);
  column->addWidget(nameLabel);

  QString target = commentReplyTargetName(reply);
  if (target.isEmpty()) target = commentUserName(root);
  const QString prefix =
      target.isEmpty() ? QString()
                       : (QStringLiteral("回复") + target + QStringLiteral("：")).toHtmlEscaped();
  const QString body =
      commentContent(reply).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  QLabel* text = label(QString(), "replyText", 12);
  text->setTextFormat(Qt::RichText);
  // The target's name is in the hint colour of the theme of the moment.
  bindToTheme(text, theme_, QStringLiteral("text"), [text, prefix, body](const AppThemeData& now) {
    const QString shown =
        prefix.isEmpty() ? QString()
                         : QStringLiteral("<span style=\"color:%1\">%2</span>")
                               .arg(colorName(now.colors.textHint), prefix);
    text->setText(shown + body);
  });
  text->setWordWrap(true);
  column->addWidget(text);

  auto* actions = new QHBoxLayout();
  actions->addWidget(label(QString::number(commentCount(reply, "likes_count")) +
                               QStringLiteral(" 赞"),
                           "replyLikes", 11, true));
  auto* answer = linkButton(QStringLiteral("回复"), "replyReply");
  connect(answer, &QPushButton::clicked, this,
          [this, root, reply] { controller_.startReply(root, reply); });
  actions->addWidget(answer);
  actions->addStretch(1);
  const QString time = commentCreatedAt(reply);
  if (!time.isEmpty()) actions->addWidget(label(time, "replyTime", 11, true));
  column->addLayout(actions);
  return item;
}

QWidget* DetailCommentsPanel::buildInlineReplyComposer() {
  const DetailScreenState& state = controller_.state();
  auto* box = new QWidget();
  box->setObjectName(QStringLiteral("inlineReplyComposer"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 4, 0, 4);
  auto* header = new QHBoxLayout();
  header->addWidget(label(QStringLiteral("回复 ") + state.replyTargetName, "inlineReplyTarget", 12, true));
  header->addStretch(1);
  auto* cancel = linkButton(QStringLiteral("取消"), "inlineReplyCancel");
  cancel->setEnabled(!state.isSubmittingComment);
  connect(cancel, &QPushButton::clicked, this, [this] { controller_.cancelReply(); });
  header->addWidget(cancel);
  column->addLayout(header);

  auto* row = new QHBoxLayout();
  auto* input = new CommentTextField(QStringLiteral("请输入回复内容"),
                                     DetailCommentsController::kMaxCommentLength, box);
  input->setObjectName(QStringLiteral("inlineReplyInput"));
  useBodyFont(input);
  input->setPlainText(controller_.draft(Composer::reply));
  connect(input, &QPlainTextEdit::textChanged, this,
          [this, input] { controller_.setDraft(Composer::reply, input->toPlainText()); });
  replyInput_ = input;
  row->addWidget(input, 1);
  auto* submit = new QPushButton(QStringLiteral("发布回复"), box);
  submit->setObjectName(QStringLiteral("inlineReplySubmit"));
  useBodyFont(submit);
  submit->setEnabled(!state.isSubmittingComment);
  connect(submit, &QPushButton::clicked, this, [this] {
    if (controller_.state().isSubmittingComment) return;
    platform::fireAndForget(controller_.submitComment(Composer::reply), QStringLiteral("post reply"));
  });
  row->addWidget(submit, 0, Qt::AlignTop);
  column->addLayout(row);
  return box;
}

}  // namespace vorn
