#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/json.h"

class QLabel;
class QScrollArea;
class QTimer;

namespace vorn {

class ThemeController;

// What the episode lists show and where their taps go; the page owns the
// values and rebuilds the lists with new ones.
struct EpisodeListInputs {
  Json episodes = Json::array();
  std::int64_t currentEpisodeIndex = -1;
  std::int64_t currentSourceIndex = 0;
  // The range of the all-episodes grid.
  std::int64_t episodePage = 0;
  // Playback has started on the page.
  bool isPlaying = false;
  // A variety show: ranges of 5, previews of 5, one tile per line.
  bool isVariety = false;
  // Keys "<source>:<episode>".
  QStringList watchedEpisodes;
  std::function<void(std::int64_t index)> onSelectEpisode;
  std::function<void(std::int64_t index)> onToggleWatched;
  // A range tab was tapped.
  std::function<void(std::int64_t page)> onEpisodePageChanged;
  // "查看全部" (true) and the panel's back and close buttons (false).
  std::function<void(bool show)> onShowAllEpisodesPanel;

  int rangeSize() const;
  int previewWindow() const;
  int episodeCount() const;
};

// One episode: its number (or, for a variety show, its label) on a tile that
// shows whether it is current, playing and watched. A tap selects it; a long
// press toggles its watched mark.
class EpisodeTile : public QAbstractButton {
  Q_OBJECT

 public:
  EpisodeTile(const EpisodeListInputs& inputs, std::int64_t index, const ThemeController& theme,
              QWidget* parent = nullptr);

  // "title", else "name", else the number (also for an entry that is no map).
  static QString labelOf(const Json& episode, std::int64_t index);

  QString label() const { return label_; }
  // What the tile shows: the label (variety) or the number.
  QString shownText() const;
  bool isCurrent() const { return current_; }
  bool showsSoundWave() const { return current_ && playing_ && !variety_; }
  bool isWatched() const { return watched_; }

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return variety_; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const ThemeController& theme_;
  std::int64_t index_;
  QString label_;
  bool current_;
  bool playing_;
  bool watched_;
  bool variety_;
  double highlight_;
  QTimer* longPress_ = nullptr;
  bool longPressed_ = false;
  std::function<void(std::int64_t)> onLongPress_;
};

// The row of range tabs "a-b" over an all-episodes grid. It scrolls only by
// dragging (from 4 px) and by the wheel; a tap that ends a drag selects
// nothing.
class EpisodeRangeTabs : public QWidget {
  Q_OBJECT

 public:
  EpisodeRangeTabs(const EpisodeListInputs& inputs, const ThemeController& theme,
                   QWidget* parent = nullptr);

  static QString rangeLabel(int range, int rangeSize, int episodeCount);

  int tabCount() const { return int(tabs_.size()); }
  QWidget* tab(int range) const;
  bool isDragging() const { return dragging_; }
  int scrollOffset() const;
  int maximumScrollOffset() const;
  // Centres the tab of the range (over 250 ms when animated).
  void ensureRangeVisible(int range, bool animate);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void pointerDown(double x);
  void pointerMove(double x);
  void pointerUp(double x);
  void setOffset(double offset);
  int tabAt(double x) const;

  EpisodeListInputs inputs_;
  QScrollArea* row_ = nullptr;
  std::vector<QLabel*> tabs_;
  bool pressed_ = false;
  bool dragging_ = false;
  double dragStartX_ = 0;
  double dragStartOffset_ = 0;
  double dragDistance_ = 0;
};

// The episodes from `start` (else the current range's first) for `limit`
// episodes (else a range), with the range tabs on top when no limit is given
// and there is more than one range.
class EpisodeGrid : public QWidget {
  Q_OBJECT

 public:
  EpisodeGrid(const EpisodeListInputs& inputs, const ThemeController& theme,
              std::optional<std::int64_t> episodeStart = std::nullopt,
              std::optional<std::int64_t> episodeLimit = std::nullopt, QWidget* parent = nullptr);

  EpisodeRangeTabs* rangeTabs() const { return rangeTabs_; }
  std::vector<EpisodeTile*> tiles() const { return tiles_; }

 private:
  EpisodeRangeTabs* rangeTabs_ = nullptr;
  std::vector<EpisodeTile*> tiles_;
};

// The part of the list around the current episode ("选集", the status
// "正在观看 …", "共 n 集") and "查看全部" when the list is longer.
class EpisodePreview : public QWidget {
  Q_OBJECT

 public:
  EpisodePreview(EpisodeListInputs inputs, const ThemeController& theme,
                 QWidget* parent = nullptr);

  void setInputs(EpisodeListInputs inputs);
  // The first index shown.
  static std::int64_t windowStart(const EpisodeListInputs& inputs);
  static std::optional<QString> statusText(const EpisodeListInputs& inputs);
  EpisodeGrid* grid() const { return grid_; }

 private:
  void rebuild();

  EpisodeListInputs inputs_;
  const ThemeController& theme_;
  QWidget* body_ = nullptr;
  EpisodeGrid* grid_ = nullptr;
};

// The whole list in ranges, in place of the video panel, with a back and a
// close button.
class AllEpisodesPanel : public QWidget {
  Q_OBJECT

 public:
  AllEpisodesPanel(EpisodeListInputs inputs, const ThemeController& theme,
                   QWidget* parent = nullptr);

  // Rebuilds, then brings the current range's tab into view after the frame.
  void setInputs(EpisodeListInputs inputs);
  EpisodeGrid* grid() const { return grid_; }

 private:
  void rebuild();

  EpisodeListInputs inputs_;
  const ThemeController& theme_;
  QScrollArea* scroll_ = nullptr;
  EpisodeGrid* grid_ = nullptr;
};

}  // namespace vorn
