// The sign-in screens against the fake service: the demo catalogue behind
// the sealed transport, two windows' sessions, a theme, a shown host widget,
// a stepped steady clock and a hand-driven QR ticker.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>
#include <chrono>
#include <memory>

#include "app/features/account/login_screen.h"
#include "app/services/session/account_test_support.h"
#include "app/theme/theme_controller.h"
#include "app/features/account/rotate_captcha_dialog.h"
#include "app/ui/window_message.h"
#include "support/catalogue/sign_in_scripts.h"

namespace vorn::testing {

// A steady clock that moves only when the test says so.
struct SteppedClock {
  std::shared_ptr<std::chrono::steady_clock::time_point> now =
      std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::hours(1000));

  std::function<std::chrono::steady_clock::time_point()> function() const {
    return [now = now] { return *now; };
  }
  void advance(std::chrono::milliseconds by) const { *now += by; }
};

// The QR ticker, ticked by the test.
class ManualQrTicker final : public QrPollTicker {
 public:
  struct State {
    std::function<void()> onTick;
    int starts = 0;
  };
  explicit ManualQrTicker(std::shared_ptr<State> state) : state_(std::move(state)) {}
  ~ManualQrTicker() override { state_->onTick = nullptr; }
  void start(std::function<void()> onTick) override {
    state_->onTick = std::move(onTick);
    ++state_->starts;
  }
  void stop() override { state_->onTick = nullptr; }
  bool isActive() const override { return static_cast<bool>(state_->onTick); }

 private:
  std::shared_ptr<State> state_;
};

// An onLoginSuccess that counts its calls.
inline QCoro::Task<void> countSuccess(std::shared_ptr<int> successes) {
  ++*successes;
  co_return;
}

class SignInScreenTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    host = std::make_unique<QWidget>();
    host->resize(760, 600);
    host->show();
  }

  void TearDown() override {
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CatalogueTest::TearDown();
  }

  // A panel in the host, with a stepped clock and a hand-driven ticker.
  LoginScreen* makePanel(LoginScreenInputs inputs = {}) {
    if (inputs.appName.isEmpty()) inputs.appName = QStringLiteral("澜屿视频");
    LoginScreenServices services;
    services.auth = &mainAuth();
    services.api = main->api.get();
    services.theme = &theme;
    services.clock = clock.function();
    services.ticker = std::make_unique<ManualQrTicker>(ticker);
    auto* panel = new LoginScreen(std::move(services), std::move(inputs), host.get());
    panel->resize(host->size());
    panel->show();
    return panel;
  }

  // One second passes and the ticker ticks once (when running).
  void step(int seconds = 1) {
    for (int i = 0; i < seconds; ++i) {
      clock.advance(std::chrono::seconds(1));
      if (const auto onTick = ticker->onTick) onTick();
    }
  }

  template <class T = QWidget>
  T* child(const QWidget* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void click(const QWidget* parent, const char* name) {
    auto* button = child<QAbstractButton>(parent, name);
    if (button) button->click();
  }
  void type(const QWidget* parent, const char* name, const QString& text) {
    if (auto* field = child<QLineEdit>(parent, name)) field->setText(text);
  }
  QString snack() const { return currentWindowMessage(host.get()); }

  // Presses the knob, moves it by each step (one drag update each) and lets go.
  static void dragKnob(QWidget* slider, const std::vector<double>& steps) {
    QPointF at(1 + 22, 22);
    auto send = [slider](QEvent::Type type, QPointF position, Qt::MouseButton button,
                         Qt::MouseButtons buttons) {
      QMouseEvent event(type, position, slider->mapToGlobal(position), button, buttons,
                        Qt::NoModifier);
      QApplication::sendEvent(slider, &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    for (double dx : steps) {
      at.rx() += dx;
      send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  }

  // Request counts of an inner (sealed) path.
  int innerRequests(const QString& path) const {
    return static_cast<int>(sealed.innerRequestsTo(path).size());
  }

  // The phone's side over HTTP: confirm as demo, or cancel.
  int phone(const QString& token, const QString& action) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(service.url(QStringLiteral("/qr/confirm"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("qr_token"), token);
    form.addQueryItem(QStringLiteral("name"), QStringLiteral("demo"));
    form.addQueryItem(QStringLiteral("password"), QStringLiteral("demo123456"));
    form.addQueryItem(QStringLiteral("action"), action);
    QNetworkReply* reply = network.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
  }

  ThemeController theme;
  std::unique_ptr<QWidget> host;
  SteppedClock clock;
  std::shared_ptr<ManualQrTicker::State> ticker = std::make_shared<ManualQrTicker::State>();
};

}  // namespace vorn::testing
