#include "app/features/detail/comments/discussion_teaser.h"

#include <QHBoxLayout>
#include <algorithm>
#include <functional>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/features/detail/comments/comment_avatar.h"
#include "app/features/detail/comments/comment_like_button.h"
#include "app/features/detail/comments/comment_readers.h"
#include "app/features/detail/comments/detail_comments_controller.h"
#include "app/features/detail/detail_screen_state.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/ui/progress_spinner.h"
#include "app/ui/clamped_label.h"
#include "app/ui/plain_text_label.h"
#include "platform/async/fire_and_forget.h"

namespace vorn {

using namespace comment_readers;

namespace discussion_teaser {

// A popular comment's row: a tap opens the discussion.
class PopularCommentRow : public QWidget {
 public:
  PopularCommentRow(std::function<void()> onTap, QWidget* parent = nullptr)
      : QWidget(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      onTap_();
    }
  }

 private:
  std::function<void()> onTap_;
};

QPushButton* teaserButton(const QString& label, const char* name, const QColor& color) {
  auto* button = new QPushButton(label);
  button->setObjectName(QString::fromUtf8(name));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 2px 4px; color: %1; }")
                            .arg(color.name(QColor::HexArgb)));
  return button;
}

}  // namespace discussion_teaser

using discussion_teaser::teaserButton;

DiscussionTeaser::Kind DiscussionTeaser::kindFor(const DetailScreenState& state) {
  if (state.isLoadingPopularComments || state.popularCommentsError ||
      !state.popularComments.empty()) {
    return Kind::popularPreview;
  }
  if (!state.isLoadingComments && !state.commentsError && state.commentTotal == 0) {
    return Kind::emptyPrompt;
  }
  return Kind::none;
}

DiscussionTeaser::DiscussionTeaser(DetailCommentsController& controller,
                                   const ThemeController& theme, NetworkImageCache* images,
                                   QWidget* parent)
    : QWidget(parent), controller_(controller), theme_(theme), images_(images) {
  setObjectName(QStringLiteral("discussionTeaser"));
  holder_ = new QVBoxLayout(this);
  holder_->setContentsMargins(0, 0, 0, 0);
  connect(&controller_, &DetailCommentsController::changed, this,
          &DiscussionTeaser::scheduleRefresh);
  refresh();
}

void DiscussionTeaser::scheduleRefresh() {
  if (refreshPending_) return;
  refreshPending_ = true;
  QMetaObject::invokeMethod(this, &DiscussionTeaser::refresh, Qt::QueuedConnection);
}

QLabel* DiscussionTeaser::text(const QString& value, const char* name, double size, int weight,
                               bool secondary) {
  // Names and comments come from users: the label never takes its width from them.
  auto* label = new WrappingLabel(value);
  label->setWordWrap(false);
  label->setObjectName(QString::fromUtf8(name));
  setThemedFont(label, theme_, size, weight);
  setThemedStyleSheet(label, theme_, [secondary](const AppThemeData& theme) {
    return QStringLiteral("color: %1;").arg(
        (secondary ? theme.colors.textSecondary : theme.colors.textPrimary).name(QColor::HexArgb));
  });
  return label;
}

void DiscussionTeaser::refresh() {
  refreshPending_ = false;
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  kind_ = kindFor(controller_.state());
  switch (kind_) {
    case Kind::popularPreview:
      content_ = buildPopularCommentsPreview();
      break;
    case Kind::emptyPrompt:
      content_ = buildEmptyDiscussionPrompt();
      break;
    case Kind::none:
      content_ = nullptr;
      break;
  }
  if (content_) holder_->addWidget(content_);
  setVisible(content_ != nullptr);
}

QWidget* DiscussionTeaser::buildPopularCommentsPreview() {
  const DetailScreenState& state = controller_.state();
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("popularCommentsPreview"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 8, 0, 8);
  auto* header = new QHBoxLayout();
  header->addWidget(text(QStringLiteral("热门讨论"), "popularCommentsTitle", 15, 600));
  header->addStretch(1);
  auto* open = teaserButton(QStringLiteral("查看讨论 ›"), "popularCommentsOpen",
                            QColor::fromRgba(AppTheme::kAccent));
  connect(open, &QPushButton::clicked, this, [this] { controller_.openPopularComments(); });
  header->addWidget(open);
  column->addLayout(header);

  if (state.isLoadingPopularComments) {
    auto* spinner = new ProgressSpinner(theme_, 18, box);
    spinner->setObjectName(QStringLiteral("popularCommentsLoading"));
    column->addWidget(spinner, 0, Qt::AlignHCenter);
  } else if (state.popularCommentsError) {
    auto* row = new QHBoxLayout();
    row->addWidget(text(*state.popularCommentsError, "popularCommentsError", 12, 400, true));
    auto* retry = teaserButton(QStringLiteral("重试"), "popularCommentsRetry",
                               QColor::fromRgba(AppTheme::kAccent));
    connect(retry, &QPushButton::clicked, this, [this] {
      platform::fireAndForget(controller_.loadPopularComments(controller_.videoId()),
                              QStringLiteral("popular comments"));
    });
    row->addWidget(retry);
    row->addStretch(1);
    column->addLayout(row);
  } else if (!state.popularComments.empty()) {
    const int count = std::min<int>(static_cast<int>(state.popularComments.size()),
                                    DetailCommentsController::kPopularCount);
    for (int index = 0; index < count; ++index) {
      const Json& comment = state.popularComments[static_cast<std::size_t>(index)];
      auto* rowWidget = new discussion_teaser::PopularCommentRow(
          [this] { controller_.openPopularComments(); }, box);
      rowWidget->setObjectName(QStringLiteral("popularCommentRow_%1").arg(index));
      auto* row = new QHBoxLayout(rowWidget);
      row->setContentsMargins(0, 4, 0, 4);
      const QString name = commentUserName(comment);
      row->addWidget(new CommentAvatar(commentUserAvatarUrl(comment), name, 15, images_, rowWidget),
                     0, Qt::AlignTop);
      auto* middle = new QVBoxLayout();
      middle->setSpacing(2);
      middle->addWidget(text(name, "popularCommentName", 12, 600));
      QLabel* content = text(commentContent(comment), "popularCommentContent", 12, 400, true);
      content->setWordWrap(true);
      content->setMaximumHeight(content->fontMetrics().lineSpacing() * 2 + 2);
      middle->addWidget(content);
      row->addLayout(middle, 1);
      auto* likes = new CommentLikeButton(commentCount(comment, "likes_count"), false, theme_,
                                          rowWidget);
      likes->setObjectName(QStringLiteral("popularCommentLikes"));
      likes->setAttribute(Qt::WA_TransparentForMouseEvents);
      row->addWidget(likes, 0, Qt::AlignTop);
      column->addWidget(rowWidget);
    }
  } else {
    column->addWidget(text(QStringLiteral("暂无热门讨论"), "popularCommentsEmpty", 12, 400, true));
  }
  return box;
}

QWidget* DiscussionTeaser::buildEmptyDiscussionPrompt() {
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("emptyDiscussionPrompt"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 8, 0, 8);
  column->addWidget(text(QStringLiteral("来聊第一句"), "emptyDiscussionTitle", 15, 600));
  column->addWidget(text(QStringLiteral("还没有人讨论，聊聊你对这部剧的看法"),
                         "emptyDiscussionText", 12, 400, true));
  auto* go = teaserButton(QStringLiteral("去讨论 ›"), "emptyDiscussionGo",
                          QColor::fromRgba(AppTheme::kAccent));
  connect(go, &QPushButton::clicked, this, [this] { controller_.showDiscussionTab(); });
  column->addWidget(go, 0, Qt::AlignLeft);
  return box;
}

}  // namespace vorn
