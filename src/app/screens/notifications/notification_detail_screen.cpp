#include "app/screens/notifications/notification_detail_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/controllers/notification_controller.h"
#include "app/models/feedback_status.h"
#include "app/screens/notifications/notification_detail_ids.h"
#include "app/services/session/auth_service.h"
#include "app/theme/app_icons.h"
#include "app/theme/notification_colors.h"
#include "app/theme/theme_controller.h"
#include "app/utils/json_text.h"
#include "app/utils/notification_content_spans.h"
#include "app/widgets/window_message.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/json.h"

namespace vorn {

namespace nc = notification_colors;

namespace {

QString notificationTypeName(NotificationType type) {
  switch (type) {
    case NotificationType::update:
      return QStringLiteral("更新通知");
    case NotificationType::feedbackReply:
      return QStringLiteral("反馈回复");
    case NotificationType::commentReply:
      return QStringLiteral("评论互动");
    case NotificationType::system:
      break;
  }
  return QStringLiteral("系统通知");
}

QColor notificationTypeColor(NotificationType type) {
  switch (type) {
    case NotificationType::update:
      return QColor::fromRgba(nc::kUpdate);
    case NotificationType::feedbackReply:
      return QColor::fromRgba(nc::kFeedbackReply);
    case NotificationType::commentReply:
      return QColor::fromRgba(nc::kCommentReply);
    case NotificationType::system:
      break;
  }
  return QColor::fromRgba(nc::kSystem);
}

QColor feedbackStatusColor(FeedbackStatus status) {
  switch (status) {
    case FeedbackStatus::processing:
      return QColor::fromRgba(0xFF5B8DEF);
    case FeedbackStatus::resolved:
      return QColor::fromRgba(0xFF10B981);
    case FeedbackStatus::closed:
      return QColor::fromRgba(0xFF7C4DFF);
    case FeedbackStatus::pending:
      break;
  }
  return QColor::fromRgba(0xFFF59E0B);
}

QLabel* detailChip(const QString& objectName, const QString& text, const QColor& colour) {
  auto* chip = new QLabel(text);
  chip->setObjectName(objectName);
  QColor tint = colour;
  tint.setAlphaF(0.14);
  chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px;"
                                     " padding: 4px 10px; }")
                          .arg(colour.name(QColor::HexRgb), tint.name(QColor::HexArgb))
                          .arg(nc::kChipRadius));
  return chip;
}

QLabel* detailText(const QString& objectName, const QString& text) {
  auto* label = new QLabel;
  label->setObjectName(objectName);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QFrame* detailBox(const QString& objectName, const ThemeController& theme) {
  auto* box = new QFrame;
  box->setObjectName(objectName);
  const auto& scheme = theme.theme().scheme;
  box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3;"
                                    " border-radius: %4px; }")
                         .arg(objectName, scheme.surfaceContainerLow.name(),
                              scheme.outlineVariant.name())
                         .arg(nc::kBoxRadius));
  return box;
}

QPushButton* detailButton(const QString& objectName, const QString& text, AppIcon icon,
                          const QColor& colour) {
  auto* button = new QPushButton(AppIcons::icon(icon, colour, 18), text);
  button->setObjectName(objectName);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

NotificationDetailScreen::NotificationDetailScreen(NotificationDetailServices services,
                                                   NotificationModel notification,
                                                   std::function<void(vorn::Json)> onOpenVideo,
                                                   std::function<QCoro::Task<void>()> onOpenLogin,
                                                   std::function<void()> onClose, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      notification_(std::move(notification)),
      onOpenVideo_(std::move(onOpenVideo)),
      onOpenLogin_(std::move(onOpenLogin)),
      onClose_(std::move(onClose)) {
  setObjectName(QStringLiteral("notificationDetailScreen"));
  buildLayout();
  if (notification_.type() == NotificationType::feedbackReply) {
    connect(&services_.controller, &NotificationController::dataRefreshTypeChanged, this,
            &NotificationDetailScreen::onDataRefreshTypeChanged);
    loadFeedback();
  }
}

NotificationDetailScreen::~NotificationDetailScreen() { lifetime_.end(); }

QString NotificationDetailScreen::formatFeedbackDate(const QDateTime& time) {
  return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

void NotificationDetailScreen::buildLayout() {
  const auto& theme = services_.theme.theme();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* appBar = new QWidget;
  auto* appBarLayout = new QHBoxLayout(appBar);
  auto* back = new QPushButton(QStringLiteral("←"));
  back->setObjectName(QStringLiteral("notificationDetailBack"));
  back->setToolTip(QStringLiteral("返回"));
  back->setFlat(true);
  back->setCursor(Qt::PointingHandCursor);
  connect(back, &QPushButton::clicked, this, [this] {
    if (onClose_) onClose_();
  });
  auto* title = new QLabel(QStringLiteral("消息详情"));
  title->setObjectName(QStringLiteral("notificationDetailAppBarTitle"));
  title->setFont(theme.font(theme.appBarTitle));
  appBarLayout->addWidget(back);
  appBarLayout->addWidget(title, 1);
  outer->addWidget(appBar);

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("notificationDetailScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget;
  auto* centring = new QHBoxLayout(page);
  auto* column = new QWidget;
  column->setMaximumWidth(nc::kDetailMaxWidth);
  centring->addWidget(column);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(nc::kDetailPadding, nc::kDetailPadding, nc::kDetailPadding,
                             nc::kDetailPadding);
  layout->setSpacing(nc::kDetailSpacing);
  layout->addWidget(buildHeaderRow());
  auto* heading = detailText(QStringLiteral("notificationDetailTitle"), notification_.title());
  heading->setFont(theme.font(theme.text.headlineSmall));
  layout->addWidget(heading);
  if (notification_.type() == NotificationType::feedbackReply) {
    feedbackHost_ = new QWidget;
    feedbackHost_->setObjectName(QStringLiteral("notificationFeedbackThread"));
    feedbackLayout_ = new QVBoxLayout(feedbackHost_);
    feedbackLayout_->setContentsMargins(0, 0, 0, 0);
    feedbackLayout_->setSpacing(nc::kDetailSpacing);
    layout->addWidget(feedbackHost_);
    renderFeedbackThread();
  } else {
    layout->addWidget(buildContentBox());
  }
  if (QWidget* actions = buildActions()) {
    layout->addWidget(actions);
  }
  layout->addStretch(1);
  scroll->setWidget(page);
  outer->addWidget(scroll, 1);
}

QWidget* NotificationDetailScreen::buildHeaderRow() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(detailChip(QStringLiteral("notificationDetailKind"),
                               notificationTypeName(notification_.type()),
                               notificationTypeColor(notification_.type())));
  statusChip_ = detailChip(QStringLiteral("notificationDetailStatus"), {}, QColor());
  statusChip_->hide();
  layout->addWidget(statusChip_);
  layout->addStretch(1);
  auto* time = new QLabel(notification_.formattedTime());
  time->setObjectName(QStringLiteral("notificationDetailTime"));
  layout->addWidget(time);
  return row;
}

QWidget* NotificationDetailScreen::buildContentBox() {
  QFrame* box = detailBox(QStringLiteral("notificationDetailContentBox"), services_.theme);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(nc::kDetailPadding, nc::kDetailPadding, nc::kDetailPadding,
                             nc::kDetailPadding);
  auto* content = new QLabel;
  content->setObjectName(QStringLiteral("notificationDetailContent"));
  content->setWordWrap(true);
  content->setTextFormat(Qt::RichText);
  content->setOpenExternalLinks(false);
  content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  content->setText(notificationContentHtml(notificationContentSpans(notification_.content()),
                                           QColor::fromRgba(nc::kLink).name()));
  connect(content, &QLabel::linkActivated, this, &NotificationDetailScreen::onContentLinkActivated);
  layout->addWidget(content);
  return box;
}

QWidget* NotificationDetailScreen::buildActions() {
  const QColor accent = QColor::fromRgba(nc::kCommentReply);
  if (notification_.type() == NotificationType::commentReply) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* reply = detailButton(QStringLiteral("notificationReplyComment"),
                               QStringLiteral("回复评论"), AppIcon::mail, accent);
    auto* video = detailButton(QStringLiteral("notificationOpenVideo"),
                               QStringLiteral("查看相关视频"), AppIcon::play, accent);
    connect(video, &QPushButton::clicked, this,
            [this] { platform::fireAndForget(openRelatedVideo(), QStringLiteral("openRelatedVideo")); });
    connect(reply, &QPushButton::clicked, this,
            [this] { platform::fireAndForget(replyToComment(), QStringLiteral("replyToComment")); });
    layout->addWidget(reply);
    layout->addWidget(video);
    layout->addStretch(1);
    return row;
  }
  if (notification_.type() == NotificationType::update && notification_.actionData() &&
      notification_.actionData()->is_object()) {
    const auto& action = *notification_.actionData();
    const auto url = action.find("url");
    if (url != action.end() && !url->is_null()) {
      const QString address = jsonTextForm(*url).value_or(QString());
      auto* open = detailButton(QStringLiteral("notificationOpenUpdate"),
                                QStringLiteral("打开更新页面"), AppIcon::openInBrowser, accent);
      connect(open, &QPushButton::clicked, this, [this, address] { openUrl(address); });
      return open;
    }
  }
  return nullptr;
}

void NotificationDetailScreen::onContentLinkActivated(const QString& anchor) {
  // Anchors are "#<span index>": the address itself never went through markup.
  bool ok = false;
  const auto index = anchor.mid(1).toLongLong(&ok);
  const auto spans = notificationContentSpans(notification_.content());
  if (!ok || index < 0 || index >= static_cast<qint64>(spans.size()) || !spans[index].isLink) {
    return;
  }
  openUrl(spans[index].text);
}

void NotificationDetailScreen::openUrl(const QString& text) { services_.urlOpener.open(text); }

void NotificationDetailScreen::showSnackBar(const QString& text) {
  showWindowMessage(this, services_.theme, text);
}

void NotificationDetailScreen::onDataRefreshTypeChanged() {
  if (services_.controller.dataRefreshType() == QStringLiteral("feedback_reply")) {
    loadFeedback();
  }
}

void NotificationDetailScreen::loadFeedback() {
  if (loadingFeedback_) return;
  const auto& token = services_.auth.accessToken();
  if (!token || token->isEmpty()) return;
  platform::fireAndForget(loadFeedbackTask(), QStringLiteral("loadFeedback"));
}

QCoro::Task<void> NotificationDetailScreen::loadFeedbackTask() {
  const auto alive = lifetime_.token();
  loadingFeedback_ = true;
  feedbackFailed_ = false;
  renderFeedbackThread();
  const qint64 wanted = notification_detail::feedbackId(notification_);
  std::optional<FeedbackRecordModel> found;
  bool hasMore = true;
  for (int page = 1; page <= kFeedbackPageLimit && !found && hasMore; ++page) {
    auto response = co_await services_.feedbackHistory(page);
    if (!alive) co_return;
    if (!response) {
      loadingFeedback_ = false;
      feedbackFailed_ = true;
      renderFeedbackThread();
      co_return;
    }
    for (const auto& record : response->items) {
      if (wanted > 0 ? record.id == wanted : page == 1) {
        found = record;
        break;
      }
    }
    hasMore = response->hasMore;
  }
  feedbackRecord_ = found;
  loadingFeedback_ = false;
  feedbackFailed_ = !found;
  renderFeedbackThread();
}

QCoro::Task<void> NotificationDetailScreen::openRelatedVideo() {
  const qint64 id = notification_detail::videoId(notification_);
  if (id <= 0) {
    showSnackBar(QStringLiteral("消息中没有有效的视频信息"));
    co_return;
  }
  const auto alive = lifetime_.token();
  std::optional<vorn::Json> detail;
  try {
    detail = co_await services_.videoDetail(id);
  } catch (const std::exception&) {
    detail.reset();
  }
  if (!alive) co_return;
  if (!detail) {
    showSnackBar(QStringLiteral("视频详情加载失败，请稍后重试"));
    co_return;
  }
  // Closing may destroy this page: keep what is needed on the stack.
  auto openVideo = onOpenVideo_;
  if (onClose_) onClose_();
  if (openVideo) openVideo(std::move(*detail));
}

QCoro::Task<void> NotificationDetailScreen::replyToComment() {
  const auto alive = lifetime_.token();
  const auto& token = services_.auth.accessToken();
  if (!token || token->isEmpty()) {
    showSnackBar(QStringLiteral("登录后才能回复评论"));
    if (onOpenLogin_) co_await onOpenLogin_();
    co_return;
  }
  const qint64 video = notification_detail::videoId(notification_);
  const qint64 comment = notification_detail::commentId(notification_);
  if (video <= 0 || comment <= 0) {
    showSnackBar(QStringLiteral("评论信息不完整，暂时无法回复"));
    co_return;
  }
  std::optional<QString> typed = services_.replyPrompt ? services_.replyPrompt(this) : std::nullopt;
  if (!typed || !alive) co_return;
  const QString text = typed->trimmed();
  if (text.isEmpty()) {
    showSnackBar(QStringLiteral("请输入回复内容"));
    co_return;
  }
  if (text.size() > kReplyMaxLength) {
    showSnackBar(QStringLiteral("回复内容不能超过500个字符"));
    co_return;
  }
  const qint64 parent = notification_detail::parentCommentId(notification_);
  bool sent = false;
  try {
    co_await services_.createComment(text, parent > 0 ? parent : comment, comment,
                                     QString::number(video));
    sent = true;
  } catch (const std::exception&) {
    sent = false;
  }
  if (!alive) co_return;
  showSnackBar(sent ? QStringLiteral("回复发布成功") : QStringLiteral("回复发送失败，请稍后重试"));
}

void NotificationDetailScreen::renderFeedbackThread() {
  if (!feedbackLayout_) return;
  while (QLayoutItem* item = feedbackLayout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Out of the page at once; deleted later, as it may be the clicked button.
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    }
    delete item;
  }
  if (feedbackRecord_ && !loadingFeedback_) {
    const bool replied = feedbackRecord_->hasAdminReply();
    statusChip_->setText(replied ? QStringLiteral("已回复") : QStringLiteral("处理中"));
    const QColor colour = QColor::fromRgba(replied ? nc::kReplied : nc::kPending);
    QColor tint = colour;
    tint.setAlphaF(0.14);
    statusChip_->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; padding: 4px 10px; }")
            .arg(colour.name(QColor::HexRgb), tint.name(QColor::HexArgb))
            .arg(nc::kChipRadius));
    statusChip_->show();
  } else if (statusChip_) {
    statusChip_->hide();
  }
  if (loadingFeedback_) {
    QFrame* box = detailBox(QStringLiteral("notificationFeedbackLoading"), services_.theme);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new QLabel(QStringLiteral("加载中…")));
    feedbackLayout_->addWidget(box);
    return;
  }
  if (!feedbackRecord_) {
    feedbackLayout_->addWidget(buildFeedbackPlaceholder());
    return;
  }
  const FeedbackRecordModel& record = *feedbackRecord_;
  feedbackLayout_->addWidget(buildFeedbackSummary(record));
  const QString content = record.content.trimmed().isEmpty() ? QStringLiteral("未填写反馈内容")
                                                             : record.content;
  feedbackLayout_->addWidget(buildFeedbackSection(
      QStringLiteral("notificationMyFeedback"), QStringLiteral("我的反馈"),
      QColor::fromRgba(nc::kMyFeedback), {},
      QStringLiteral("提交于 ") + formatFeedbackDate(record.createdAt),
      detailText(QStringLiteral("notificationMyFeedbackText"), content)));
  const bool replied = record.hasAdminReply();
  const QString replyBody =
      replied ? record.adminRemark->trimmed()
              : QStringLiteral("官方暂未回复，你的反馈已经提交成功。我们会尽快处理，有新的回复后这里会自动更新。");
  feedbackLayout_->addWidget(buildFeedbackSection(
      QStringLiteral("notificationOfficialReply"), QStringLiteral("官方回复"),
      QColor::fromRgba(replied ? nc::kReplied : nc::kPending),
      replied ? QStringLiteral("已回复") : QStringLiteral("暂未回复"),
      replied ? QStringLiteral("回复于 ") + formatFeedbackDate(record.updatedAt)
              : QStringLiteral("当前状态：") + feedbackStatusLabel(record.status),
      detailText(QStringLiteral("notificationOfficialReplyText"), replyBody)));
}

QWidget* NotificationDetailScreen::buildFeedbackSummary(const FeedbackRecordModel& record) {
  QFrame* box = detailBox(QStringLiteral("notificationFeedbackSummary"), services_.theme);
  auto* layout = new QVBoxLayout(box);
  const auto addPair = [layout](const QString& name, const QString& label, const QString& value,
                                const QString& colour) {
    auto* line = new QLabel;
    line->setObjectName(name);
    line->setTextFormat(Qt::RichText);
    line->setText(QStringLiteral("%1：<b style=\"color:%2\">%3</b>")
                      .arg(label.toHtmlEscaped(), colour, value.toHtmlEscaped()));
    layout->addWidget(line);
  };
  const QString plain = services_.theme.theme().scheme.onSurface.name();
  addPair(QStringLiteral("notificationFeedbackType"), QStringLiteral("反馈类型"),
          record.feedbackType, plain);
  addPair(QStringLiteral("notificationFeedbackStatus"), QStringLiteral("处理状态"),
          feedbackStatusLabel(record.status), feedbackStatusColor(record.status).name());
  addPair(QStringLiteral("notificationFeedbackTime"), QStringLiteral("提交时间"),
          formatFeedbackDate(record.createdAt), plain);
  return box;
}

QWidget* NotificationDetailScreen::buildFeedbackSection(const QString& objectName,
                                                        const QString& title,
                                                        const QColor& colour, const QString& badge,
                                                        const QString& subtitle, QWidget* body) {
  auto* card = new QFrame;
  card->setObjectName(objectName);
  QColor tint = colour;
  tint.setAlphaF(0.08);
  card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: %3px; }")
                          .arg(objectName, tint.name(QColor::HexArgb))
                          .arg(nc::kBoxRadius));
  auto* layout = new QVBoxLayout(card);
  auto* head = new QHBoxLayout;
  auto* titleLabel = new QLabel(title);
  titleLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(colour.name()));
  head->addWidget(titleLabel);
  if (!badge.isEmpty()) {
    head->addWidget(detailChip(objectName + QStringLiteral("Badge"), badge, colour));
  }
  head->addStretch(1);
  layout->addLayout(head);
  layout->addWidget(new QLabel(subtitle));
  body->setStyleSheet(QStringLiteral("border-left: 3px solid %1; padding-left: 10px;")
                          .arg(colour.name()));
  layout->addWidget(body);
  return card;
}

QWidget* NotificationDetailScreen::buildFeedbackPlaceholder() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("notificationFeedbackPlaceholder"));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* line = new QLabel(feedbackFailed_ ? QStringLiteral("反馈详情加载失败")
                                          : QStringLiteral("暂时找不到这条反馈记录"));
  line->setObjectName(QStringLiteral("notificationFeedbackState"));
  if (feedbackFailed_) {
    line->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(nc::kPending).name()));
  }
  layout->addWidget(line);
  if (!notification_.content().trimmed().isEmpty()) {
    layout->addWidget(detailText(QStringLiteral("notificationFeedbackContent"), notification_.content()));
  }
  auto* reload = detailButton(QStringLiteral("notificationFeedbackReload"), QStringLiteral("重新加载"),
                              AppIcon::refresh, QColor::fromRgba(nc::kLink));
  connect(reload, &QPushButton::clicked, this, &NotificationDetailScreen::loadFeedback);
  layout->addWidget(reload, 0, Qt::AlignLeft);
  return box;
}

}  // namespace vorn
