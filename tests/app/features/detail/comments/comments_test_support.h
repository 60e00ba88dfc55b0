// The comments of a detail page against the demo catalogue on loopback (the
// sealed transport): a controller over its own page state, the panel and the
// teaser in a shown host, and helpers to script the comment endpoints.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <memory>

#include "app/features/detail/comments/detail_comments_controller.h"
#include "app/features/detail/comments/detail_comments_panel.h"
#include "app/features/detail/comments/discussion_teaser.h"
#include "app/features/detail/detail_screen_state.h"
#include "app/services/session/account_test_support.h"
#include "app/theme/theme_controller.h"
#include "app/ui/window_message.h"
#include "support/wait_limit.h"

namespace vorn::testing {

inline QCoro::Task<void> countCall(std::shared_ptr<int> calls) {
  ++*calls;
  co_return;
}

class DetailCommentsTest : public CatalogueTest {
 protected:
  // The demo video with two pages of comments and a long thread.
  static constexpr qint64 kBusyVideo = 1002;

  void SetUp() override {
    CatalogueTest::SetUp();
    host = std::make_unique<QWidget>();
    host->resize(520, 900);
    host->show();
  }

  void TearDown() override {
    for (const auto& [method, path] : held) router->release(method, path);
    host.reset();
    controller.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CatalogueTest::TearDown();
  }

  void signIn() { expectValue(mainAuth().login("demo", "demo123456")); }

  DetailCommentsController& makeController() {
    DetailCommentsInputs inputs;
    inputs.api = main->api.get();
    inputs.auth = &mainAuth();
    inputs.videoId = [this] { return videoId; };
    inputs.onOpenLogin = [calls = loginCalls] { return countCall(calls); };
    inputs.onShowDiscussionTab = [this] { ++discussionTabCalls; };
    controller = std::make_unique<DetailCommentsController>(state, std::move(inputs));
    return *controller;
  }

  DetailCommentsPanel* makePanel() {
    if (!controller) makeController();
    auto* panel = new DetailCommentsPanel(*controller, mainAuth(), theme, nullptr, host.get());
    panel->resize(host->size());
    panel->show();
    return panel;
  }

  void run(QCoro::Task<void> task) { expectValue(std::move(task)); }

  // Lets the deferred redraws happen.
  static void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  static bool eventually(const std::function<bool()>& condition, int ms = kWaitLimitMs) {
    return QTest::qWaitFor(condition, ms);
  }

  template <class T = QWidget>
  static T* child(const QWidget* parent, const QString& name) {
    return parent->findChild<T*>(name);
  }
  static QString textOf(const QWidget* parent, const QString& name) {
    if (auto* label = child<QLabel>(parent, name)) return label->text();
    if (auto* button = child<QAbstractButton>(parent, name)) return button->text();
    return QStringLiteral("<none: %1>").arg(name);
  }
  static void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      button->click();
    } else {
      QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
  }
  QWidget* item(const QWidget* panel, int index) const {
    return child(panel, QStringLiteral("commentItem_%1").arg(index));
  }
  int shownItems(const QWidget* panel) const {
    int count = 0;
    while (item(panel, count) && item(panel, count)->isVisible()) ++count;
    return count;
  }
  QString snack() const { return currentWindowMessage(host.get()); }

  // Every comment-page request answers `reply`.
  void answerComments(const FakeReply& reply) {
    router->setOverride("GET", QStringLiteral("/api/comments"), reply);
  }
  int commentRequests(const QString& path = QStringLiteral("/api/comments")) const {
    return static_cast<int>(sealed.innerRequestsTo(path).size());
  }

  QString videoId = QString::number(kBusyVideo);
  DetailScreenState state;
  ThemeController theme;
  std::unique_ptr<DetailCommentsController> controller;
  std::unique_ptr<QWidget> host;
  std::shared_ptr<int> loginCalls = std::make_shared<int>(0);
  int discussionTabCalls = 0;
  std::vector<std::pair<QByteArray, QString>> held;
};

}  // namespace vorn::testing
