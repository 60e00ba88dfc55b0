// The feedback dialog: its checks, the request with the device record, the
// failure table and the dialog's behaviour while it submits.
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "app/control_ink.h"
#include "app/drawn_colours.h"
#include "app/theme/app_theme.h"
#include "profile_test_support.h"

namespace vorn::testing {
namespace {

class ProfileFeedbackTest : public ProfileScreenTest {
 protected:
  ModalOverlay* openFeedback(ProfileScreen* page) {
    click(page, QStringLiteral("profileMenuFeedback"));
    return dialog(page, QStringLiteral("feedbackDialog"));
  }
  static void fill(ModalOverlay* form, const QString& content, const QString& contact) {
    child<QPlainTextEdit>(form, QStringLiteral("feedbackContent"))->setPlainText(content);
    type(form, QStringLiteral("feedbackContact"), contact);
  }
  Json lastFeedback() const {
    const auto list = sealed.innerRequestsTo(profile_scripts::kFeedbackPath);
    if (list.isEmpty()) return Json();
    return Json::parse(list.last().body.toStdString(), nullptr, false);
  }
};

TEST(FeedbackEmailTest, AsciiWordPartsJoinedBySingleDots) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"a.b@c.d", true},    {"user_name-1@mail-host.example.cn", true},
      {"a@b", false},       {"a+b@c.d", false},
      {"a..b@c.d", false},  {"张三@x.cn", false},
      {"a b@c.d", false},   {"", false},
      {"@c.d", false},      {"a@c.d.", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProfileScreen::isValidFeedbackEmail(QString::fromUtf8(c.text)), c.valid) << c.text;
  }
}

TEST_F(ProfileFeedbackTest, ChecksNameWhatIsMissing) {
  ProfileScreen* page = makePage();
  ModalOverlay* form = openFeedback(page);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(child<QComboBox>(form, QStringLiteral("feedbackType"))->currentText(),
            QStringLiteral("视频无法播放"));
  fill(form, QStringLiteral("   \n "), QString());
  click(form, QStringLiteral("feedbackSubmit"));
  EXPECT_TRUE(eventually([&] { return lastMessage() == QStringLiteral("请填写反馈内容"); }));
  fill(form, QStringLiteral("播放卡顿"), QStringLiteral("a@b"));
  click(form, QStringLiteral("feedbackSubmit"));
  EXPECT_TRUE(eventually([&] { return lastMessage() == QStringLiteral("请输入有效的邮箱地址"); }));
  QTest::qWait(50);
  EXPECT_EQ(requests(profile_scripts::kFeedbackPath), 0);
  EXPECT_FALSE(form->isDismissed());
}

// The kind list's arrow is drawn in the theme's secondary text colour: in the
// dark theme it stood dark on the dark field.
TEST_F(ProfileFeedbackTest, TheKindListsArrowFollowsTheWindowsTheme) {
  for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light}) {
    SCOPED_TRACE(mode == ThemeMode::dark ? "dark" : "light");
    theme.setMode(mode);
    AppTheme::applyToWindow(host.get(), theme.theme());
    ProfileScreen* page = makePage();
    ModalOverlay* form = openFeedback(page);
    ASSERT_NE(form, nullptr);
    QCoreApplication::processEvents();
    const QColor arrow = comboArrowColour(child<QComboBox>(form, QStringLiteral("feedbackType")));
    const QColor expected = theme.theme().colors.textSecondary;
    const int gap = std::abs(arrow.red() - expected.red()) +
                    std::abs(arrow.green() - expected.green()) +
                    std::abs(arrow.blue() - expected.blue());
    EXPECT_LT(gap, 48) << arrow.name().toStdString() << " for " << expected.name().toStdString();
    form->dismiss();
    ASSERT_TRUE(closed(page, QStringLiteral("feedbackDialog")));
    delete page;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The kind list of a dialog left open across a theme switch, both ways: its
// field takes the new theme's fill and its arrow the new secondary text colour.
TEST_F(ProfileFeedbackTest, TheKindListFollowsAThemeSwitchWhileTheDialogIsOpen) {
  theme.setMode(ThemeMode::dark);
  AppTheme::applyToWindow(host.get(), theme.theme());
  ProfileScreen* page = makePage();
  ModalOverlay* form = openFeedback(page);
  ASSERT_NE(form, nullptr);
  auto* kind = child<QComboBox>(form, QStringLiteral("feedbackType"));
  const auto near = [](const QColor& a, const QColor& b) { return colourGap(a, b) < 48; };
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    SCOPED_TRACE(mode == ThemeMode::dark ? "to dark" : "to light");
    theme.setMode(mode);
    AppTheme::applyToWindow(host.get(), theme.theme());
    QCoreApplication::processEvents();
    const QImage drawn = host->grab(QRect(kind->mapTo(host.get(), QPoint()), kind->size())).toImage();
    // Beside the current text, clear of the border and of the arrow.
    const QColor field = drawn.pixelColor(drawn.width() * 3 / 4, 4);
    EXPECT_TRUE(near(field, theme.theme().colors.surfaceVariant))
        << field.name().toStdString() << " for " << theme.theme().colors.surfaceVariant.name().toStdString();
    const QColor arrow = comboArrowColour(kind);
    EXPECT_TRUE(near(arrow, theme.theme().colors.textSecondary))
        << arrow.name().toStdString() << " for " << theme.theme().colors.textSecondary.name().toStdString();
  }
  form->dismiss();
  ASSERT_TRUE(closed(page, QStringLiteral("feedbackDialog")));
  delete page;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ProfileFeedbackTest, DescriptionKeepsTheFirst500) {
  ProfileScreen* page = makePage();
  ModalOverlay* form = openFeedback(page);
  ASSERT_NE(form, nullptr);
  auto* content = child<QPlainTextEdit>(form, QStringLiteral("feedbackContent"));
  content->setPlainText(QString(480, QLatin1Char('a')));
  content->moveCursor(QTextCursor::End);
  content->insertPlainText(QString(40, QChar(0x6587)));  // a paste past the limit
  EXPECT_EQ(content->toPlainText().size(), 500);
  EXPECT_EQ(content->toPlainText().left(480), QString(480, QLatin1Char('a')));
  EXPECT_EQ(child<QLabel>(form, QStringLiteral("feedbackCounter"))->text(), QStringLiteral("500/500"));
}

TEST_F(ProfileFeedbackTest, SendsTheFormWithItsDeviceRecord) {
  ProfileScreen* page = makePage();
  signIn(page, "demo", "demo123456");
  ModalOverlay* form = openFeedback(page);
  ASSERT_NE(form, nullptr);
  child<QComboBox>(form, QStringLiteral("feedbackType"))->setCurrentIndex(5);
  fill(form, QStringLiteral("  第三集 12 分钟处画面停住  "), QStringLiteral("  viewer@example.cn "));
  click(form, QStringLiteral("feedbackSubmit"));
  EXPECT_TRUE(eventually(
      [&] { return lastMessage() == QStringLiteral("感谢您的反馈，我们会尽快处理"); }));
  EXPECT_TRUE(closed(page, QStringLiteral("feedbackDialog")));
  const Json body = lastFeedback();
  EXPECT_EQ(body["feedback_type"], "发现BUG");
  EXPECT_EQ(body["content"], "第三集 12 分钟处画面停住");
  EXPECT_EQ(body["contact"], "viewer@example.cn");
  const Json& record = body["device_info"];
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  const std::vector<std::string> expected = {
      "client", "device_type", "platform", "os_version", "architecture", "processor",
      "environment_cpu_count", "collected_at", "app_name", "app_version", "app_build",
      "package_name", "device_model", "computer_name", "cpu_cores", "memory_mb",
      "linux_distribution", "linux_kernel"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(record["platform"], "linux");
  EXPECT_EQ(record["device_model"], "ThinkStation P3");
  EXPECT_EQ(record["computer_name"], "studio.lan");
  EXPECT_TRUE(record["cpu_cores"].is_number_integer());
  EXPECT_EQ(record["memory_mb"], 15935);
  EXPECT_TRUE(record["collected_at"].get<std::string>().ends_with("Z"));

  // A missing meminfo sends the basic record.
  QFile::remove(QDir(machine.path()).filePath(QStringLiteral("proc/meminfo")));
  form = openFeedback(page);
  ASSERT_NE(form, nullptr);
  fill(form, QStringLiteral("再次反馈"), QString());
  click(form, QStringLiteral("feedbackSubmit"));
  EXPECT_TRUE(eventually([&] { return requests(profile_scripts::kFeedbackPath) == 2; }));
  EXPECT_EQ(lastFeedback()["contact"], "");
  EXPECT_EQ(lastFeedback()["device_info"]["device_model"], "Linux PC");
  EXPECT_EQ(lastFeedback()["device_info"]["device_info_status"], "basic");
}

TEST_F(ProfileFeedbackTest, FailuresKeepTheDialogAndSayWhy) {
  ProfileScreen* page = makePage();
  struct Case {
    const char* label;
    FakeReply reply;
    QString expected;
  };
  const Case cases[] = {
      {"code 4000 without msg", profile_scripts::codeWithoutMessage(4000),
       QStringLiteral("反馈提交失败")},
      {"not an object", profile_scripts::notAnObject(), QStringLiteral("反馈提交失败")},
      {"not JSON", profile_scripts::notJson(), QStringLiteral("反馈提交失败，请稍后重试")},
      {"500", profile_scripts::failureStatus(500), QStringLiteral("服务器内部错误，请稍后再试")},
      {"502", profile_scripts::failureStatus(502), QStringLiteral("反馈提交失败，请稍后重试")},
      {"dropped", FakeReply::dropped(), QStringLiteral("反馈提交失败，请稍后重试")},
  };
  QPointer<ModalOverlay> form = openFeedback(page);
  ASSERT_NE(form, nullptr);
  fill(form, QStringLiteral("字幕不同步"), QStringLiteral("a.b@c.d"));
  for (const Case& c : cases) {
    profile_scripts::answerFeedback(*router, c.reply);
    messages->clear();
    click(form, QStringLiteral("feedbackSubmit"));
    ASSERT_TRUE(eventually([&] { return !messages->isEmpty(); })) << c.label;
    EXPECT_EQ(lastMessage(), c.expected) << c.label;
    EXPECT_FALSE(form->isDismissed()) << c.label;
    EXPECT_TRUE(child<QPushButton>(form, QStringLiteral("feedbackSubmit"))->isEnabled()) << c.label;
    EXPECT_EQ(child<QPlainTextEdit>(form, QStringLiteral("feedbackContent"))->toPlainText(),
              QStringLiteral("字幕不同步"));
  }

  // The service's own limit: five a window, then 429 with its message.
  profile_scripts::clearProfileScripts(*router);
  for (int sent = 0; sent < 5; ++sent) {
    messages->clear();
    if (!form || form->isDismissed()) {
      form = openFeedback(page);
      ASSERT_NE(form, nullptr);
      fill(form, QStringLiteral("字幕不同步"), QString());
    }
    click(form, QStringLiteral("feedbackSubmit"));
    ASSERT_TRUE(eventually([&] { return !messages->isEmpty(); }));
  }
  form = openFeedback(page);
  ASSERT_NE(form, nullptr);
  fill(form, QStringLiteral("字幕不同步"), QString());
  messages->clear();
  click(form, QStringLiteral("feedbackSubmit"));
  ASSERT_TRUE(eventually([&] { return !messages->isEmpty(); }));
  EXPECT_EQ(lastMessage(), QStringLiteral("提交频率过高，请稍后再试"));
}

TEST_F(ProfileFeedbackTest, WhileSubmittingNothingEndsTheDialog) {
  keepHeldRequestsWaiting();
  ProfileScreen* page = makePage();
  ModalOverlay* form = openFeedback(page);
  ASSERT_NE(form, nullptr);
  fill(form, QStringLiteral("弹幕重叠"), QString());
  auto gate = hold("POST", profile_scripts::kFeedbackPath);
  click(form, QStringLiteral("feedbackSubmit"));
  ASSERT_TRUE(eventually([&] { return requests(profile_scripts::kFeedbackPath) == 1; }));
  auto* submit = child<QPushButton>(form, QStringLiteral("feedbackSubmit"));
  EXPECT_EQ(submit->text(), QStringLiteral("提交中…"));
  for (const char* name : {"feedbackType", "feedbackContent", "feedbackContact", "feedbackCancel",
                           "feedbackSubmit"}) {
    EXPECT_FALSE(child(form, QString::fromLatin1(name))->isEnabled()) << name;
  }
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(form, &escape);
  EXPECT_FALSE(form->isDismissed());
  gate->open();
  EXPECT_TRUE(closed(page, QStringLiteral("feedbackDialog")));
  EXPECT_EQ(lastMessage(), QStringLiteral("感谢您的反馈，我们会尽快处理"));

  // Not submitting, Escape closes it.
  form = openFeedback(page);
  ASSERT_NE(form, nullptr);
  QApplication::sendEvent(form, &escape);
  EXPECT_TRUE(form->isDismissed());
}

TEST_F(ProfileFeedbackTest, PageGoneDuringSubmissionShowsNothing) {
  keepHeldRequestsWaiting();
  ProfileScreen* page = makePage();
  ModalOverlay* form = openFeedback(page);
  ASSERT_NE(form, nullptr);
  fill(form, QStringLiteral("弹幕重叠"), QString());
  auto gate = hold("POST", profile_scripts::kFeedbackPath);
  click(form, QStringLiteral("feedbackSubmit"));
  ASSERT_TRUE(eventually([&] { return requests(profile_scripts::kFeedbackPath) == 1; }));
  delete page;
  gate->open();
  QTest::qWait(100);
  EXPECT_TRUE(messages->isEmpty());
}

}  // namespace
}  // namespace vorn::testing
