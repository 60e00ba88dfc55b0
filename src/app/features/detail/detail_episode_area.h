#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "platform/core/json.h"

class QWidget;

namespace vorn {

class AllEpisodesPanel;
class DetailScreen;
class EpisodePreview;
class SourceSelector;
class ThemeController;
struct EpisodeListInputs;

// The source selector, the episode preview and the all-episodes panel of a
// detail page, in the page's places for them. They follow the
// page's state on every rebuild and hand their taps to the page.
class DetailEpisodeArea : public QObject {
  Q_OBJECT

 public:
  // A child of `page`; `theme` must outlive it.
  DetailEpisodeArea(DetailScreen& page, const ThemeController& theme);

  SourceSelector* sourceSelector() const { return sourceSelector_; }
  EpisodePreview* episodePreview() const { return episodePreview_; }
  AllEpisodesPanel* allEpisodesPanel() const { return allEpisodesPanel_; }

 private:
  // What the lists show; a rebuild that changes none of it leaves them be.
  struct Shown {
    Json sources;
    Json episodes;
    std::int64_t currentSourceIndex = 0;
    std::int64_t currentEpisodeIndex = -1;
    std::int64_t episodePage = 0;
    bool isPlaying = false;
    bool isVariety = false;
    QStringList watchedEpisodes;
    bool operator==(const Shown&) const = default;
  };

  Shown shownNow() const;
  EpisodeListInputs listInputs(const Shown& now) const;
  void follow();
  void followSources(const Shown& now);
  void followEpisodeLists(const Shown& now);
  void bringEpisodePageIntoView(bool animate);

  DetailScreen& page_;
  const ThemeController& theme_;
  QPointer<QWidget> sourceSlot_;
  QPointer<QWidget> previewSlot_;
  QPointer<QWidget> allEpisodesSlot_;
  QPointer<SourceSelector> sourceSelector_;
  QPointer<EpisodePreview> episodePreview_;
  QPointer<AllEpisodesPanel> allEpisodesPanel_;
  std::optional<Shown> shown_;
  bool allEpisodesShown_ = false;
};

}  // namespace vorn
