#pragma once

// The shell's windows against the demo catalogue: plain routes and the
// sealed transport of the fake service answer from it.

#include <gtest/gtest.h>

#include <QFile>
#include <memory>

#include "app/features/shell/main_screen.h"
#include "app/features/shell/shell_windows_fixture.h"
#include "app/services/session/auth_service.h"
#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/service_catalogue.h"
#include "support/key_exchange_peer.h"
#include "support/sealed_transport_peer.h"
#include "support/task_outcome.h"

namespace vorn::testing {

class CatalogueShellFixture : public ShellWindowsFixture {
 protected:
  void SetUp() override {
    ShellWindowsFixture::SetUp();
    catalogue = ServiceCatalogue::demo(service.baseUrl());
    router = std::make_unique<CatalogueRouter>(*catalogue);
    router->installPlainRoutes(service);
    sealed.setRouter([this](const RecordedRequest& request) { return router->handle(request); });
  }

  // The demo catalogue's document, to be changed and served with serveCatalogue.
  static Json demoDocument() {
    QFile file(ServiceCatalogue::demoDataFile());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    return Json::parse(bytes.constBegin(), bytes.constEnd());
  }

  // The fake service answers from `document` from now on.
  void serveCatalogue(Json document) {
    auto next = std::make_unique<ServiceCatalogue>(service.baseUrl());
    next->load(std::move(document));
    auto nextRouter = std::make_unique<CatalogueRouter>(*next);
    nextRouter->installPlainRoutes(service);
    router = std::move(nextRouter);
    catalogue = std::move(next);
  }

  // Fresh tokens of the demo account, saved in the window's session store as
  // a sign-in saves them.
  TokenPair saveDemoTokens(AppContext& context) {
    const TokenPair tokens =
        catalogue->accounts().issueTokens(catalogue->accounts().accountByName("demo")->id);
    expectValue(context.auth().saveTokens(tokens.accessToken, tokens.refreshToken));
    return tokens;
  }

  // The main window's screen signed in as the demo account, once it shows so.
  void signInAsDemo(int main, MainScreen* screen) {
    saveDemoTokens(*contextOf(main));
    expectValue(screen->loadUserState());
    ASSERT_TRUE(waitUntil([&] { return screen->isSignedIn(); }, 3000));
  }

  std::unique_ptr<ServiceCatalogue> catalogue;
  std::unique_ptr<CatalogueRouter> router;
  KeyExchangePeer keys{service};
  SealedTransportPeer sealed{service, keys};
};

}  // namespace vorn::testing
