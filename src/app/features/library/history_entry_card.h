#pragma once

#include <QDateTime>
#include <QImage>
#include <QWidget>

#include "app/features/library/history_screen_rules.h"
#include "app/theme/themed_widget.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json.h"

class QAbstractButton;
class QLabel;

namespace vorn {

class NetworkImageCache;
class ThemeController;

// The thin accent bar under an entry's progress line.
class HistoryProgressBar : public QWidget {
  Q_OBJECT

 public:
  HistoryProgressBar(double fraction, const ThemeController& theme, QWidget* parent = nullptr);
  double fraction() const { return fraction_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double fraction_;
  const ThemeController& theme_;
};

// One watch history entry: poster, title, episode chip, progress, source and
// watched time, the delete button (a ring while its deletion runs) and a
// chevron. A click outside the delete button asks to open the entry.
//
// Object names: "historyEntry" and its "historyEntryPoster", "…Title",
// "…Episode", "…Progress", "…ProgressBar", "…Source", "…Watched", "…Delete",
// "…Deleting".
class HistoryEntryCard : public QWidget {
  Q_OBJECT

 public:
  HistoryEntryCard(Json entry, const QDateTime& now, const ThemeController& theme,
                   NetworkImageCache& images, QWidget* parent = nullptr);

  const Json& entry() const { return entry_; }
  const QString& videoId() const { return videoId_; }
  const history_screen::EntryView& view() const { return view_; }
  // The ring replaces the delete button, which is disabled.
  void setDeleting(bool deleting);
  // The watched-time label as of `now` (it counts whole days since then).
  void setNow(const QDateTime& now);
  bool hasPosterImage() const { return !poster_.isNull(); }
  const QImage& posterImage() const { return poster_; }

 signals:
  void openRequested();
  void deleteRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QWidget* buildPoster();
  QWidget* buildTexts(const QDateTime& now);
  QWidget* chip(const QString& text, const QString& objectName, ThemeColorPick fill,
                ThemeColorPick color);

  Json entry_;
  QString videoId_;
  history_screen::EntryView view_;
  const ThemeController& theme_;
  NetworkImageCache& images_;
  QImage poster_;
  QWidget* posterBox_ = nullptr;
  QLabel* watched_ = nullptr;
  QAbstractButton* delete_ = nullptr;
  QWidget* deleting_ = nullptr;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
