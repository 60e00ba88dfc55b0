#include <QWidget>

#include "app/app_context.h"
#include "app/features/messages/notification_detail_screen.h"
#include "app/features/messages/notification_reply_prompt.h"
#include "app/services/api/api_service.h"
#include "platform/core/json.h"

namespace vorn {

NotificationDetailServices NotificationDetailServices::forWindow(AppContext& context,
                                                                 const ThemeController& theme) {
  ApiService& api = context.api();
  return NotificationDetailServices{
      context.auth(),
      context.notificationController(),
      theme,
      [&api](int page) { return api.getFeedbackHistory(page); },
      [&api](qint64 videoId) { return api.fetchVideoDetail(videoId); },
      [&api](QString content, qint64 parentId, qint64 replyToId, QString videoId) {
        return api.createComment(std::move(content), parentId, replyToId, std::move(videoId));
      },
      // Over the whole window, as its other dialogs.
      [&context, &theme](QWidget* page) {
        const DialogHost host = context.shell().dialogHost;
        QWidget* over = host.isMounted() ? host.widget.data() : (page ? page->window() : nullptr);
        return promptNotificationReply(over, theme);
      },
      platform::UrlOpener(),
  };
}

}  // namespace vorn
