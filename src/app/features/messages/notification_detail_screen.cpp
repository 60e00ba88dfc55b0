#include "app/features/messages/notification_detail_screen.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <optional>

#include "app/controllers/notification_controller.h"
#include "app/models/feedback_status.h"
#include "app/features/messages/notification_detail_ids.h"
#include "app/features/messages/notification_glyphs.h"
#include "app/features/messages/notification_text_view.h"
#include "app/services/session/auth_service.h"
#include "app/theme/app_icons.h"
#include "app/theme/notification_colors.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/utils/json_text.h"
#include "app/utils/notification_content_spans.h"
#include "app/ui/progress_spinner.h"
#include "app/ui/window_message.h"
#include "app/ui/plain_text_label.h"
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
      return QColor::fromRgba(nc::kStatusProcessing);
    case FeedbackStatus::resolved:
      return QColor::fromRgba(nc::kStatusResolved);
    case FeedbackStatus::closed:
      return QColor::fromRgba(nc::kStatusClosed);
    case FeedbackStatus::pending:
      break;
  }
  return QColor::fromRgba(nc::kStatusPending);
}

// A rounded chip: glyph and text in the colour on its tint. The text label
// carries `objectName`; the chip itself that name + "Chip".
struct DetailChip {
  QFrame* frame = nullptr;
  QLabel* glyph = nullptr;
  QLabel* text = nullptr;
};

void paintDetailChip(const DetailChip& chip, NotificationGlyph glyph, const QString& text,
                     const QColor& colour) {
  QColor tint = colour;
  tint.setAlphaF(0.14);
  chip.frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: %3px; }")
                                .arg(chip.frame->objectName(), tint.name(QColor::HexArgb))
                                .arg(nc::kChipRadius));
  chip.glyph->setPixmap(notificationGlyphPixmap(glyph, colour, nc::kChipGlyph));
  chip.text->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }")
                               .arg(colour.name(QColor::HexRgb)));
  chip.text->setText(text);
}

DetailChip detailChip(const QString& objectName, NotificationGlyph glyph, const QString& text,
                      const QColor& colour, const ThemeController& theme) {
  DetailChip chip;
  chip.frame = new QFrame;
  chip.frame->setObjectName(objectName + QStringLiteral("Chip"));
  auto* layout = new QHBoxLayout(chip.frame);
  layout->setContentsMargins(10, 4, 12, 4);
  layout->setSpacing(6);
  chip.glyph = new QLabel;
  chip.glyph->setFixedSize(nc::kChipGlyph, nc::kChipGlyph);
  chip.text = new QLabel;
  chip.text->setObjectName(objectName);
  chip.text->setTextFormat(Qt::PlainText);
  setThemedFont(chip.text, theme, nc::kChipTextSize, 500);
  layout->addWidget(chip.glyph);
  layout->addWidget(chip.text);
  paintDetailChip(chip, glyph, text, colour);
  return chip;
}

// A selectable text of the page in a colour of the theme and its body font.
NotificationTextView* detailTextView(const QString& objectName, const ThemeController& theme,
                                     ThemeColorPick colour) {
  auto* view = new NotificationTextView;
  view->setObjectName(objectName);
  setThemedStyleSheet(view, theme, [objectName, colour = std::move(colour)](const AppThemeData& now) {
    return QStringLiteral("QTextBrowser#%1 { color: %2; background: transparent; border: none; }")
        .arg(objectName, colour(now).name(QColor::HexArgb));
  });
  setThemedFont(view, theme, [](const AppThemeData& now) { return now.font(now.text.bodyMedium); });
  return view;
}

NotificationTextView* detailText(const QString& objectName, const QString& text,
                                 const ThemeController& theme) {
  auto* view = detailTextView(objectName, theme,
                              [](const AppThemeData& now) { return now.colors.textPrimary; });
  view->setPlainContent(text);
  return view;
}

QFrame* detailBox(const QString& objectName, const ThemeController& theme) {
  auto* box = new QFrame;
  box->setObjectName(objectName);
  setThemedStyleSheet(box, theme, [objectName](const AppThemeData& now) {
    return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
        .arg(objectName, now.scheme.surfaceContainerLow.name(), now.scheme.outlineVariant.name())
        .arg(nc::kBoxRadius);
  });
  return box;
}

// A filled button in the accent colour, or an outlined one.
QPushButton* detailButton(const QString& objectName, const QString& text, const QIcon& icon,
                          const QColor& colour, bool filled, const ThemeController& theme) {
  auto* button = new QPushButton(icon, text);
  setThemedFont(button, theme, nc::kButtonTextSize, 500);
  button->setObjectName(objectName);
  button->setCursor(Qt::PointingHandCursor);
  button->setIconSize(QSize(nc::kButtonGlyph, nc::kButtonGlyph));
  button->setStyleSheet(
      filled ? QStringLiteral("QPushButton#%1 { color: white; background: %2; border: none;"
                              " border-radius: 8px; padding: 8px 16px; }")
                   .arg(objectName, colour.name())
             : QStringLiteral("QPushButton#%1 { color: %2; background: transparent;"
                              " border: 1px solid %2; border-radius: 8px; padding: 8px 16px; }")
                   .arg(objectName, colour.name()));
  return button;
}

QPushButton* detailButton(const QString& objectName, const QString& text, NotificationGlyph glyph,
                          const QColor& colour, bool filled, const ThemeController& theme) {
  return detailButton(objectName, text,
                      notificationGlyphIcon(glyph, filled ? QColor(Qt::white) : colour,
                                            nc::kButtonGlyph),
                      colour, filled, theme);
}

QPushButton* detailButton(const QString& objectName, const QString& text, AppIcon icon,
                          const QColor& colour, bool filled, const ThemeController& theme) {
  return detailButton(objectName, text,
                      AppIcons::icon(icon, filled ? QColor(Qt::white) : colour, nc::kButtonGlyph),
                      colour, filled, theme);
}

// A glyph in a tinted circle.
QLabel* detailGlyphInCircle(NotificationGlyph glyph, const QColor& colour, int diameter, int glyphSize) {
  auto* circle = new QLabel;
  circle->setFixedSize(diameter, diameter);
  circle->setAlignment(Qt::AlignCenter);
  QColor tint = colour;
  tint.setAlphaF(0.16);
  circle->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: %2px; }")
                            .arg(tint.name(QColor::HexArgb))
                            .arg(diameter / 2));
  circle->setPixmap(notificationGlyphPixmap(glyph, colour, glyphSize));
  return circle;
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
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* appBar = new QWidget;
  auto* appBarLayout = new QHBoxLayout(appBar);
  auto* back = new QPushButton;
  back->setIconSize(QSize(22, 22));
  back->setObjectName(QStringLiteral("notificationDetailBack"));
  back->setToolTip(QStringLiteral("返回"));
  bindToTheme(back, services_.theme, QStringLiteral("icon"), [back](const AppThemeData& now) {
    back->setIcon(notificationGlyphIcon(NotificationGlyph::back, now.colors.textPrimary, 22));
  });
  setThemedStyleSheet(back, services_.theme, [](const AppThemeData& now) {
    return QStringLiteral(
               "QPushButton#notificationDetailBack { background: transparent; border: none;"
               " border-radius: 8px; padding: 6px; }"
               " QPushButton#notificationDetailBack:hover { background: %1; }")
        .arg(now.colors.surfaceVariant.name());
  });
  back->setCursor(Qt::PointingHandCursor);
  connect(back, &QPushButton::clicked, this, [this] {
    if (onClose_) onClose_();
  });
  auto* title = new QLabel(QStringLiteral("消息详情"));
  title->setObjectName(QStringLiteral("notificationDetailAppBarTitle"));
  setNotificationTextColour(title, services_.theme, &DesktopThemeColors::textPrimary);
  setThemedFont(title, services_.theme, [](const AppThemeData& now) { return now.font(now.appBarTitle); });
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
  auto* heading = detailText(QStringLiteral("notificationDetailTitle"), notification_.title(),
                             services_.theme);
  setThemedFont(heading, services_.theme, [](const AppThemeData& now) { return now.font(now.text.headlineSmall); });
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
                               notificationKindGlyph(notification_.type()),
                               notificationTypeName(notification_.type()),
                               notificationTypeColor(notification_.type()), services_.theme)
                        .frame);
  const DetailChip status = detailChip(QStringLiteral("notificationDetailStatus"),
                                       NotificationGlyph::hourglass, {},
                                       QColor::fromRgba(nc::kPending), services_.theme);
  statusChip_ = status.frame;
  statusGlyph_ = status.glyph;
  statusText_ = status.text;
  statusChip_->hide();
  layout->addWidget(statusChip_);
  layout->addStretch(1);
  auto* time = new QLabel(notification_.formattedTime());
  time->setObjectName(QStringLiteral("notificationDetailTime"));
  setThemedFont(time, services_.theme, [](const AppThemeData& now) { return now.font(now.text.bodySmall); });
  setNotificationTextColour(time, services_.theme, &DesktopThemeColors::textHint);
  layout->addWidget(time);
  return row;
}

QWidget* NotificationDetailScreen::buildContentBox() {
  QFrame* box = detailBox(QStringLiteral("notificationDetailContentBox"), services_.theme);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(nc::kDetailPadding, nc::kDetailPadding, nc::kDetailPadding,
                             nc::kDetailPadding);
  NotificationTextView* content =
      detailTextView(QStringLiteral("notificationDetailContent"), services_.theme,
                     [](const AppThemeData& now) { return now.colors.textPrimary; });
  content->setContentSpans(notificationContentSpans(notification_.content()),
                           QColor::fromRgba(nc::kLink));
  connect(content, &NotificationTextView::linkActivated, this,
          &NotificationDetailScreen::onContentLinkActivated);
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
                               QStringLiteral("回复评论"), NotificationGlyph::reply, accent, true,
                               services_.theme);
    auto* video = detailButton(QStringLiteral("notificationOpenVideo"),
                               QStringLiteral("查看相关视频"), AppIcon::play, accent, false,
                               services_.theme);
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
      auto* row = new QWidget;
      auto* layout = new QHBoxLayout(row);
      layout->setContentsMargins(0, 0, 0, 0);
      auto* open = detailButton(QStringLiteral("notificationOpenUpdate"),
                                QStringLiteral("打开更新页面"), AppIcon::openInBrowser, accent, true,
                                services_.theme);
      connect(open, &QPushButton::clicked, this, [this, address] { openUrl(address); });
      layout->addWidget(open);
      layout->addStretch(1);
      return row;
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
  if (!services_.replyPrompt) co_return;
  auto prompting = services_.replyPrompt(this);
  const std::optional<QString> typed = co_await std::move(prompting);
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
    paintDetailChip({statusChip_, statusGlyph_, statusText_},
                    replied ? NotificationGlyph::checkCircle : NotificationGlyph::hourglass,
                    replied ? QStringLiteral("已回复") : QStringLiteral("处理中"),
                    QColor::fromRgba(replied ? nc::kReplied : nc::kPending));
    statusChip_->show();
  } else if (statusChip_) {
    statusChip_->hide();
  }
  if (loadingFeedback_) {
    QFrame* box = detailBox(QStringLiteral("notificationFeedbackLoading"), services_.theme);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(nc::kDetailPadding, nc::kDetailPadding, nc::kDetailPadding,
                               nc::kDetailPadding);
    auto* spinner = new ProgressSpinner(services_.theme, nc::kDetailSpinner);
    spinner->setObjectName(QStringLiteral("notificationFeedbackSpinner"));
    layout->addWidget(spinner, 0, Qt::AlignCenter);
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
      QStringLiteral("notificationMyFeedback"), NotificationGlyph::person, QStringLiteral("我的反馈"),
      QColor::fromRgba(nc::kMyFeedback), {},
      QStringLiteral("提交于 ") + formatFeedbackDate(record.createdAt),
      detailText(QStringLiteral("notificationMyFeedbackText"), content, services_.theme)));
  const bool replied = record.hasAdminReply();
  const QColor replyColour = QColor::fromRgba(replied ? nc::kReplied : nc::kPending);
  QWidget* replyBody = nullptr;
  if (replied) {
    replyBody = detailText(QStringLiteral("notificationOfficialReplyText"),
                           record.adminRemark->trimmed(), services_.theme);
  } else {
    replyBody = new QWidget;
    auto* waiting = new QHBoxLayout(replyBody);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->addWidget(notificationGlyphLabel(NotificationGlyph::hourglass, replyColour,
                                              nc::kChipGlyph),
                       0, Qt::AlignTop);
    waiting->addWidget(detailText(
                           QStringLiteral("notificationOfficialReplyText"),
                           QStringLiteral("官方暂未回复，你的反馈已经提交成功。我们会尽快处理，有新的回复后这里会自动更新。"),
                           services_.theme),
                       1);
  }
  feedbackLayout_->addWidget(buildFeedbackSection(
      QStringLiteral("notificationOfficialReply"), NotificationGlyph::supportAgent,
      QStringLiteral("官方回复"),
      replyColour, replied ? QStringLiteral("已回复") : QStringLiteral("暂未回复"),
      replied ? QStringLiteral("回复于 ") + formatFeedbackDate(record.updatedAt)
              : QStringLiteral("当前状态：") + feedbackStatusLabel(record.status),
      replyBody));
}

QWidget* NotificationDetailScreen::buildFeedbackSummary(const FeedbackRecordModel& record) {
  QFrame* box = detailBox(QStringLiteral("notificationFeedbackSummary"), services_.theme);
  auto* layout = new QVBoxLayout(box);
  const ThemeController& theme = services_.theme;
  // A value without a colour of its own is in the theme's text colour.
  const auto addPair = [layout, &theme](const QString& name, AppIcon icon, const QString& label,
                                        const QString& value, const std::optional<QColor>& colour) {
    auto* row = new QHBoxLayout;
    auto* glyph = new QLabel;
    setThemedIcon(glyph, theme, icon, &DesktopThemeColors::textSecondary, nc::kChipGlyph);
    NotificationTextView* line = detailTextView(
        name, theme, [](const AppThemeData& now) { return now.colors.textSecondary; });
    bindToTheme(line, theme, QStringLiteral("text"), [line, label, value, colour](const AppThemeData& now) {
      line->setLabelledValue(label, value, now.fontWeightFor(600),
                             colour.value_or(now.colors.textPrimary));
    });
    row->addWidget(glyph, 0, Qt::AlignTop);
    row->addWidget(line, 1);
    layout->addLayout(row);
  };
  addPair(QStringLiteral("notificationFeedbackType"), AppIcon::category, QStringLiteral("反馈类型"),
          record.feedbackType, std::nullopt);
  addPair(QStringLiteral("notificationFeedbackStatus"), AppIcon::timer, QStringLiteral("处理状态"),
          feedbackStatusLabel(record.status), feedbackStatusColor(record.status));
  addPair(QStringLiteral("notificationFeedbackTime"), AppIcon::calendar, QStringLiteral("提交时间"),
          formatFeedbackDate(record.createdAt), std::nullopt);
  return box;
}

QWidget* NotificationDetailScreen::buildFeedbackSection(const QString& objectName,
                                                        NotificationGlyph glyph,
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
  layout->setContentsMargins(nc::kDetailPadding - 4, 16, nc::kDetailPadding - 4, 16);
  layout->setSpacing(10);
  auto* head = new QHBoxLayout;
  head->setSpacing(12);
  head->addWidget(detailGlyphInCircle(glyph, colour, nc::kSectionIconCircle, nc::kChipGlyph));
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* titleRow = new QHBoxLayout;
  auto* titleLabel = new QLabel(title);
  setNotificationTextColour(titleLabel, colour);
  bindToTheme(titleLabel, services_.theme, QStringLiteral("font"), [titleLabel, title](const AppThemeData& now) {
    const QFont titleFont = now.font(15, 600);
    titleLabel->setFont(titleFont);
    // The style sheet may lay the label out before the heavier font applies.
    titleLabel->setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(title) + 4);
  });
  titleRow->addWidget(titleLabel);
  if (!badge.isEmpty()) {
    auto* chip = new QLabel(badge);
    chip->setObjectName(objectName + QStringLiteral("Badge"));
    setThemedFont(chip, services_.theme, nc::kBadgeTextSize, 500);
    QColor tint = colour;
    tint.setAlphaF(0.16);
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px;"
                                       " padding: 2px 8px; }")
                            .arg(colour.name(), tint.name(QColor::HexArgb))
                            .arg(nc::kChipRadius - 4));
    titleRow->addWidget(chip);
  }
  titleRow->addStretch(1);
  titles->addLayout(titleRow);
  auto* subtitleLabel = plainTextLabel(subtitle);
  subtitleLabel->setObjectName(objectName + QStringLiteral("Subtitle"));
  setThemedFont(subtitleLabel, services_.theme, [](const AppThemeData& now) { return now.font(now.text.bodySmall); });
  setNotificationTextColour(subtitleLabel, services_.theme, &DesktopThemeColors::textSecondary);
  titles->addWidget(subtitleLabel);
  head->addLayout(titles, 1);
  layout->addLayout(head);
  // The body sits beside a bar in the section's colour.
  auto* bodyRow = new QHBoxLayout;
  bodyRow->setSpacing(12);
  auto* bar = new QFrame;
  bar->setFixedWidth(3);
  bar->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 1px; }").arg(colour.name()));
  bodyRow->addWidget(bar);
  bodyRow->addWidget(body, 1);
  layout->addLayout(bodyRow);
  return card;
}

QWidget* NotificationDetailScreen::buildFeedbackPlaceholder() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("notificationFeedbackPlaceholder"));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  const bool failed = feedbackFailed_;
  // A failure is marked in amber; the idle state in the theme's secondary text colour.
  const auto stateColour = [failed](const AppThemeData& now) {
    return failed ? QColor::fromRgba(nc::kPending) : now.colors.textSecondary;
  };
  auto* stateRow = new QHBoxLayout;
  auto* stateGlyph = new QLabel;
  stateGlyph->setFixedSize(nc::kStateGlyph, nc::kStateGlyph);
  stateGlyph->setAttribute(Qt::WA_TranslucentBackground);
  bindToTheme(stateGlyph, services_.theme, QStringLiteral("icon"), [stateGlyph, failed, stateColour](const AppThemeData& now) {
    stateGlyph->setPixmap(notificationGlyphPixmap(
        failed ? NotificationGlyph::cloudOff : NotificationGlyph::info, stateColour(now), nc::kStateGlyph));
  });
  stateRow->addWidget(stateGlyph);
  auto* line = new QLabel(failed ? QStringLiteral("反馈详情加载失败")
                                 : QStringLiteral("暂时找不到这条反馈记录"));
  line->setObjectName(QStringLiteral("notificationFeedbackState"));
  setThemedFont(line, services_.theme, [](const AppThemeData& now) { return now.font(now.text.bodyMedium); });
  setNotificationTextColour(line, services_.theme, stateColour);
  stateRow->addWidget(line, 1);
  layout->addLayout(stateRow);
  if (!notification_.content().trimmed().isEmpty()) {
    layout->addWidget(detailText(QStringLiteral("notificationFeedbackContent"), notification_.content(),
                                     services_.theme));
  }
  auto* reload = detailButton(QStringLiteral("notificationFeedbackReload"), QStringLiteral("重新加载"),
                              AppIcon::refresh, QColor::fromRgba(nc::kLink), false, services_.theme);
  connect(reload, &QPushButton::clicked, this, &NotificationDetailScreen::loadFeedback);
  layout->addWidget(reload, 0, Qt::AlignLeft);
  return box;
}

}  // namespace vorn
