// The page's source selector and episode lists: placed in their slots,
// refreshed from the page's state and wired to its switching operations.
#include "app/features/detail/detail_episode_area.h"

#include <QLayout>
#include <QTimer>
#include <QWidget>

#include "app/features/detail/detail_screen.h"
#include "app/features/detail/episode_lists.h"
#include "app/features/detail/source_selector.h"
#include "platform/async/fire_and_forget.h"

namespace vorn {

void DetailScreen::showEpisodePage(std::int64_t page) {
  state_.episodePage = page;
  rebuild();
  ensureEpisodePageVisible(true);
}

DetailEpisodeArea::DetailEpisodeArea(DetailScreen& page, const ThemeController& theme)
    : QObject(&page),
      page_(page),
      theme_(theme),
      sourceSlot_(page.places().sourceSelector),
      previewSlot_(page.places().episodePreview),
      allEpisodesSlot_(page.places().allEpisodes) {
  connect(&page, &DetailScreen::stateChanged, this, &DetailEpisodeArea::follow);
  connect(&page, &DetailScreen::episodePageVisibilityRequested, this,
          &DetailEpisodeArea::bringEpisodePageIntoView);
}

DetailEpisodeArea::Shown DetailEpisodeArea::shownNow() const {
  const DetailScreenState& state = page_.state();
  Shown now;
  now.sources = state.playSources;
  now.episodes = state.episodes;
  now.currentSourceIndex = state.currentSourceIndex;
  now.currentEpisodeIndex = state.currentEpisodeIndex;
  now.episodePage = state.episodePage;
  now.isPlaying = state.isPlaying;
  now.isVariety = page_.isVariety();
  now.watchedEpisodes = state.watchedEpisodes;
  return now;
}

EpisodeListInputs DetailEpisodeArea::listInputs(const Shown& now) const {
  EpisodeListInputs inputs;
  inputs.episodes = now.episodes;
  inputs.currentEpisodeIndex = now.currentEpisodeIndex;
  inputs.currentSourceIndex = now.currentSourceIndex;
  inputs.episodePage = now.episodePage;
  inputs.isPlaying = now.isPlaying;
  inputs.isVariety = now.isVariety;
  inputs.watchedEpisodes = now.watchedEpisodes;
  DetailScreen* page = &page_;
  inputs.onSelectEpisode = [page](std::int64_t index) {
    platform::fireAndForget(page->selectEpisode(index), QStringLiteral("episode tile"));
  };
  inputs.onToggleWatched = [page](std::int64_t index) {
    platform::fireAndForget(page->toggleEpisodeWatched(index), QStringLiteral("watched mark"));
  };
  inputs.onEpisodePageChanged = [page](std::int64_t range) { page->showEpisodePage(range); };
  inputs.onShowAllEpisodesPanel = [page](bool show) { page->showAllEpisodesPanel(show); };
  return inputs;
}

void DetailEpisodeArea::follow() {
  const Shown now = shownNow();
  const bool changed = !shown_ || !(*shown_ == now);
  if (changed) followSources(now);
  followEpisodeLists(now);
  shown_ = now;
}

void DetailEpisodeArea::followSources(const Shown& now) {
  if (!sourceSlot_ || (now.sources.empty() && !sourceSelector_)) return;
  SourceSelector::Inputs inputs;
  inputs.sources = now.sources;
  inputs.currentSourceIndex = now.currentSourceIndex;
  DetailScreen* page = &page_;
  inputs.onSwitchSource = [page](std::int64_t index) {
    platform::fireAndForget(page->switchSource(index), QStringLiteral("source button"));
  };
  const bool newSources = !sourceSelector_ || !shown_ || shown_->sources != now.sources;
  if (!sourceSelector_) {
    sourceSelector_ = new SourceSelector(std::move(inputs), theme_, sourceSlot_);
    sourceSlot_->layout()->addWidget(sourceSelector_);
    sourceSelector_->show();
  } else if (newSources || shown_->currentSourceIndex != now.currentSourceIndex) {
    sourceSelector_->setInputs(std::move(inputs));
  }
  if (!newSources) return;
  // A freshly loaded row shows its current source.
  QTimer::singleShot(0, sourceSelector_, [selector = sourceSelector_, current = now.currentSourceIndex] {
    if (selector) selector->ensureSourceVisible(current, false);
  });
}

void DetailEpisodeArea::followEpisodeLists(const Shown& now) {
  const bool changed = !shown_ || !(*shown_ == now);
  if (previewSlot_ && !now.episodes.empty() && !episodePreview_) {
    episodePreview_ = new EpisodePreview(listInputs(now), theme_, previewSlot_);
    previewSlot_->layout()->addWidget(episodePreview_);
    episodePreview_->show();
  } else if (episodePreview_ && changed) {
    episodePreview_->setInputs(listInputs(now));
  }

  const bool panelShown = page_.state().showAllEpisodesPanel;
  const bool justShown = panelShown && !allEpisodesShown_;
  allEpisodesShown_ = panelShown;
  if (!panelShown || !allEpisodesSlot_) return;
  if (!allEpisodesPanel_) {
    allEpisodesPanel_ = new AllEpisodesPanel(listInputs(now), theme_, allEpisodesSlot_);
    allEpisodesSlot_->layout()->addWidget(allEpisodesPanel_);
    allEpisodesPanel_->show();
  } else if (changed || justShown) {
    // Also brings the current range's tab into view after the frame.
    allEpisodesPanel_->setInputs(listInputs(now));
  } else {
    // Every rebuild while the panel is open brings the range back into view,
    // except in the middle of a drag of the range row.
    EpisodeGrid* grid = allEpisodesPanel_->grid();
    if (grid && grid->rangeTabs() && grid->rangeTabs()->isDragging()) return;
    page_.ensureEpisodePageVisible(false);
  }
}

void DetailEpisodeArea::bringEpisodePageIntoView(bool animate) {
  if (!allEpisodesPanel_ || !allEpisodesPanel_->grid()) return;
  if (EpisodeRangeTabs* tabs = allEpisodesPanel_->grid()->rangeTabs()) {
    tabs->ensureRangeVisible(int(page_.state().episodePage), animate);
  }
}

}  // namespace vorn
