// Failures that leave an event handler go to the engine of the receiver's window.
#include "platform/engine/host_application.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>

#include "platform/core/errors.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_registry.h"

namespace vorn::platform {
namespace {

class HostApplicationTest : public ::testing::Test {
 protected:
  void TearDown() override {
    WindowRegistry::instance().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(HostApplicationTest, AnEventFailureReachesTheEngineOfTheReceiversWindow) {
  auto& registry = WindowRegistry::instance();
  const int first = registry.createWindow(QString());
  const int second = registry.createWindow(QString());
  std::vector<std::pair<int, QString>> reports;
  for (const int id : {first, second}) {
    registry.engine(id)->setUncaughtErrorHandler(
        [&reports, id](std::exception_ptr error, const QString& context) {
          reports.emplace_back(id, context + " / " + errorText(error));
        });
  }
  auto* button = new QPushButton(registry.window(second));
  button->setObjectName(QStringLiteral("saveButton"));
  auto* service = new QObject(registry.engine(first));  // an application object of the window

  HostApplication::reportEventFailure(button, QEvent::MouseButtonRelease,
                                      std::make_exception_ptr(StateError("broken click")));
  HostApplication::reportEventFailure(service, QEvent::Timer,
                                      std::make_exception_ptr(Error("broken timer")));
  QObject outside;  // belongs to no window: only the warning log hears of it
  HostApplication::reportEventFailure(&outside, QEvent::Timer,
                                      std::make_exception_ptr(Error("lost")));

  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].first, second);
  EXPECT_EQ(reports[0].second,
            "QEvent::MouseButtonRelease to QPushButton \"saveButton\" / broken click");
  EXPECT_EQ(reports[1].first, first);
  EXPECT_EQ(reports[1].second, "QEvent::Timer to QObject / broken timer");
  EXPECT_EQ(Engine::of(button), registry.engine(second));
  EXPECT_EQ(Engine::of(&outside), nullptr);
}

}  // namespace
}  // namespace vorn::platform
