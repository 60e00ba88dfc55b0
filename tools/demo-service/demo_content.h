#pragma once

#include <QString>
#include <memory>

namespace vorn::testing {
class CatalogueRouter;
class FakeService;
class ServiceCatalogue;
}  // namespace vorn::testing

// The demo service's sample content on a listening fake service: the
// catalogue and its router with the plain routes, the posters drawn at start
// ("/posters/<name>.png") and the sample clips of the data folder
// ("/media/<name>.mp4", with byte ranges). `copies` above 1 grows the sample
// catalogue to a real service's scale (see catalogue_copies::multiply).
class DemoContent {
 public:
  // Throws std::runtime_error when the catalogue cannot be loaded.
  DemoContent(vorn::testing::FakeService& service, const QString& dataDir,
              const QString& catalogueFile = {}, int copies = 1);
  ~DemoContent();

  vorn::testing::ServiceCatalogue& catalogue() { return *catalogue_; }
  // Answers the sealed requests once their envelope is opened.
  vorn::testing::CatalogueRouter& router() { return *router_; }

 private:
  void servePosters(vorn::testing::FakeService& service);
  void serveMedia(vorn::testing::FakeService& service, const QString& dataDir);

  std::unique_ptr<vorn::testing::ServiceCatalogue> catalogue_;
  std::unique_ptr<vorn::testing::CatalogueRouter> router_;
};
