#pragma once

#include <QByteArray>
#include <QMap>
#include <QSize>
#include <QString>
#include <functional>

namespace vorn::testing {

class ServiceCatalogue;

// Draws the sample images of the catalogue as PNG: posters and banners (a
// gradient with the title), avatars and channel logos. Needs a
// QGuiApplication for its fonts.
class PosterRenderer {
 public:
  static constexpr QSize kPosterSize{300, 420};
  static constexpr QSize kBannerSize{1280, 540};
  static constexpr int kAvatarSize = 256;
  static constexpr int kAvatarCount = 8;

  static QByteArray poster(const QString& title, const QString& subtitle, quint32 seed,
                           QSize size = kPosterSize);
  static QByteArray avatar(int index);
  static QByteArray channelLogo(const QString& name, quint32 seed);

  // Every image the catalogue's addresses name, by the name in
  // "/posters/<name>.png": the video ids, "banner-<id>", "avatar-<n>" and
  // "channel-<id>".
  static QMap<QString, QByteArray> renderAll(ServiceCatalogue& catalogue);
  // The same images, each drawn only when asked for: a catalogue of
  // thousands of videos is served without drawing them all at start.
  using Draw = std::function<QByteArray()>;
  static QMap<QString, Draw> drawings(ServiceCatalogue& catalogue);
};

}  // namespace vorn::testing
