#pragma once

// The shell's windows against the demo catalogue: plain routes and the
// sealed transport of the fake service answer from it.

#include <gtest/gtest.h>

#include <QFile>
#include <memory>

#include "app/features/shell/shell_windows_fixture.h"
#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/service_catalogue.h"
#include "support/key_exchange_peer.h"
#include "support/sealed_transport_peer.h"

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

  std::unique_ptr<ServiceCatalogue> catalogue;
  std::unique_ptr<CatalogueRouter> router;
  KeyExchangePeer keys{service};
  SealedTransportPeer sealed{service, keys};
};

}  // namespace vorn::testing
