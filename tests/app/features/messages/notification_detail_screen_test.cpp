// The notification detail page: ids from the notification, its content links,
// the feedback search over scripted history pages and the related video.
#include "app/features/messages/notification_detail_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <functional>
#include <memory>

#include "app/controllers/notification_controller.h"
#include "app/features/messages/notification_detail_ids.h"
#include "app/features/messages/notification_text_view.h"
#include "app/long_service_texts.h"
#include "app/services/notifications/notification_service.h"
#include "app/services/session/account_test_support.h"
#include "app/theme/theme_controller.h"
#include "app/ui/window_message.h"
#include "app/utils/notification_content_spans.h"
#include "platform/async/delay.h"
#include "platform/core/errors.h"
#include "support/catalogue/api_reply.h"
#include "support/catalogue/notification_scripts.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using Json = vorn::Json;
using testing::expectValue;

NotificationModel detailNotification(NotificationType type, Json extra, Json refId = nullptr,
                                     Json actionData = nullptr) {
  Json map = {{"id", "n1"},
              {"type", wireText(type).toStdString()},
              {"title", "标题"},
              {"content", "内容 https://a.test/x，谢谢"},
              {"extra_data", std::move(extra)},
              {"ref_id", std::move(refId)}};
  if (!actionData.is_null()) map["action_data"] = std::move(actionData);
  return NotificationModel::fromJson(map, true);
}

// The detail page's text view shows the server's markup as the letters it is
// and marks each link by its span's index, never by its address.
TEST(NotificationTextViewTest, KeepsServerMarkupLiteralAndLinksByIndex) {
  const QString content = QStringLiteral("<b>x</b> http://a.test/?a=1&b=\"2\" <img src=x>");
  NotificationTextView view;
  view.setContentSpans(notificationContentSpans(content), QColor(0x5b, 0x8d, 0xef));
  EXPECT_EQ(view.toPlainText(), content);
  const QString html = view.toHtml();
  EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
  EXPECT_FALSE(html.contains(QStringLiteral("<img")));
  EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
  EXPECT_TRUE(html.contains(QStringLiteral("href=\"#1\"")));
  EXPECT_FALSE(html.contains(QStringLiteral("href=\"http")));
}

// Beside a run of a few hundred characters with no place to break (a long
// link) the other words still wrap whole: only a text with a far longer run
// breaks its lines anywhere.
TEST(NotificationTextViewTest, WordsWrapWholeBesideALongLink) {
  const QString link = QStringLiteral("https://a.test/") + QString(400, QLatin1Char('x'));
  QString text;
  for (int word = 0; word < 30; ++word) text += QStringLiteral("Lighthouse preview rescue ");
  const qsizetype linkStart = text.size();
  text += link + QStringLiteral(" Lighthouse preview rescue");
  NotificationTextView view;
  view.setPlainContent(text);
  view.resize(300, 200);
  view.show();
  QCoreApplication::processEvents();
  QTextLayout* layout = view.document()->begin().layout();
  ASSERT_GT(layout->lineCount(), 5);
  for (int index = 0; index < layout->lineCount(); ++index) {
    const QTextLine line = layout->lineAt(index);
    const qsizetype end = line.textStart() + line.textLength();
    if (end > linkStart && end < linkStart + link.size()) continue;  // inside the link
    EXPECT_TRUE(end == text.size() || text.at(end - 1) == QLatin1Char(' '))
        << "line " << index << " ends inside a word: " << text.mid(end - 8, 16).toStdString();
  }
}

// A text with one run of over 1,000 characters and no place to break (a long
// link) breaks that run within itself, its lines filled to the edge but for a
// few letters, while the words beside it still wrap whole. The text reads back
// and copies as it was given, whichever way it was put in.
class CopyingTextView : public NotificationTextView {
 public:
  QString copied() const {
    std::unique_ptr<QMimeData> data(createMimeDataFromSelection());
    return data->text();
  }
};

// Each way a text is put in a view, and what the view then reads back (line
// breaks as "\n").
struct WayToPut {
  const char* name;
  std::function<void(NotificationTextView&)> put;
  QString readBack;
};

std::vector<WayToPut> waysToPut(const QString& text, const QString& readBack) {
  return {
      {"plain", [text](NotificationTextView& view) { view.setPlainContent(text); }, readBack},
      {"spans",
       [text](NotificationTextView& view) {
         view.setContentSpans(notificationContentSpans(text), QColor(0x5b, 0x8d, 0xef));
       },
       readBack},
      {"labelled value",
       [text](NotificationTextView& view) {
         view.setLabelledValue(QStringLiteral("回复"), text, 600, std::nullopt);
       },
       QStringLiteral("回复：") + readBack},
  };
}

TEST(NotificationTextViewTest, ALongRunBreaksWithinItselfWhileTheWordsBesideItWrapWhole) {
  QString words;
  for (int word = 0; word < 30; ++word) words += QStringLiteral("Lighthouse preview rescue ");
  const QString run = QStringLiteral("https://a.test/") + QString(1500, QLatin1Char('x'));
  const QString text = words + run + u' ' + words.trimmed();
  for (const WayToPut& c : waysToPut(text, text)) {
    SCOPED_TRACE(c.name);
    CopyingTextView view;
    c.put(view);
    view.resize(300, 200);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.plainContent() == c.readBack);
    view.selectAll();
    EXPECT_TRUE(view.copied() == c.readBack);

    const QString shown = view.document()->toPlainText();
    const qsizetype runStart = shown.indexOf(QStringLiteral("https://"));
    const qsizetype runEnd = shown.indexOf(u' ', runStart);
    ASSERT_GE(runEnd, runStart + run.size());
    const int room = view.viewport()->width();
    const int letter = view.fontMetrics().horizontalAdvance(QLatin1Char('x'));
    QTextLayout* layout = view.document()->begin().layout();
    int linesInRun = 0;
    for (int index = 0; index < layout->lineCount(); ++index) {
      const QTextLine line = layout->lineAt(index);
      const qsizetype end = line.textStart() + line.textLength();
      if (end > runStart && end < runEnd) {
        ++linesInRun;
        EXPECT_GE(line.naturalTextWidth(), room - 4 * letter) << "line " << index;
        continue;
      }
      EXPECT_TRUE(end == shown.size() || shown.at(end - 1) == QLatin1Char(' '))
          << "line " << index << " ends inside a word: " << shown.mid(end - 8, 16).toStdString();
    }
    EXPECT_GT(linesInRun, 20);
  }
}

// A line break before a long run, in any of its forms: the view holds a
// "\r\n" as one character, and the marks of the run are placed on the text as
// the view holds it, so what reads back and what a copy takes (whole, or from
// the second line on) is every letter given, a zero-width space of the text's
// own included, with the line breaks as "\n" and none of the marks.
TEST(NotificationTextViewTest, ALineBreakBeforeALongRunCopiesEveryLetter) {
  const QString words = QStringLiteral("Lighthouse preview rescue 雾港来信 ");
  // Two runs of over 1,000 letters around a zero-width space of the text itself.
  const QString token = QStringLiteral("https://a.test/sig=") + QString(1200, QLatin1Char('k')) +
                        QChar(0x200B) + QString(1200, QLatin1Char('q'));
  const struct {
    const char* name;
    QString lineBreak;
  } breaks[] = {
      {"\\r\\n", QStringLiteral("\r\n")},
      {"a lone \\r", QStringLiteral("\r")},
      {"U+2029", QString(QChar(QChar::ParagraphSeparator))},
  };
  for (const auto& lineBreak : breaks) {
    const QString given =
        words + lineBreak.lineBreak + words + lineBreak.lineBreak + token + u' ' + words.trimmed();
    QString expected = given;
    expected.replace(lineBreak.lineBreak, QStringLiteral("\n"));
    for (const WayToPut& put : waysToPut(given, expected)) {
      SCOPED_TRACE(std::string(lineBreak.name) + ", " + put.name);
      CopyingTextView view;
      put.put(view);
      ASSERT_GT(view.document()->characterCount(), given.size() + 500) << "the runs are not marked";
      EXPECT_TRUE(view.plainContent() == put.readBack);
      view.selectAll();
      EXPECT_TRUE(view.copied() == put.readBack);

      QTextCursor fromSecondLine(view.document()->findBlockByNumber(1));
      fromSecondLine.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
      view.setTextCursor(fromSecondLine);
      const QString copied = view.copied();
      EXPECT_TRUE(copied == put.readBack.mid(put.readBack.indexOf(u'\n') + 1))
          << copied.size() << " letters, " << copied.count(LongRunBreaks::kMark) << " zero-width";
    }
  }
}

// The width and height a text asks for are the same before the view is first
// shown as after: its page is laid out for them before it shows.
TEST(NotificationTextViewTest, SizeHintIsTheSameBeforeAndAfterShowing) {
  std::vector<testing::LongServiceText> texts = testing::longServiceTexts();
  texts.push_back({"short", QStringLiteral("服务器维护通知")});
  for (const testing::LongServiceText& text : texts) {
    NotificationTextView view;
    view.setPlainContent(text.text);
    const QSize hidden = view.sizeHint();
    view.resize(500, 300);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.sizeHint(), hidden) << text.name;
  }
}

TEST(NotificationDetailIdsTest, ReadsIdsFromExtraDataAndReferenceId) {
  namespace ids = notification_detail;
  const auto text = detailNotification(NotificationType::commentReply,
                                       R"({"video_id": "123", "comment_id": 9})", 5);
  EXPECT_EQ(ids::videoId(text), 123);
  EXPECT_EQ(ids::commentId(text), 9);
  EXPECT_EQ(ids::parentCommentId(text), 0);

  const auto list = detailNotification(NotificationType::commentReply, "[1, 2]", "77");
  EXPECT_EQ(ids::commentId(list), 77);
  EXPECT_EQ(ids::videoId(list), 0);

  const auto feedback = detailNotification(NotificationType::feedbackReply, nullptr, "45");
  EXPECT_EQ(ids::feedbackId(feedback), 45);
  const auto explicitId =
      detailNotification(NotificationType::feedbackReply, Json{{"feedback_id", 12.7}}, "45");
  EXPECT_EQ(ids::feedbackId(explicitId), 12);
  const auto broken = detailNotification(NotificationType::feedbackReply, "{not json", "x");
  EXPECT_EQ(ids::feedbackId(broken), 0);
  const std::string tooDeep =
      R"({"feedback_id": 3, "x": )" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
  const auto deep = detailNotification(NotificationType::feedbackReply, tooDeep, "8");
  EXPECT_EQ(ids::feedbackId(deep), 8);
  const auto parent = detailNotification(NotificationType::commentReply,
                                         Json{{"parent_comment_id", 7}, {"comment_id", 9}});
  EXPECT_EQ(ids::parentCommentId(parent), 7);
}

// History pages of 50 records each, ids 1..total, page `failing` failing.
struct ScriptedFeedbackHistory {
  int total = 130;
  int failingPage = 0;
  bool alwaysMore = false;
  std::optional<QString> firstRemark;
  std::vector<int> requested;
};

QCoro::Task<std::optional<FeedbackHistoryResponse>> scriptedFeedbackPage(
    std::shared_ptr<ScriptedFeedbackHistory> history, int page) {
  history->requested.push_back(page);
  if (page == history->failingPage) co_return std::nullopt;
  FeedbackHistoryResponse response;
  const int first = (page - 1) * 50 + 1;
  for (int id = first; id < first + 50 && (history->alwaysMore || id <= history->total); ++id) {
    FeedbackRecordModel record;
    record.id = history->alwaysMore ? 100000 + id : id;
    record.feedbackType = QStringLiteral("播放问题");
    record.content = QStringLiteral("第%1条反馈").arg(id);
    if (id == 1) record.adminRemark = history->firstRemark;
    response.items.push_back(record);
  }
  response.hasMore = history->alwaysMore || first + 50 <= history->total;
  co_return response;
}

QCoro::Task<Json> scriptedVideoDetail(std::shared_ptr<int> calls, qint64 videoId) {
  ++*calls;
  // Answer later, as the network would: the page closes outside the click.
  co_await platform::delay(std::chrono::milliseconds(1));
  if (videoId == 404) throw platform::StateError(QStringLiteral("HTTP 404"));
  co_return Json{{"vod_id", videoId}, {"vod_name", "相关视频"}};
}

class NotificationDetailScreenTest : public testing::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    notifications = std::make_unique<NotificationService>(main->client);
    controller = std::make_unique<NotificationController>(mainAuth(), *notifications, mainSocket());
  }

  void TearDown() override {
    screen.reset();
    controller.reset();
    CatalogueTest::TearDown();
  }

  void signIn() { expectValue(mainAuth().login("demo", "demo123456")); }

  // The page over the window's ApiService and the fake; the reply dialog
  // gives `typedReply`.
  void openOverTheService(NotificationModel notification) {
    ApiService* api = main->api.get();
    NotificationDetailServices services{
        mainAuth(),
        *controller,
        theme,
        [api](int page) { return api->getFeedbackHistory(page); },
        [api](qint64 id) { return api->fetchVideoDetail(id); },
        [api](QString content, qint64 parentId, qint64 replyToId, QString videoId) {
          return api->createComment(std::move(content), parentId, replyToId, std::move(videoId));
        },
        [this](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return typedReply; },
        platform::UrlOpener([this](const QUrl& url) {
          opened << url.toString();
          return true;
        })};
    screen = std::make_unique<NotificationDetailScreen>(
        std::move(services), std::move(notification),
        [this](Json video) { openedVideos.push_back(std::move(video)); },
        [this]() -> QCoro::Task<void> {
          ++loginRequests;
          co_return;
        },
        [this] {
          closeRequests++;
          screen.reset();
        });
    screen->resize(900, 700);
    screen->show();
  }

  QString replyText() const {
    auto* view = screen->findChild<NotificationTextView*>(QStringLiteral("notificationOfficialReplyText"));
    return view ? view->plainContent() : QString();
  }

  void open(NotificationModel notification) {
    NotificationDetailServices services{
        mainAuth(),
        *controller,
        theme,
        [history = history](int page) { return scriptedFeedbackPage(history, page); },
        [calls = videoCalls](qint64 id) { return scriptedVideoDetail(calls, id); },
        {},
        {},
        platform::UrlOpener([this](const QUrl& url) {
          opened << url.toString();
          return true;
        })};
    screen = std::make_unique<NotificationDetailScreen>(
        std::move(services), std::move(notification),
        [this](Json video) { openedVideos.push_back(std::move(video)); },
        []() -> QCoro::Task<void> { co_return; }, [this] { closeRequests++; screen.reset(); });
    screen->resize(900, 700);
    screen->show();
  }

  QString stateText() const {
    auto* label = screen->findChild<QLabel*>(QStringLiteral("notificationFeedbackState"));
    return label ? label->text() : QString();
  }

  ThemeController theme;
  std::unique_ptr<NotificationService> notifications;
  std::unique_ptr<NotificationController> controller;
  std::shared_ptr<ScriptedFeedbackHistory> history = std::make_shared<ScriptedFeedbackHistory>();
  std::shared_ptr<int> videoCalls = std::make_shared<int>(0);
  std::unique_ptr<NotificationDetailScreen> screen;
  QStringList opened;
  std::vector<Json> openedVideos;
  int closeRequests = 0;
  int loginRequests = 0;
  std::optional<QString> typedReply;
};

TEST_F(NotificationDetailScreenTest, ContentLinksOpenOnlyThroughTheOpener) {
  open(detailNotification(NotificationType::system, nullptr));
  auto* content = screen->findChild<NotificationTextView*>(QStringLiteral("notificationDetailContent"));
  ASSERT_NE(content, nullptr);
  EXPECT_FALSE(content->openExternalLinks());
  emit content->linkActivated(QStringLiteral("#1"));
  emit content->linkActivated(QStringLiteral("#0"));  // plain text, not a link
  emit content->linkActivated(QStringLiteral("file:///etc/passwd"));
  EXPECT_EQ(opened, QStringList({QStringLiteral("https://a.test/x")}));
}

TEST_F(NotificationDetailScreenTest, UpdateButtonOpensOnlyWebAddresses) {
  const std::pair<Json, QStringList> cases[] = {
      {Json{{"url", "https://dl.test/new"}}, {QStringLiteral("https://dl.test/new")}},
      {Json{{"url", "file:///C:/Windows/system32/calc.exe"}}, {}},
      {Json{{"url", "javascript:x"}}, {}},
  };
  for (const auto& [action, expected] : cases) {
    opened.clear();
    open(detailNotification(NotificationType::update, nullptr, nullptr, action));
    auto* button = screen->findChild<QPushButton*>(QStringLiteral("notificationOpenUpdate"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(opened, expected) << action.dump();
  }
  open(detailNotification(NotificationType::update, nullptr, nullptr, Json{{"url", nullptr}}));
  EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("notificationOpenUpdate")), nullptr);
}

TEST_F(NotificationDetailScreenTest, FeedbackSearchWalksPagesUntilFound) {
  signIn();
  open(detailNotification(NotificationType::feedbackReply, Json{{"feedback_id", 130}}));
  ASSERT_TRUE(eventually([this] { return screen->feedbackRecord().has_value(); }));
  EXPECT_EQ(history->requested, std::vector<int>({1, 2, 3}));
  EXPECT_EQ(screen->feedbackRecord()->id, 130);
  EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("notificationOfficialReply")), nullptr);
  auto* status = screen->findChild<QLabel*>(QStringLiteral("notificationDetailStatus"));
  EXPECT_EQ(status->text(), QStringLiteral("处理中"));
}

TEST_F(NotificationDetailScreenTest, FeedbackSearchStopsAtTwentyPagesOrAFailure) {
  signIn();
  history->alwaysMore = true;
  open(detailNotification(NotificationType::feedbackReply, nullptr, 7));
  ASSERT_TRUE(eventually([this] { return !screen->isLoadingFeedback(); }));
  EXPECT_EQ(history->requested.size(), 20u);
  EXPECT_TRUE(screen->hasFeedbackFailed());
  EXPECT_EQ(stateText(), QStringLiteral("反馈详情加载失败"));

  history->alwaysMore = false;
  history->failingPage = 2;
  history->requested.clear();
  open(detailNotification(NotificationType::feedbackReply, nullptr, 120));
  ASSERT_TRUE(eventually([this] { return !screen->isLoadingFeedback(); }));
  EXPECT_EQ(history->requested, std::vector<int>({1, 2}));
  EXPECT_EQ(stateText(), QStringLiteral("反馈详情加载失败"));

  // Reload after the failure: found on page 2 this time.
  history->failingPage = 0;
  history->requested.clear();
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("notificationFeedbackReload")),
                    Qt::LeftButton);
  ASSERT_TRUE(eventually([this] { return screen->feedbackRecord().has_value(); }));
  EXPECT_EQ(screen->feedbackRecord()->id, 120);
}

TEST_F(NotificationDetailScreenTest, WithoutIdTheFirstRecordShowsWithItsReply) {
  signIn();
  history->firstRemark = QStringLiteral("  已修复，请更新  ");
  open(detailNotification(NotificationType::feedbackReply, nullptr));
  ASSERT_TRUE(eventually([this] { return screen->feedbackRecord().has_value(); }));
  EXPECT_EQ(screen->feedbackRecord()->id, 1);
  EXPECT_EQ(history->requested, std::vector<int>({1}));
  auto* reply = screen->findChild<NotificationTextView*>(QStringLiteral("notificationOfficialReplyText"));
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->toPlainText(), QStringLiteral("已修复，请更新"));
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("notificationDetailStatus"))->text(),
            QStringLiteral("已回复"));
}

TEST_F(NotificationDetailScreenTest, GuestStaysIdle) {
  open(detailNotification(NotificationType::feedbackReply, nullptr, 3));
  EXPECT_TRUE(history->requested.empty());
  EXPECT_EQ(stateText(), QStringLiteral("暂时找不到这条反馈记录"));
}

TEST_F(NotificationDetailScreenTest, RelatedVideoClosesThePageThenOpensTheVideo) {
  open(detailNotification(NotificationType::commentReply, Json{{"video_id", 0}}));
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("notificationOpenVideo")),
                    Qt::LeftButton);
  EXPECT_EQ(currentWindowMessage(screen.get()), QStringLiteral("消息中没有有效的视频信息"));
  EXPECT_EQ(*videoCalls, 0);

  open(detailNotification(NotificationType::commentReply, Json{{"video_id", 404}}));
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("notificationOpenVideo")),
                    Qt::LeftButton);
  ASSERT_TRUE(eventually([this] { return !currentWindowMessage(screen.get()).isEmpty(); }));
  EXPECT_EQ(*videoCalls, 1);
  EXPECT_EQ(currentWindowMessage(screen.get()), QStringLiteral("视频详情加载失败，请稍后重试"));
  EXPECT_EQ(closeRequests, 0);

  open(detailNotification(NotificationType::commentReply, Json{{"video_id", 55}}));
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("notificationOpenVideo")),
                    Qt::LeftButton);
  ASSERT_TRUE(eventually([this] { return openedVideos.size() == 1u; }));
  EXPECT_EQ(closeRequests, 1);
  EXPECT_EQ(screen, nullptr);
  EXPECT_EQ(openedVideos[0]["vod_id"], 55);
}

TEST_F(NotificationDetailScreenTest, AnAnswerOfTheSupportTeamReachesTheOpenThread) {
  controller->start();
  signIn();
  ASSERT_TRUE(eventually([this] { return mainSocketIsOpen(); }));
  openOverTheService(detailNotification(NotificationType::feedbackReply, Json{{"feedback_id", 2}}));
  ASSERT_TRUE(eventually([this] { return screen->feedbackRecord().has_value(); }));
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("notificationDetailStatus"))->text(),
            QStringLiteral("处理中"));
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("notificationOfficialReplyBadge"))->text(),
            QStringLiteral("暂未回复"));

  ASSERT_TRUE(catalogue->messages().answerFeedback(2, QStringLiteral("resolved"),
                                                   QStringLiteral("  已安排在下个版本加入定时切换。 ")));
  ASSERT_TRUE(eventually([this] { return replyText() == QStringLiteral("已安排在下个版本加入定时切换。"); }));
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("notificationDetailStatus"))->text(),
            QStringLiteral("已回复"));
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("notificationOfficialReplyBadge"))->text(),
            QStringLiteral("已回复"));
}

TEST_F(NotificationDetailScreenTest, FeedbackSearchOverTheServiceStopsAtItsLimits) {
  namespace scripts = testing::notification_scripts;
  signIn();
  qsizetype seen = 0;
  // The pages asked since the last call.
  const auto pagesAsked = [this, &seen] {
    std::vector<QString> pages;
    const auto requests = sealed.innerRequestsTo(scripts::kFeedbackHistoryPath);
    for (qsizetype index = seen; index < requests.size(); ++index) {
      pages.push_back(requests[index].queryValue(QStringLiteral("page")));
    }
    seen = requests.size();
    return pages;
  };
  scripts::serveFeedbackHistory(*router, {.total = 130, .answeredId = 130});
  openOverTheService(detailNotification(NotificationType::feedbackReply, nullptr, "130"));
  ASSERT_TRUE(eventually([this] { return screen->feedbackRecord().has_value(); }));
  EXPECT_EQ(pagesAsked(), std::vector<QString>({"1", "2", "3"}));
  EXPECT_EQ(replyText(), QStringLiteral("已在新版本中修复，感谢反馈。"));

  scripts::serveFeedbackHistory(*router, {.total = 130, .failingPage = 2});
  openOverTheService(detailNotification(NotificationType::feedbackReply, nullptr, "120"));
  ASSERT_TRUE(eventually([this] { return screen->hasFeedbackFailed(); }));
  QTest::qWait(30);
  EXPECT_EQ(pagesAsked(), std::vector<QString>({"1", "2"}));
  EXPECT_EQ(stateText(), QStringLiteral("反馈详情加载失败"));

  scripts::serveFeedbackHistory(*router, {.endless = true});
  openOverTheService(detailNotification(NotificationType::feedbackReply, Json{{"feedback_id", 7}}));
  ASSERT_TRUE(eventually([this] { return screen->hasFeedbackFailed(); }, std::chrono::milliseconds(testing::kWaitLimitMs)));
  const auto endless = pagesAsked();
  ASSERT_EQ(endless.size(), 20u);
  EXPECT_EQ(endless.back(), QStringLiteral("20"));
  EXPECT_EQ(stateText(), QStringLiteral("反馈详情加载失败"));
}

struct ReplyCase {
  const char* name;
  bool signedIn;
  Json extra;
  std::optional<QString> typed;
  bool refused;
  QString message;
  // The body sent, when one is.
  std::optional<Json> body;
};

TEST_F(NotificationDetailScreenTest, ReplyChecksItsInputThenSendsTheIdsOfTheNotification) {
  const Json ids = {{"video_id", 1013}, {"comment_id", 112}, {"parent_comment_id", 111}};
  const QString tooLong = QStringLiteral("  ") + QString(499, QLatin1Char('a')) +
                          QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("  ");
  const ReplyCase cases[] = {
      {"guest", false, ids, QStringLiteral("好的"), false, QStringLiteral("登录后才能回复评论"), {}},
      {"no video id", true, Json{{"comment_id", 112}}, QStringLiteral("好的"), false,
       QStringLiteral("评论信息不完整，暂时无法回复"), {}},
      {"cancelled", true, ids, std::nullopt, false, QString(), {}},
      {"only spaces", true, ids, QStringLiteral("   \n "), false, QStringLiteral("请输入回复内容"), {}},
      {"501 UTF-16 units", true, ids, tooLong, false, QStringLiteral("回复内容不能超过500个字符"), {}},
      {"sent", true, ids, QStringLiteral("  谢谢你的回复 "), false, QStringLiteral("回复发布成功"),
       Json{{"video_id", "1013"}, {"content", "谢谢你的回复"}, {"parent_id", 111},
            {"reply_to_comment_id", 112}}},
      {"no parent", true, Json{{"video_id", "1013"}, {"comment_id", 112}}, QStringLiteral("嗯"), false,
       QStringLiteral("回复发布成功"),
       Json{{"video_id", "1013"}, {"content", "嗯"}, {"parent_id", 112}, {"reply_to_comment_id", 112}}},
      {"refused", true, ids, QStringLiteral("好的"), true, QStringLiteral("回复发送失败，请稍后重试"),
       Json{{"video_id", "1013"}, {"content", "好的"}, {"parent_id", 111},
            {"reply_to_comment_id", 112}}},
  };
  const QString commentsPath = QStringLiteral("/api/comments");
  for (const ReplyCase& replyCase : cases) {
    SCOPED_TRACE(replyCase.name);
    if (replyCase.signedIn && !mainAuth().isLoggedIn()) signIn();
    if (replyCase.refused) {
      router->setOverride("POST", commentsPath,
                          testing::api_reply::failure(422, 422, QStringLiteral("内容包含敏感词")));
    }
    const qsizetype sentBefore = sealed.innerRequestsTo(commentsPath).size();
    loginRequests = 0;
    typedReply = replyCase.typed;
    openOverTheService(detailNotification(NotificationType::commentReply, replyCase.extra));
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("notificationReplyComment")),
                      Qt::LeftButton);
    if (replyCase.message.isEmpty()) {
      QTest::qWait(30);
      EXPECT_TRUE(currentWindowMessage(screen.get()).isEmpty());
    } else {
      ASSERT_TRUE(eventually([&] { return !currentWindowMessage(screen.get()).isEmpty(); }));
      EXPECT_EQ(currentWindowMessage(screen.get()), replyCase.message);
    }
    EXPECT_EQ(loginRequests, replyCase.signedIn ? 0 : 1);
    const auto sent = sealed.innerRequestsTo(commentsPath).mid(sentBefore);
    if (!replyCase.body) {
      EXPECT_TRUE(sent.isEmpty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1);
    const Json body = Json::parse(sent.front().body.toStdString());
    for (const auto& [key, value] : replyCase.body->items()) EXPECT_EQ(body[key], value) << key;
    router->clearOverride("POST", commentsPath);
  }
}

TEST_F(NotificationDetailScreenTest, RelatedVideoOverTheServiceOpensOrStaysQuiet) {
  keepHeldRequestsWaiting();
  openOverTheService(detailNotification(NotificationType::commentReply, Json{{"video_id", 987654}}));
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("notificationOpenVideo")),
                    Qt::LeftButton);
  ASSERT_TRUE(eventually([this] { return !currentWindowMessage(screen.get()).isEmpty(); }));
  EXPECT_EQ(currentWindowMessage(screen.get()), QStringLiteral("视频详情加载失败，请稍后重试"));
  EXPECT_NE(screen, nullptr);

  // Held, and the page goes meanwhile: the answer is dropped.
  const auto gate = router->hold("GET", QStringLiteral("/api/videos/{id}"));
  openOverTheService(detailNotification(NotificationType::commentReply, Json{{"video_id", 1013}}));
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("notificationOpenVideo")),
                    Qt::LeftButton);
  ASSERT_TRUE(eventually([this] { return sealed.innerRequestsTo(QStringLiteral("/api/videos/1013")).size() == 1; }));
  screen.reset();
  gate->open();
  QTest::qWait(100);
  EXPECT_TRUE(openedVideos.empty());
  EXPECT_EQ(closeRequests, 0);

  // Released: the page closes, then the video opens with the detail map.
  router->release("GET", QStringLiteral("/api/videos/{id}"));
  openOverTheService(detailNotification(NotificationType::commentReply, Json{{"video_id", "1013"}}));
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("notificationOpenVideo")),
                    Qt::LeftButton);
  ASSERT_TRUE(eventually([this] { return openedVideos.size() == 1u; }));
  EXPECT_EQ(closeRequests, 1);
  EXPECT_EQ(screen, nullptr);
}

// A long message is laid out once per width it meets: opening the page,
// resizing it back and forth and a scroll bar that comes and goes measure no
// width of the text twice, however the page's layout asks again.
TEST_F(NotificationDetailScreenTest, LongContentIsMeasuredOncePerWidth) {
  for (const testing::LongServiceText& text : testing::longServiceTexts()) {
    SCOPED_TRACE(text.name);
    open(NotificationModel::fromJson(Json{{"id", "n1"},
                                          {"type", "system"},
                                          {"title", "标题"},
                                          {"content", text.text.toStdString()}},
                                     true));
    auto* content =
        screen->findChild<NotificationTextView*>(QStringLiteral("notificationDetailContent"));
    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("notificationDetailScroll"));
    ASSERT_NE(content, nullptr);
    ASSERT_NE(scroll, nullptr);
    QCoreApplication::processEvents();
    for (int round = 0; round < 2; ++round) {
      for (const int width : {1100, 900}) {
        screen->resize(width, 700);
        QCoreApplication::processEvents();
      }
      for (const auto policy : {Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded}) {
        scroll->setVerticalScrollBarPolicy(policy);
        QCoreApplication::processEvents();
      }
      screen->sizeHint();
      screen->minimumSizeHint();
    }
    std::vector<int> widths = content->measuredWidths();
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(std::adjacent_find(widths.begin(), widths.end()), widths.end())
        << ::testing::PrintToString(content->measuredWidths());
    // At most the page's three widths, each with and without a scroll bar, and
    // the width the text asks for.
    EXPECT_LE(widths.size(), 7u) << ::testing::PrintToString(content->measuredWidths());
    // The text is shown whole, in lines no wider than the view.
    EXPECT_EQ(content->plainContent(), text.text);
    EXPECT_LE(content->document()->idealWidth(), content->viewport()->width());
    EXPECT_GT(content->height(), 10 * content->fontMetrics().lineSpacing());
  }
}

}  // namespace
}  // namespace vorn
