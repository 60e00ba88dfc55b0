#include "app/features/account/rotate_captcha_dialog.h"

#include "app/features/account/sign_in_test_support.h"
#include "app/utils/safe_error.h"
#include "platform/core/errors.h"
#include "support/wait_limit.h"

namespace vorn::testing {
namespace {

using namespace std::chrono_literals;

// What onVerify was handed.
struct Answer {
  QString id;
  int angle = -1;
  Json track;
};

QCoro::Task<void> refuse(std::shared_ptr<std::vector<Answer>> answers, QString text, QString id,
                         int angle, Json track) {
  answers->push_back({std::move(id), angle, std::move(track)});
  throw platform::Error(text.toStdString());
  co_return;
}

QCoro::Task<void> accept(std::shared_ptr<std::vector<Answer>> answers, QString id, int angle,
                         Json track) {
  answers->push_back({std::move(id), angle, std::move(track)});
  co_return;
}

class RotateCaptchaDialogTest : public SignInScreenTest {
 protected:
  RotateCaptchaModel fetchCaptcha() {
    return RotateCaptchaModel::fromJson(valueOf(main->api->getRotateCaptcha()));
  }

  // A dialog whose checks pass, or fail with `refusal`.
  RotateCaptchaDialog* makeDialog(std::optional<QString> refusal = std::nullopt,
                                  std::optional<QString> title = std::nullopt) {
    RotateCaptchaDialogInputs inputs;
    inputs.captcha = fetchCaptcha();
    inputs.title = std::move(title);
    inputs.onVerify = [answers = answers, refusal](QString id, int angle, Json track) {
      return refusal ? refuse(answers, *refusal, std::move(id), angle, std::move(track))
                     : accept(answers, std::move(id), angle, std::move(track));
    };
    inputs.onClose = [this] { ++closes; };
    auto* dialog = new RotateCaptchaDialog(*main->api, theme, std::move(inputs), host.get(),
                                           [this] { return ++epochMs; });
    dialog->show();
    return dialog;
  }

  QWidget* slider(RotateCaptchaDialog* dialog) { return child(dialog, "captchaSlider"); }
  bool hintShown(RotateCaptchaDialog* dialog) {
    return child(dialog, "captchaSliderHint")->isVisibleTo(dialog);
  }

  std::shared_ptr<std::vector<Answer>> answers = std::make_shared<std::vector<Answer>>();
  int closes = 0;
  std::int64_t epochMs = 1'700'000'000'000;
};

TEST_F(RotateCaptchaDialogTest, ADragTurnsThePictureAndHandsOverTheRoundedAngleAndTheTrack) {
  struct Case {
    const char* name;
    std::vector<double> steps;
    int angle;
    double lastX;
    size_t points;
  };
  const std::vector<Case> cases = {
      {"past the end", {100, 100, 100, 100}, 360, 242, 5},
      {"there and back", {60, -30, -30}, 0, 0, 4},
      {"back beyond the start", {10, -50}, 0, 0, 3},
      {"half way", {121}, 180, 121, 2},
      {"one update per move, thinned", std::vector<double>(150, 1.0), 223, 150, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers->clear();
    RotateCaptchaDialog* dialog = makeDialog();
    EXPECT_TRUE(hintShown(dialog));
    dragKnob(slider(dialog), c.steps);
    ASSERT_EQ(answers->size(), 1u);
    const Answer& answer = answers->front();
    EXPECT_EQ(answer.id, dialog->currentCaptcha().id);
    EXPECT_EQ(answer.angle, c.angle);
    ASSERT_EQ(answer.track.size(), c.points);
    EXPECT_DOUBLE_EQ(answer.track.front()["x"].get<double>(), 0.0);
    EXPECT_NEAR(answer.track.back()["x"].get<double>(), c.lastX, 1e-9);
    // Milliseconds since 1970, in recording order.
    EXPECT_TRUE(answer.track.back()["t"].is_number_integer());
    EXPECT_GT(answer.track.back()["t"].get<std::int64_t>(),
              answer.track.front()["t"].get<std::int64_t>());
    // Accepted: it stays verifying until its caller closes it.
    EXPECT_TRUE(dialog->isVerifying());
    EXPECT_FALSE(child(dialog, "captchaRefreshButton")->isEnabled());
    delete dialog;
  }
}

TEST_F(RotateCaptchaDialogTest, APressWithoutASidewaysMoveIsNoAnswer) {
  RotateCaptchaDialog* dialog = makeDialog();
  for (const std::vector<double>& steps : {std::vector<double>{}, std::vector<double>{1.0}}) {
    dragKnob(slider(dialog), steps);  // a plain click, then a wobble within the slop
  }
  EXPECT_TRUE(answers->empty());
  EXPECT_FALSE(dialog->isVerifying());
  EXPECT_TRUE(hintShown(dialog));
  dragKnob(slider(dialog), {121});
  ASSERT_EQ(answers->size(), 1u);
  EXPECT_EQ(answers->front().angle, 180);
  delete dialog;
}

TEST_F(RotateCaptchaDialogTest, ARefusedAnswerShowsWhyAndBringsANewCaptchaAtTheStart) {
  struct Case {
    QString refusal;
    QString shown;
  };
  for (const Case& c : {Case{QStringLiteral("验证码已失效，请重新注册"),
                             QStringLiteral("验证码已失效，请重新注册（VAL-001）")},
                        Case{QStringLiteral("E013: sealed reply"),
                             QStringLiteral("验证失败，请重试（VAL-001）")}}) {
    RotateCaptchaDialog* dialog = makeDialog(c.refusal);
    const QString firstId = dialog->currentCaptcha().id;
    dragKnob(slider(dialog), {80});
    EXPECT_EQ(snack(), c.shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->currentCaptcha().id != firstId; }, testing::kWaitLimitMs));
    EXPECT_EQ(dialog->angle(), 0);
    EXPECT_EQ(dialog->sliderPosition(), 0);
    EXPECT_FALSE(dialog->isVerifying());
    EXPECT_TRUE(hintShown(dialog));
    EXPECT_TRUE(dialog->masterImageDecoded());
    delete dialog;
  }
}

TEST_F(RotateCaptchaDialogTest, AFailedFetchKeepsTheCaptchaAndItsAngle) {
  RotateCaptchaDialog* dialog = makeDialog(QStringLiteral("验证失败，请重试"));
  const QString firstId = dialog->currentCaptcha().id;
  sign_in_scripts::failCaptchaFetch(*router, 500);
  dragKnob(slider(dialog), {121});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return snack() == QStringLiteral("提交信息无效，请检查后重试（VAL-001）"); }, testing::kWaitLimitMs))
      << snack().toStdString();
  EXPECT_EQ(dialog->currentCaptcha().id, firstId);
  EXPECT_DOUBLE_EQ(dialog->angle(), 180);
  EXPECT_FALSE(dialog->isVerifying());

  // The refresh button fails the same way and keeps it too.
  child<QAbstractButton>(dialog, "captchaRefreshButton")->click();
  QTest::qWait(100);
  EXPECT_EQ(dialog->currentCaptcha().id, firstId);
  EXPECT_DOUBLE_EQ(dialog->angle(), 180);
}

TEST_F(RotateCaptchaDialogTest, TitleCloseAndPicturesThatDoNotDecode) {
  RotateCaptchaDialog* plain = makeDialog();
  EXPECT_EQ(child<QLabel>(plain, "captchaTitle")->text(), QStringLiteral("安全验证"));
  dragKnob(slider(plain), {10});
  // Closing works while verifying.
  click(plain, "captchaCloseButton");
  EXPECT_EQ(closes, 1);

  sign_in_scripts::serveUndecodableCaptchas(*router);
  RotateCaptchaDialog* broken = makeDialog(std::nullopt, QStringLiteral("注册安全验证"));
  EXPECT_EQ(child<QLabel>(broken, "captchaTitle")->text(), QStringLiteral("注册安全验证"));
  EXPECT_FALSE(broken->masterImageDecoded());
  EXPECT_FALSE(broken->thumbImageDecoded());
  broken->grab();  // paints the placeholder
  dragKnob(slider(broken), {30});
  EXPECT_EQ(answers->back().angle, 45);
}

TEST(RotateCaptchaImageTextTest, TheTextAfterTheLastCommaIsDecoded) {
  EXPECT_EQ(RotateCaptchaDialog::decodeBase64Image(QStringLiteral("data:image/png;base64,aGk=")),
            QByteArray("hi"));
  EXPECT_EQ(RotateCaptchaDialog::decodeBase64Image(QStringLiteral("a,b,aGk=")), QByteArray("hi"));
  EXPECT_EQ(RotateCaptchaDialog::decodeBase64Image(QStringLiteral("aGk=")), QByteArray("hi"));
  EXPECT_EQ(RotateCaptchaDialog::decodeBase64Image(QStringLiteral("%%%")), QByteArray());
}

}  // namespace
}  // namespace vorn::testing
