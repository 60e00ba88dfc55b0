#pragma once

#include <qcoro/qcorotask.h>

#include <QWidget>
#include <functional>
#include <optional>

#include "app/models/feedback_history_response.h"
#include "app/models/notification_model.h"
#include "app/features/messages/notification_glyphs.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json_fwd.h"
#include "platform/system/url_opener.h"

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vorn {

class AppContext;
class AuthService;
class NotificationController;
class ThemeController;

// What the detail page talks to. forWindow() binds the calls to the window's
// ApiService; tests may put their own in.
struct NotificationDetailServices {
  AuthService& auth;
  NotificationController& controller;
  const ThemeController& theme;
  // One page of the user's feedback history; none when the request failed.
  std::function<QCoro::Task<std::optional<FeedbackHistoryResponse>>(int page)> feedbackHistory;
  // The detail map of a video; fails on any error.
  std::function<QCoro::Task<vorn::Json>(qint64 videoId)> videoDetail;
  // Sends a reply: content, parent id, reply-to comment id, video id as text.
  std::function<QCoro::Task<vorn::Json>(QString, qint64, qint64, QString)> createComment;
  // Asks for the reply's text; none when the user cancelled.
  std::function<QCoro::Task<std::optional<QString>>(QWidget* page)> replyPrompt;
  platform::UrlOpener urlOpener;

  // The window's services and ApiService calls.
  static NotificationDetailServices forWindow(AppContext& context, const ThemeController& theme);
};

// One notification on a page of its own: kind, age, title and content with
// its web links; for a feedback reply the feedback thread found in the user's
// history, kept current while the service announces new replies.
class NotificationDetailScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFeedbackPageLimit = 20;
  static constexpr int kReplyMaxLength = 500;

  NotificationDetailScreen(NotificationDetailServices services, NotificationModel notification,
                           std::function<void(vorn::Json)> onOpenVideo,
                           std::function<QCoro::Task<void>()> onOpenLogin,
                           std::function<void()> onClose, QWidget* parent = nullptr);
  ~NotificationDetailScreen() override;

  const NotificationModel& notification() const { return notification_; }
  const std::optional<FeedbackRecordModel>& feedbackRecord() const { return feedbackRecord_; }
  bool isLoadingFeedback() const { return loadingFeedback_; }
  bool hasFeedbackFailed() const { return feedbackFailed_; }

  // Local time as "yyyy-MM-dd HH:mm".
  static QString formatFeedbackDate(const QDateTime& time);

  // Runs the feedback search unless one runs or nobody is signed in.
  void loadFeedback();

 private:
  void buildLayout();
  QWidget* buildHeaderRow();
  QWidget* buildContentBox();
  QWidget* buildActions();
  void renderFeedbackThread();
  QWidget* buildFeedbackSummary(const FeedbackRecordModel& record);
  QWidget* buildFeedbackSection(const QString& objectName, NotificationGlyph glyph,
                                const QString& title,
                                const QColor& colour, const QString& badge,
                                const QString& subtitle, QWidget* body);
  QWidget* buildFeedbackPlaceholder();
  void onDataRefreshTypeChanged();
  void openUrl(const QString& text);
  void onContentLinkActivated(const QString& anchor);
  void showSnackBar(const QString& text);
  QCoro::Task<void> loadFeedbackTask();
  QCoro::Task<void> openRelatedVideo();
  QCoro::Task<void> replyToComment();

  NotificationDetailServices services_;
  NotificationModel notification_;
  std::function<void(vorn::Json)> onOpenVideo_;
  std::function<QCoro::Task<void>()> onOpenLogin_;
  std::function<void()> onClose_;
  std::optional<FeedbackRecordModel> feedbackRecord_;
  bool loadingFeedback_ = false;
  bool feedbackFailed_ = false;
  QFrame* statusChip_ = nullptr;
  QLabel* statusGlyph_ = nullptr;
  QLabel* statusText_ = nullptr;
  QWidget* feedbackHost_ = nullptr;
  QVBoxLayout* feedbackLayout_ = nullptr;
  // Last member: its tokens end before anything else of the page.
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
