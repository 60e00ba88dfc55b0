#include "demo_content.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/live_streams.h"
#include "support/catalogue/media_file_reply.h"
#include "support/catalogue/poster_renderer.h"
#include "support/catalogue/service_catalogue.h"
#include "support/fake_service.h"

using vorn::testing::CatalogueRouter;
using vorn::testing::FakeReply;
using vorn::testing::FakeService;
using vorn::testing::PosterRenderer;
using vorn::testing::RecordedRequest;
using vorn::testing::ServiceCatalogue;

DemoContent::DemoContent(FakeService& service, const QString& dataDir, const QString& catalogueFile)
    : catalogue_(std::make_unique<ServiceCatalogue>(service.baseUrl())) {
  catalogue_->loadFile(catalogueFile.isEmpty() ? ServiceCatalogue::demoDataFile() : catalogueFile);
  router_ = std::make_unique<CatalogueRouter>(*catalogue_, service.settings());
  router_->installPlainRoutes(service);
  servePosters(service);
  serveMedia(service, dataDir);
  vorn::testing::live_streams::serveLiveStreams(service, catalogue_->clock(),
                                                catalogue_->content().liveClips(), dataDir);
}

DemoContent::~DemoContent() = default;

void DemoContent::servePosters(FakeService& service) {
  const QMap<QString, QByteArray> images = PosterRenderer::renderAll(*catalogue_);
  for (auto image = images.cbegin(); image != images.cend(); ++image) {
    const FakeReply reply = FakeReply::text(image.value(), 200, "image/png")
                                .withHeader("Cache-Control", "public, max-age=86400");
    service.setReply("GET", QStringLiteral("/posters/%1.png").arg(image.key()), reply);
  }
  std::printf("vorn-demo-service: %lld posters drawn\n", static_cast<long long>(images.size()));
}

void DemoContent::serveMedia(FakeService& service, const QString& dataDir) {
  int missing = 0;
  for (const QString& clip : catalogue_->content().clips()) {
    const QString path = QDir(dataDir).filePath(clip + QStringLiteral(".mp4"));
    if (!QFileInfo::exists(path)) ++missing;
    service.setHandler(
        "GET", QStringLiteral("/media/%1.mp4").arg(clip),
        [path](const RecordedRequest& request) { return mediaFileReply(request, path); });
  }
  if (missing > 0) {
    std::fprintf(stderr,
                 "vorn-demo-service: %d sample clips missing in %s; make them with "
                 "tools/demo-service/make-sample-media.sh --data-dir %s\n",
                 missing, qPrintable(dataDir), qPrintable(dataDir));
  }
}
