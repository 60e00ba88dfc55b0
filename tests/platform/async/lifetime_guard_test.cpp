#include "platform/async/lifetime_guard.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <memory>

#include "platform/async/alive_token.h"
#include "platform/async/completion.h"
#include "platform/core/errors.h"
#include "support/task_outcome.h"

namespace vorn::platform {
namespace {

using testing::expectFailure;
using testing::expectValue;

// A page that loads its title and shows it: the pattern for widget-owned
// coroutines (token in the frame, checked after the wait).
class TitlePage : public QWidget {
 public:
  QCoro::Task<void> load(Completion<QString> reply, std::shared_ptr<QString> outcome) {
    const AliveToken alive = guard_.token();
    const QString title = co_await reply;
    if (!alive) {
      *outcome = QStringLiteral("dropped");
      co_return;
    }
    title_.setText(title);
    *outcome = QStringLiteral("shown");
  }

  QString title() const { return title_.text(); }

 private:
  QLabel title_{this};
  LifetimeGuard guard_;  // last member: dies first
};

TEST(LifetimeGuardTest, ACoroutineOfADestroyedPageResumesWithoutTouchingIt) {
  for (const bool destroyFirst : {false, true}) {
    SCOPED_TRACE(destroyFirst ? "destroyed while waiting" : "still alive");
    auto* page = new TitlePage;
    QPointer<TitlePage> watch(page);
    Completion<QString> reply;
    const auto outcome = std::make_shared<QString>();

    auto loading = page->load(reply, outcome);
    if (destroyFirst) delete page;
    reply.complete(QStringLiteral("热门推荐"));
    expectValue(std::move(loading));

    EXPECT_EQ(*outcome, destroyFirst ? "dropped" : "shown");
    if (!destroyFirst) {
      EXPECT_EQ(watch->title(), QStringLiteral("热门推荐"));
      delete watch;
    }
  }
}

TEST(LifetimeGuardTest, EndedGuardAndDefaultTokenAreNotAlive) {
  LifetimeGuard guard;
  const AliveToken token = guard.token();
  EXPECT_TRUE(token.alive());
  guard.end();
  EXPECT_FALSE(token.alive());
  EXPECT_FALSE(guard.token().alive());
  EXPECT_FALSE(AliveToken().alive());
}

TEST(LifetimeGuardTest, WhileAliveDropsValueAndFailureOnceTheOwnerIsGone) {
  struct Case {
    const char* name;
    bool destroyOwner;
    bool fails;
  };
  for (const Case& c : {Case{"alive, value", false, false}, Case{"alive, failure", false, true},
                        Case{"gone, value", true, false}, Case{"gone, failure", true, true}}) {
    SCOPED_TRACE(c.name);
    auto owner = std::make_unique<QObject>();
    Completion<int> reply;
    const auto fetch = [&]() -> QCoro::Task<int> { co_return co_await reply; };
    auto guarded = whileAlive(owner.get(), fetch());
    if (c.destroyOwner) owner.reset();
    if (c.fails) {
      reply.fail(std::make_exception_ptr(StateError("加载失败")));
    } else {
      reply.complete(9);
    }

    if (c.destroyOwner) {
      EXPECT_EQ(expectValue(std::move(guarded)), std::nullopt);
    } else if (c.fails) {
      expectFailure<StateError>(std::move(guarded), "加载失败");
    } else {
      EXPECT_EQ(expectValue(std::move(guarded)), 9);
    }
  }
}

}  // namespace
}  // namespace vorn::platform
