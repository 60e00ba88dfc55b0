#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vorn {

class DetailCommentsController;
class NetworkImageCache;
class ThemeController;
struct DetailScreenState;

// What stands under the episodes on the first tab of a detail page's side
// panel: the popular-comments preview while popular comments load, failed or
// exist; else the empty-discussion prompt once the first comment page is in
// with no comments; else nothing (the widget hides itself).
class DiscussionTeaser : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { popularPreview, emptyPrompt, none };
  static Kind kindFor(const DetailScreenState& state);

  DiscussionTeaser(DetailCommentsController& controller, const ThemeController& theme,
                   NetworkImageCache* images, QWidget* parent = nullptr);

  Kind kind() const { return kind_; }

 private:
  void scheduleRefresh();
  void refresh();
  QWidget* buildPopularCommentsPreview();
  QWidget* buildEmptyDiscussionPrompt();
  QLabel* text(const QString& value, const char* name, double size, int weight = 400,
               bool secondary = false);

  DetailCommentsController& controller_;
  const ThemeController& theme_;
  NetworkImageCache* images_;
  QVBoxLayout* holder_ = nullptr;
  QPointer<QWidget> content_;
  Kind kind_ = Kind::none;
  bool refreshPending_ = false;
};

}  // namespace vorn
