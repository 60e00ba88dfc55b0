// The comments and the recommendations in the page: their controllers on the
// page's state, their widgets in the layout's slots, the discussion tab's
// label and the tab row below the player.
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/features/detail/comments/detail_comments_controller.h"
#include "app/features/detail/comments/detail_comments_panel.h"
#include "app/features/detail/comments/discussion_teaser.h"
#include "app/features/detail/detail_layout.h"
#include "app/features/detail/detail_screen.h"
#include "app/features/detail/recommendations/detail_related_controller.h"
#include "app/features/detail/recommendations/detail_related_panel.h"
#include "app/features/detail/recommendations/search_captcha_prompt.h"

namespace vorn {

namespace detail_discussion_parts {

void fillSlot(QWidget* slot, QWidget* part) {
  if (!slot) return;
  part->setParent(slot);
  slot->layout()->addWidget(part);
}

}  // namespace detail_discussion_parts

void DetailScreen::buildDiscussionAndRelated() {
  DetailCommentsInputs commentInputs;
  commentInputs.api = services_.api;
  commentInputs.auth = services_.auth;
  commentInputs.videoId = [this] { return getVideoId(); };
  commentInputs.onOpenLogin = onOpenLogin_;
  commentInputs.onShowDiscussionTab = [this] { showSideTab(1); };
  comments_ = std::make_unique<DetailCommentsController>(state_, std::move(commentInputs));
  connect(comments_.get(), &DetailCommentsController::changed, this, [this] {
    static_cast<QPushButton*>(discussionTabButton_)
        ->setText(detail_layout::discussionTabLabel(state_.commentTotal));
  });
  connect(comments_.get(), &DetailCommentsController::messageRequested, this,
          [this](const QString& text) { forget(showPlaybackFeedback(text), "comment message"); });

  DetailRelatedInputs relatedInputs;
  relatedInputs.api = services_.api;
  relatedInputs.videoId = [this] { return getVideoId(); };
  relatedInputs.searchToken = services_.searchToken;
  if (services_.theme && services_.api) {
    relatedInputs.captchaPrompt = dialogSearchCaptchaPrompt(this, *services_.theme, *services_.api);
  }
  related_ = std::make_unique<DetailRelatedController>(state_, std::move(relatedInputs));
  connect(related_.get(), &DetailRelatedController::changed, this,
          &DetailScreen::syncBelowPlayerTabs);

  if (!services_.theme) return;
  using detail_discussion_parts::fillSlot;
  commentsPanel_ = new DetailCommentsPanel(*comments_, *services_.auth, *services_.theme,
                                           services_.images, content_);
  fillSlot(places_.commentsPanel, commentsPanel_);
  discussionTeaser_ = new DiscussionTeaser(*comments_, *services_.theme, services_.images, content_);
  fillSlot(places_.discussionPreview, discussionTeaser_);
  // The layout draws the tab row; the panel is the grid under it.
  auto* relatedPanel = new DetailRelatedPanel(
      *related_, {}, [this](Json video) { if (onOpenVideo_) onOpenVideo_(std::move(video)); },
      *services_.theme, services_.images, content_);
  relatedPanel->hideTabRow();
  relatedPanel_ = relatedPanel;
  fillSlot(places_.recommendations, relatedPanel_);
}

void DetailScreen::loadDiscussionAndRelated(const QString& id) {
  forget(comments_->loadComments(), "comments");
  forget(comments_->loadPopularComments(id), "popular comments");
  forget(related_->loadRelatedVideos(id), "recommendations");
}

void DetailScreen::retireDiscussionAndRelated() {
  // The widgets hold the controllers, and the controllers the state.
  delete commentsPanel_.data();
  delete discussionTeaser_.data();
  delete relatedPanel_.data();
  comments_.reset();
  related_.reset();
}

void DetailScreen::showSideTab(int index) {
  static_cast<QPushButton*>(videoTabButton_)->setChecked(index == 0);
  static_cast<QPushButton*>(discussionTabButton_)->setChecked(index == 1);
  sideTabs_->setCurrentIndex(index);
}

void DetailScreen::syncBelowPlayerTabs() {
  for (QPushButton* tab : belowPlayerTabs_->findChildren<QPushButton*>()) {
    const QString name = tab->objectName();
    if (name == QLatin1String("detailRecommendTab")) {
      tab->setChecked(!state_.selectedActor);
    } else if (name.startsWith(QLatin1String("detailActorTab"))) {
      tab->setChecked(state_.selectedActor == tab->text());
    }
  }
}

void DetailScreen::chooseRecommendationsTab() {
  if (related_) related_->chooseRecommendations();
  syncBelowPlayerTabs();
}

void DetailScreen::chooseActorTab(const QString& actor) {
  if (related_) forget(related_->showActorWorks(actor), "actor works");
  syncBelowPlayerTabs();
}

}  // namespace vorn
