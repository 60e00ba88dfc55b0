#include "demo_content.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <memory>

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

DemoContent::DemoContent(FakeService& service, const QString& dataDir, const QString& catalogueFile,
                         int copies)
    : catalogue_(std::make_unique<ServiceCatalogue>(service.baseUrl())) {
  catalogue_->loadFile(catalogueFile.isEmpty() ? ServiceCatalogue::demoDataFile() : catalogueFile,
                       copies);
  router_ = std::make_unique<CatalogueRouter>(*catalogue_, service.settings());
  router_->installPlainRoutes(service);
  servePosters(service);
  serveMedia(service, dataDir);
  vorn::testing::live_streams::serveLiveStreams(service, catalogue_->clock(),
                                                catalogue_->content().liveClips(), dataDir);
}

DemoContent::~DemoContent() = default;

// Each image is drawn at its first request and kept.
void DemoContent::servePosters(FakeService& service) {
  const QMap<QString, PosterRenderer::Draw> drawings = PosterRenderer::drawings(*catalogue_);
  for (auto drawing = drawings.cbegin(); drawing != drawings.cend(); ++drawing) {
    auto drawn = std::make_shared<QByteArray>();
    service.setHandler("GET", QStringLiteral("/posters/%1.png").arg(drawing.key()),
                       [draw = drawing.value(), drawn](const RecordedRequest&) {
                         if (drawn->isEmpty()) *drawn = draw();
                         return FakeReply::text(*drawn, 200, "image/png")
                             .withHeader("Cache-Control", "public, max-age=86400");
                       });
  }
  std::printf("vorn-demo-service: %lld posters to draw when asked for\n",
              static_cast<long long>(drawings.size()));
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
