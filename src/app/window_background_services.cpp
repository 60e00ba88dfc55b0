#include "app/window_background_services.h"

#include <exception>

#include "app/services/sync/cloud_sync_service.h"
#include "app/utils/ignore_failure.h"
#include "platform/async/fire_and_forget.h"

namespace vorn {

namespace {

// The synchronisation reports its own failures as false; nobody waits for it.

}  // namespace

void WindowBackgroundServices::start() {
  SessionBackgroundServices::start();
  cloudSync_.startPeriodicSync();
}

void WindowBackgroundServices::startAfterSignIn() {
  // A lambda, not the shared ignoreFailure: a file of the same unity batch
  // has a file-local helper of that name.
  platform::fireAndForget(cloudSync_.fullSync(), QStringLiteral("full synchronisation"),
                          [](std::exception_ptr) {});
  cloudSync_.startPeriodicSync();
  SessionBackgroundServices::start();
}

void WindowBackgroundServices::stop() {
  cloudSync_.stopPeriodicSync();
  SessionBackgroundServices::stop();
}

}  // namespace vorn
