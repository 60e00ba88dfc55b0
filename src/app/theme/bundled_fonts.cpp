#include "app/theme/bundled_fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QPointer>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/async/fire_and_forget.h"
#include "platform/async/worker.h"
#include "platform/system/library_folder.h"

namespace vorn {

namespace {

Q_LOGGING_CATEGORY(lcBundledFonts, "vorn.fonts")

// A choice's files in data/fonts and the shipped families its name resolves
// to, in order: glyphs missing from the first come from the next.
struct ShippedFamilyFaces {
  DesktopFontFamily family;
  QStringList files;
  QStringList substitutes;
  std::optional<DesktopFontFamily> fallback;  // a choice whose name the theme adds as fallback
  // The style of the one weight shipped for every face of the choice; empty
  // when a heavier weight ships too.
  QString soleStyleName;
};

const QString kChineseSansFile = QStringLiteral("wqy-microhei.ttc");
const QString kChineseSansFamily = QStringLiteral("WenQuanYi Micro Hei");
const QString kRegularStyle = QStringLiteral("Regular");

const std::vector<ShippedFamilyFaces>& shippedFamilyFaces() {
  static const std::vector<ShippedFamilyFaces> faces = {
      {DesktopFontFamily::pingFang, {kChineseSansFile}, {kChineseSansFamily}, {}, kRegularStyle},
      // Chinese text comes from its fallback "PingFang", hence its file.
      {DesktopFontFamily::sfPro,
       {QStringLiteral("Inter-Regular.otf"), QStringLiteral("Inter-Medium.otf"),
        QStringLiteral("Inter-SemiBold.otf"), QStringLiteral("Inter-Bold.otf"), kChineseSansFile},
       {QStringLiteral("Inter")},
       DesktopFontFamily::pingFang,
       {}},
      {DesktopFontFamily::dongFang,
       {QStringLiteral("LXGWWenKai-Regular.ttf")},
       {QStringLiteral("LXGW WenKai")},
       {},
       kRegularStyle},
      // No open rounded face covers simplified Chinese: its Chinese is the sans.
      {DesktopFontFamily::fangYuan,
       {QStringLiteral("Quicksand-Regular.ttf"), QStringLiteral("Quicksand-Medium.ttf"),
        QStringLiteral("Quicksand-Bold.ttf"), kChineseSansFile},
       {QStringLiteral("Quicksand"), kChineseSansFamily},
       std::nullopt,
       {}},
  };
  return faces;
}

const ShippedFamilyFaces* shippedFacesOf(DesktopFontFamily family) {
  for (const ShippedFamilyFaces& faces : shippedFamilyFaces()) {
    if (faces.family == family) return &faces;
  }
  return nullptr;
}

const ShippedFamilyFaces* shippedFacesNamed(const QString& familyName) {
  for (const ShippedFamilyFaces& faces : shippedFamilyFaces()) {
    if (infoOf(faces.family).fontFamily == familyName) return &faces;
  }
  return nullptr;
}

// Worker: adds the files to the toolkit's font database (which guards itself
// with a lock), then lists its families so that the database is rebuilt here
// rather than by the next text the GUI thread lays out.
// Gives the files that could not be loaded.
QStringList addFontFiles(const QString& folder, const QStringList& files) {
  QStringList failed;
  for (const QString& file : files) {
    if (QFontDatabase::addApplicationFont(QDir(folder).filePath(file)) < 0) {
      qCWarning(lcBundledFonts) << "font file not loaded:" << QDir(folder).filePath(file);
      failed << file;
    }
  }
  QFontDatabase::families();
  return failed;
}

}  // namespace

BundledFonts::BundledFonts(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {}

BundledFonts& BundledFonts::instance() {
  static BundledFonts* fonts = new BundledFonts(defaultFolder());
  return *fonts;
}

QString BundledFonts::defaultFolder() {
  const QString libraryFolder =
      platform::libraryFolderOf(reinterpret_cast<const void*>(&BundledFonts::defaultFolder));
  return QDir(libraryFolder).filePath(QStringLiteral("fonts"));
}

bool BundledFonts::isReady(DesktopFontFamily family) const {
  const ShippedFamilyFaces* faces = shippedFacesOf(family);
  if (faces == nullptr) return true;
  return announced_.contains(family) &&
         std::none_of(faces->files.begin(), faces->files.end(),
                      [this](const QString& file) { return failedFiles_.contains(file); });
}

QString BundledFonts::soleStyleNameOf(const QString& familyName) {
  const ShippedFamilyFaces* faces = shippedFacesNamed(familyName);
  return faces == nullptr ? QString() : faces->soleStyleName;
}

bool BundledFonts::isReadyName(const QString& familyName) const {
  const ShippedFamilyFaces* faces = shippedFacesNamed(familyName);
  return faces == nullptr || isReady(faces->family);
}

void BundledFonts::request(DesktopFontFamily family) {
  const ShippedFamilyFaces* faces = shippedFacesOf(family);
  if (faces == nullptr || !requested_.insert(family).second) return;
  if (faces->fallback) request(*faces->fallback);
  for (const QString& file : faces->files) {
    if (!askedFiles_.contains(file)) queuedFiles_.insert(file);
    askedFiles_.insert(file);
  }
  if (registering_) return;
  if (queuedFiles_.isEmpty()) {
    announceReadyFamilies();
  } else { platform::fireAndForget(registerQueued(), QStringLiteral("bundled fonts"));
  }
}

// One batch at a time; what is asked for meanwhile forms the next batch.
QCoro::Task<void> BundledFonts::registerQueued() {
  registering_ = true;
  const QStringList files = queuedFiles_.values();
  queuedFiles_.clear();
  QPointer<BundledFonts> alive(this);
  auto addFiles = [folder = folder_, files] { return addFontFiles(folder, files); };
  const QStringList failed = co_await platform::runOnWorker(std::move(addFiles));
  if (!alive) co_return;
  for (const QString& file : files) doneFiles_.insert(file);
  for (const QString& file : failed) failedFiles_.insert(file);
  registering_ = false;
  announceReadyFamilies();
  if (!queuedFiles_.isEmpty() && !registering_) {
    platform::fireAndForget(registerQueued(), QStringLiteral("bundled fonts"));
  }
}

void BundledFonts::announceReadyFamilies() {
  std::vector<DesktopFontFamily> ready;
  for (const DesktopFontFamily family : requested_) {
    const ShippedFamilyFaces& faces = *shippedFacesOf(family);
    if (announced_.contains(family)) continue;
    if (!std::all_of(faces.files.begin(), faces.files.end(),
                     [this](const QString& file) { return doneFiles_.contains(file); })) {
      continue;
    }
    // Substitutions are read unlocked by the toolkit: insert them here, on
    // the GUI thread, before any text names the family.
    QFont::insertSubstitutions(*infoOf(family).fontFamily, faces.substitutes);
    announced_.insert(family);
    ready.push_back(family);
  }
  for (const DesktopFontFamily family : ready) emit familyReady(family);
}

}  // namespace vorn
