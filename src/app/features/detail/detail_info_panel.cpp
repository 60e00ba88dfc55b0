// The video panel: the information block with its meta chips, resume pill
// and action buttons, the full introduction, the favourite action and the
// page's back action.
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/features/detail/detail_layout.h"
#include "app/features/detail/detail_rules.h"
#include "app/features/detail/detail_screen.h"
#include "app/features/detail/detail_title_line.h"
#include "app/services/api/api_service.h"
#include "app/services/cache/network_image_cache.h"
#include "app/services/session/auth_service.h"
#include "app/services/sync/cloud_sync_service.h"
#include "app/theme/app_icons.h"
#include "app/theme/app_theme.h"
#include "app/theme/detail_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/utils/image_url.h"
#include "app/utils/json_text.h"
#include "app/ui/browse_glyphs.h"
#include "app/ui/clamped_label.h"
#include "app/ui/flow_layout.h"
#include "app/ui/network_image_loader.h"
#include "app/ui/cover_pixmap.h"
#include "app/ui/plain_text_label.h"

namespace vorn {

using platform::AliveToken;
using namespace detail_rules;

namespace {

enum class DetailGlyph { heartFilled, heartOutline, share, download, history, flame, chevron };

QPainterPath detailHeartPath(const QRectF& box) {
  const double s = box.width() / 24.0;
  const auto at = [&](double x, double y) { return QPointF(box.left() + x * s, box.top() + y * s); };
  QPainterPath path;
  path.moveTo(at(12, 20));
  path.cubicTo(at(4, 14.5), at(2.5, 10), at(4.5, 7));
  path.cubicTo(at(6.5, 4), at(10.5, 4.5), at(12, 7.5));
  path.cubicTo(at(13.5, 4.5), at(17.5, 4), at(19.5, 7));
  path.cubicTo(at(21.5, 10), at(20, 14.5), at(12, 20));
  return path;
}

QPixmap detailGlyph(DetailGlyph glyph, const QColor& color, int size) {
  QPixmap pixmap(size * 2, size * 2);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(0, 0, size, size);
  const double s = size / 24.0;
  const auto at = [&](double x, double y) { return QPointF(x * s, y * s); };
  QPen pen(color, 1.8 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  switch (glyph) {
    case DetailGlyph::heartFilled:
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawPath(detailHeartPath(box));
      break;
    case DetailGlyph::heartOutline:
      painter.setPen(pen);
      painter.drawPath(detailHeartPath(box));
      break;
    case DetailGlyph::share:
      painter.setPen(pen);
      painter.drawLine(at(7, 12), at(17, 6));
      painter.drawLine(at(7, 12), at(17, 18));
      painter.setBrush(color);
      for (const QPointF& centre : {at(6, 12), at(18, 5.5), at(18, 18.5)}) {
        painter.drawEllipse(centre, 2.6 * s, 2.6 * s);
      }
      break;
    case DetailGlyph::download:
      painter.setPen(pen);
      painter.drawLine(at(12, 4), at(12, 15));
      painter.drawPolyline(QPolygonF({at(7, 10.5), at(12, 15.5), at(17, 10.5)}));
      painter.drawPolyline(QPolygonF({at(5, 16), at(5, 20), at(19, 20), at(19, 16)}));
      break;
    case DetailGlyph::history:
      AppIcons::paint(painter, AppIcon::history, box, color);
      break;
    case DetailGlyph::flame:
      paintBrowseGlyph(painter, BrowseGlyph::flame, box, color);
      break;
    case DetailGlyph::chevron:
      paintBrowseGlyph(painter, BrowseGlyph::chevronRight, box, color);
      break;
  }
  return pixmap;
}

QString detailRgbaText(const QColor& color) { return color.name(QColor::HexArgb); }

// A text colour of the theme as a label's style sheet.
std::function<QString(const AppThemeData&)> detailTextSheet(QColor DesktopThemeColors::*role) {
  return [role](const AppThemeData& theme) {
    return QStringLiteral("color: %1;").arg(detailRgbaText(theme.colors.*role));
  };
}

QLabel* detailLabel(const QString& text, const char* name, QWidget* parent) {
  auto* label = plainTextLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  return label;
}

// A label of at most `lines` lines, cut with an ellipsis, with the whole text
// in its tool tip.
ClampedLabel* detailClampedLabel(const QString& text, int lines, QWidget* parent) {
  auto* label = new ClampedLabel(text, lines, parent);
  label->setToolTip(plainToolTip(text));
  return label;
}

}  // namespace

std::optional<QString> DetailScreen::detailValue(std::initializer_list<const char*> detailKeys,
                                                std::initializer_list<const char*> videoKeys) const {
  const auto lookUp = [](const Json& map, std::initializer_list<const char*> keys) -> std::optional<QString> {
    if (const Json* value = jsonFirstPresent(map, keys)) return textOf(*value);
    return std::nullopt;
  };
  if (state_.detail) {
    if (auto value = lookUp(*state_.detail, detailKeys)) return *value;
  }
  return lookUp(video_, videoKeys);
}

void DetailScreen::showIntroductionPanel(bool shown) {
  if (shown) state_.showAllEpisodesPanel = false;
  state_.showIntroductionPanel = shown;
  rebuild();
}

void DetailScreen::showAllEpisodesPanel(bool shown) {
  state_.showAllEpisodesPanel = shown;
  rebuild();
}

void DetailScreen::rebuildVideoPanel() {
  if (state_.showAllEpisodesPanel) {
    videoPanel_->setCurrentIndex(2);
  } else if (state_.showIntroductionPanel) {
    rebuildIntroductionPanel();
    videoPanel_->setCurrentIndex(1);
  } else {
    videoPanel_->setCurrentIndex(0);
  }
  if (places_.sourceSelector) places_.sourceSelector->setVisible(!state_.playSources.empty());
  if (places_.episodePreview) places_.episodePreview->setVisible(!state_.episodes.empty());

  // The information block is made again only when what it shows changed.
  const Json detail = state_.detail.value_or(Json::object());
  QStringList parts;
  for (const char* key : {"vod_name", "title", "heat_month", "vod_year", "year", "vod_area",
                          "region", "type_name", "type", "vod_remarks", "remarks",
                          "vod_play_count", "vod_content", "vod_blurb"}) {
    parts.append(detail.is_object() && detail.contains(key) ? QString::fromStdString(detail[key].dump())
                                                            : QStringLiteral("-"));
  }
  parts.append(QString::number(state_.isFavorite));
  parts.append(QString::number(state_.currentEpisodeIndex));
  parts.append(episodeLabel());
  parts.append(QString::number(state_.currentPositionMs > 0));
  const QString signature = parts.join(QChar(0x1F));
  if (infoBlock_ && signature == infoSignature_) {
    if (resumePillText_) {
      resumePillText_->setText(detail_layout::resumePillText(
          state_.currentPositionMs, episodeLabel(), state_.currentEpisodeIndex));
    }
    return;
  }
  infoSignature_ = signature;
  resumePillText_ = nullptr;
  retirePart(infoBlock_);
  infoBlock_ = buildCompactVideoInfo(videoPanelList_);
  static_cast<QVBoxLayout*>(videoPanelList_->layout())->insertWidget(0, infoBlock_);
}

QWidget* DetailScreen::buildCompactVideoInfo(QWidget* parent) {
  auto* block = new QWidget(parent);
  block->setObjectName(QStringLiteral("detailInfoBlock"));
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(detail_metrics::kBlockSpacing);

  // Title row.
  const QString title = detailValue({"vod_name", "title"}, {"vod_name", "title"})
                            .value_or(QStringLiteral("未知影片"));
  auto* titleRow = new QHBoxLayout;
  auto* titleLabel = detailClampedLabel(title, 2, block);
  titleLabel->setObjectName(QStringLiteral("detailTitle"));
  themedFont(titleLabel, detail_metrics::kTitleSize, 700);
  themedStyleSheet(titleLabel, detailTextSheet(&DesktopThemeColors::textPrimary));
  auto* intro = new QPushButton(QStringLiteral("简介"), block);
  intro->setObjectName(QStringLiteral("detailIntroLink"));
  intro->setFlat(true);
  intro->setCursor(Qt::PointingHandCursor);
  intro->setLayoutDirection(Qt::RightToLeft);
  themedFont(intro, detail_metrics::kLinkSize);
  followTheme(intro, QStringLiteral("icon"), [intro](const AppThemeData& now) {
    intro->setIcon(QIcon(detailGlyph(DetailGlyph::chevron, now.colors.textSecondary, 12)));
  });
  themedStyleSheet(intro, [](const AppThemeData& now) {
    // No padding: the window's button padding would hold the link off the title.
    return QStringLiteral("QPushButton { border: none; background: transparent; padding: 0px; color: %1; }")
        .arg(detailRgbaText(now.colors.textSecondary));
  });
  connect(intro, &QPushButton::clicked, this, [this] { showIntroductionPanel(true); });
  titleRow->addWidget(new DetailTitleLine(titleLabel, intro, block), 1);
  std::optional<Json> heatSource;
  if (state_.detail && state_.detail->is_object() && state_.detail->contains("heat_month") &&
      !(*state_.detail)["heat_month"].is_null()) {
    heatSource = (*state_.detail)["heat_month"];
  } else if (video_.is_object()) {
    for (const char* key : {"vod_hits_month", "hits_month"}) {
      if (video_.contains(key) && !video_[key].is_null()) {
        heatSource = video_[key];
        break;
      }
    }
  }
  const std::int64_t heat = heatSource ? detail_layout::heatValue(*heatSource) : 0;
  if (heat > 0) {
    auto* heatBox = new QWidget(block);
    heatBox->setObjectName(QStringLiteral("detailHeat"));
    auto* heatColumn = new QVBoxLayout(heatBox);
    heatColumn->setContentsMargins(0, 0, 0, 0);
    heatColumn->setSpacing(0);
    auto* value = detailLabel(QString::number(heat), "detailHeatValue", heatBox);
    themedFont(value, detail_metrics::kHeatSize, 700);
    value->setStyleSheet(QStringLiteral("color: %1;").arg(detailRgbaText(detail_metrics::detailColor(detail_metrics::kHeatGreen))));
    value->setAlignment(Qt::AlignRight);
    auto* caption = detailLabel(QStringLiteral("近30天热度"), "detailHeatCaption", heatBox);
    themedFont(caption, detail_metrics::kCaptionSize);
    themedStyleSheet(caption, detailTextSheet(&DesktopThemeColors::textSecondary));
    caption->setAlignment(Qt::AlignRight);
    heatColumn->addWidget(value);
    heatColumn->addWidget(caption);
    titleRow->addWidget(heatBox, 0, Qt::AlignTop);
  }
  column->addLayout(titleRow);

  // Meta chips.
  const QString playCount = detailText({"vod_play_count"}, {"vod_play_count"});
  const QString year = detailText({"vod_year", "year"}, {});
  const QString area = detailText({"vod_area", "region"}, {});
  const QString type = detailText({"type_name", "type"}, {});
  const QString remarks = detailText({"vod_remarks", "remarks"}, {"remarks"});
  auto* chips = new QWidget(block);
  chips->setObjectName(QStringLiteral("detailMetaChips"));
  auto* flow = new FlowLayout(chips, detail_metrics::kChipPaddingX);
  flow->setContentsMargins(0, 0, 0, 0);
  const auto chipStyle = [](const AppThemeData& now) {
    return QStringLiteral("background: %1; color: %2; border-radius: %3px;")
        .arg(detailRgbaText(now.colors.surfaceVariant), detailRgbaText(now.colors.textSecondary))
        .arg(detail_metrics::kChipRadius);
  };
  const auto addChip = [&](const QString& text, const char* name, bool withFlame) {
    auto* chip = new ClampedLabel(text, 1, chips);
    chip->setObjectName(QString::fromLatin1(name));
    themedFont(chip, detail_metrics::kChipTextSize);
    if (!withFlame) {
      themedStyleSheet(chip, [chipStyle](const AppThemeData& now) {
        return QStringLiteral("QLabel { %1 padding: %2px %3px; }")
            .arg(chipStyle(now))
            .arg(detail_metrics::kChipPaddingY)
            .arg(detail_metrics::kChipPaddingX);
      });
      flow->addWidget(chip);
      return;
    }
    // The pill holds the flame and the text.
    auto* pill = new QFrame(chips);
    pill->setObjectName(QString::fromLatin1(name));
    chip->setObjectName(QString::fromLatin1(name) + QStringLiteral("Text"));
    themedStyleSheet(pill, [chipStyle, pillName = pill->objectName()](const AppThemeData& now) {
      return QStringLiteral("#%1 { %2 } QLabel { color: %3; background: transparent; }")
          .arg(pillName, chipStyle(now), detailRgbaText(now.colors.textSecondary));
    });
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(detail_metrics::kChipPaddingX, detail_metrics::kChipPaddingY, detail_metrics::kChipPaddingX, detail_metrics::kChipPaddingY);
    row->setSpacing(detail_metrics::kChipPaddingY);
    auto* icon = new QLabel(pill);
    icon->setPixmap(detailGlyph(DetailGlyph::flame, detail_metrics::detailColor(detail_metrics::kHeatGreen), detail_metrics::kChipIconSize));
    chip->setParent(pill);
    row->addWidget(icon);
    row->addWidget(chip);
    flow->addWidget(pill);
  };
  if (!playCount.isEmpty() && playCount != QStringLiteral("0")) {
    addChip(playCount + QStringLiteral("次播放"), "detailChipPlayCount", true);
  }
  if (!year.isEmpty()) addChip(year, "detailChipYear", false);
  if (!area.isEmpty()) addChip(area, "detailChipArea", false);
  if (!type.isEmpty()) addChip(type, "detailChipType", false);
  if (!remarks.isEmpty()) addChip(remarks, "detailChipRemarks", false);
  column->addWidget(chips);

  const QString synopsis = detailText({"vod_content", "vod_blurb"}, {"vod_content"});
  if (!synopsis.isEmpty()) {
    auto* text = detailClampedLabel(synopsis, 2, block);
    text->setObjectName(QStringLiteral("detailSynopsis"));
    themedFont(text, detail_metrics::kBodySize);
    themedStyleSheet(text, detailTextSheet(&DesktopThemeColors::textSecondary));
    column->addWidget(text);
  }

  if (state_.currentPositionMs > 0 || !episodeLabel().isEmpty()) {
    column->addWidget(buildResumePill(block), 0, Qt::AlignLeft);
  }
  column->addWidget(buildPrimaryActions(block));
  return block;
}

QWidget* DetailScreen::buildResumePill(QWidget* parent) {
  auto* pill = new QFrame(parent);
  pill->setObjectName(QStringLiteral("detailResumePill"));
  themedStyleSheet(pill, [](const AppThemeData& now) {
    return QStringLiteral("#detailResumePill { background: %1; border-radius: %2px; }")
        .arg(detailRgbaText(now.colors.surfaceVariant))
        .arg(detail_metrics::kPillRadius);
  });
  auto* row = new QHBoxLayout(pill);
  row->setContentsMargins(detail_metrics::kActionPaddingX, detail_metrics::kActionPaddingY, detail_metrics::kActionPaddingX, detail_metrics::kActionPaddingY);
  auto* icon = new QLabel(pill);
  followTheme(icon, QStringLiteral("icon"), [icon](const AppThemeData& now) {
    icon->setPixmap(
        detailGlyph(DetailGlyph::history, now.colors.textSecondary, detail_metrics::kPillIconSize));
  });
  row->addWidget(icon);
  resumePillText_ = detailLabel(detail_layout::resumePillText(state_.currentPositionMs,
                                                              episodeLabel(),
                                                              state_.currentEpisodeIndex),
                                "detailResumePillText", pill);
  themedStyleSheet(resumePillText_, detailTextSheet(&DesktopThemeColors::textSecondary));
  themedFont(resumePillText_, detail_metrics::kBodySize);
  row->addWidget(resumePillText_);
  return pill;
}

QWidget* DetailScreen::buildPrimaryActions(QWidget* parent) {
  auto* actions = new QWidget(parent);
  actions->setObjectName(QStringLiteral("detailActions"));
  auto* flow = new FlowLayout(actions, detail_metrics::kBlockSpacing);
  flow->setContentsMargins(0, 0, 0, 0);
  const auto button = [&](DetailGlyph glyph, const QString& label, const char* name, bool active,
                          std::function<void()> action) {
    auto* b = new QPushButton(label, actions);
    b->setObjectName(QString::fromLatin1(name));
    b->setCursor(Qt::PointingHandCursor);
    b->setProperty("active", active);
    followTheme(b, QStringLiteral("look"), [b, glyph, active](const AppThemeData& now) {
      const QColor purple = detail_metrics::detailColor(detail_metrics::kFavoritePurple);
      const QColor ink = active ? purple : now.colors.textSecondary;
      b->setIcon(QIcon(detailGlyph(glyph, ink, detail_metrics::kActionIconSize)));
      b->setStyleSheet(
          QStringLiteral("QPushButton { color: %1; border: 1px solid %2; background: %3;"
                         " border-radius: %4px; padding: %5px %6px; }")
              .arg(detailRgbaText(ink), detailRgbaText(active ? purple : now.colors.borderColor),
                   active ? detailRgbaText(detail_metrics::detailColor(
                                detail_metrics::kFavoritePurple, detail_metrics::kActionActiveBackground))
                          : QStringLiteral("transparent"))
              .arg(detail_metrics::kActionRadius)
              .arg(detail_metrics::kActionPaddingY)
              .arg(detail_metrics::kActionPaddingX));
    });
    themedFont(b, detail_metrics::kBodySize, 500);
    connect(b, &QPushButton::clicked, this, std::move(action));
    flow->addWidget(b);
  };
  const bool favorite = state_.isFavorite;
  button(favorite ? DetailGlyph::heartFilled : DetailGlyph::heartOutline,
         favorite ? QStringLiteral("已收藏") : QStringLiteral("收藏"), "detailFavoriteButton",
         favorite, [this] { forget(toggleFavorite(), "favourite"); });
  button(DetailGlyph::share, QStringLiteral("分享"), "detailShareButton", false,
         [this] { forget(showPlaybackFeedback(QStringLiteral("分享功能开发中")), "share"); });
  button(DetailGlyph::download, QStringLiteral("下载"), "detailDownloadButton", false,
         [this] { forget(showPlaybackFeedback(QStringLiteral("下载功能开发中")), "download"); });
  return actions;
}

void DetailScreen::rebuildIntroductionPanel() {
  auto* layout = static_cast<QVBoxLayout*>(introductionPanel_->layout());
  while (QLayoutItem* item = layout->takeAt(0)) {
    QWidget* part = item->widget();
    retirePart(part);
    delete item;
  }
  const auto colored = [this](QLabel* label, QColor DesktopThemeColors::*role) {
    themedStyleSheet(label, detailTextSheet(role));
    return label;
  };
  constexpr auto primary = &DesktopThemeColors::textPrimary;
  constexpr auto secondary = &DesktopThemeColors::textSecondary;

  auto* header = new QWidget(introductionPanel_);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  auto* heading = colored(detailLabel(QStringLiteral("简介"), "detailIntroHeading", header), primary);
  themedFont(heading, detail_metrics::kTabTextSize, 700);
  headerRow->addWidget(heading);
  headerRow->addStretch(1);
  auto* close = new QPushButton(header);
  close->setObjectName(QStringLiteral("detailIntroCloseButton"));
  close->setToolTip(QStringLiteral("关闭简介"));
  close->setFlat(true);
  // Drawn over the raised button's accent fill in either theme, as the button's text would be.
  close->setIcon(AppIcons::icon(AppIcon::close, QColor::fromRgba(AppTheme::kOnAccent),
                                detail_metrics::kActionIconSize));
  connect(close, &QPushButton::clicked, this, [this] { showIntroductionPanel(false); });
  headerRow->addWidget(close);
  layout->addWidget(header);
  auto* divider = new QFrame(introductionPanel_);
  divider->setFrameShape(QFrame::HLine);
  layout->addWidget(divider);

  auto* scroll = new QScrollArea(introductionPanel_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* column = new QVBoxLayout(body);
  column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  column->setSpacing(detail_metrics::kBlockSpacing);

  const QString poster = detailText({"vod_pic", "poster"}, {"vod_pic", "poster"});
  if (!poster.isEmpty()) {
    auto* image = new QLabel(body);
    image->setObjectName(QStringLiteral("detailIntroPoster"));
    image->setFixedSize(detail_metrics::kIntroPosterWidth, detail_metrics::kIntroPosterHeight);
    image->setAlignment(Qt::AlignCenter);
    themedStyleSheet(image, [](const AppThemeData& now) {
      return QStringLiteral("background: %1; border-radius: %2px;")
          .arg(detailRgbaText(now.colors.surfaceVariant))
          .arg(detail_metrics::kIntroPosterRadius);
    });
    // The empty poster's film until the picture came (which then stays).
    followTheme(image, QStringLiteral("icon"), [image](const AppThemeData& now) {
      if (image->property("posterLoaded").toBool()) return;
      image->setPixmap(AppIcons::icon(AppIcon::film, now.colors.textHint, detail_metrics::kPosterFilmIcon)
                           .pixmap(detail_metrics::kPosterFilmIcon));
    });
    if (services_.images) {
      QPointer<QLabel> target(image);
      const QSize box(detail_metrics::kIntroPosterWidth, detail_metrics::kIntroPosterHeight);
      loadNetworkImage(*services_.images, normalizeImageUrl(poster), imagePixelsFor(*image, box),
                       lifetime_.token(),
                       [target](QImage loaded) {
                         if (!target) return;
                         QPixmap pixmap(QSize(detail_metrics::kIntroPosterWidth, detail_metrics::kIntroPosterHeight) * 2);
                         pixmap.setDevicePixelRatio(2);
                         pixmap.fill(Qt::transparent);
                         QPainter painter(&pixmap);
                         painter.setRenderHint(QPainter::Antialiasing);
                         QPainterPath clip;
                         const QRectF box(0, 0, detail_metrics::kIntroPosterWidth, detail_metrics::kIntroPosterHeight);
                         clip.addRoundedRect(box, detail_metrics::kIntroPosterRadius, detail_metrics::kIntroPosterRadius);
                         painter.setClipPath(clip);
                         CoverPixmap cover;
                         paintCoverImage(painter, cover, loaded, box);
                         painter.end();
                         target->setProperty("posterLoaded", true);
                         target->setPixmap(pixmap);
                       });
    }
    column->addWidget(image, 0, Qt::AlignHCenter);
  }
  const QString titleText = detailValue({"vod_name", "title"}, {"vod_name", "title"})
                                .value_or(QStringLiteral("未知影片"));
  auto* title = colored(detailLabel(titleText, "detailIntroTitle", body),
                        primary);
  themedFont(title, detail_metrics::kIntroTitleSize, 700);
  title->setWordWrap(true);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  QStringList meta;
  for (const QString& value : {detailText({"vod_area", "region"}, {}),
                               detailText({"vod_year", "year"}, {}),
                               detailText({"type_name", "type"}, {})}) {
    if (!value.isEmpty()) meta.append(value);
  }
  if (!meta.isEmpty()) {
    auto* line = colored(detailLabel(meta.join(QStringLiteral(" · ")), "detailIntroMeta", body),
                         secondary);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
  }
  const QString synopsis = detailText({"vod_content", "vod_blurb"}, {"vod_content"});
  if (!synopsis.isEmpty()) {
    auto* text = colored(detailLabel(synopsis, "detailIntroSynopsis", body), secondary);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft);
    column->addWidget(text);
  }
  const QString director = detailText({"vod_director", "director"}, {});
  const QString actors = detailText({"vod_actor", "actors"}, {});
  if (!director.isEmpty() || !actors.isEmpty()) {
    auto* crew = colored(detailLabel(QStringLiteral("演职员"), "detailIntroCrewHeading", body), primary);
    themedFont(crew, detail_metrics::kTabTextSize, 600);
    column->addWidget(crew, 0, Qt::AlignLeft);
    if (!director.isEmpty()) {
      auto* line = colored(detailLabel(QStringLiteral("导演：") + director, "detailIntroDirector", body),
                           secondary);
      line->setWordWrap(true);
      column->addWidget(line);
    }
    if (!actors.isEmpty()) {
      auto* line = colored(detailLabel(QStringLiteral("演员：") +
                                           detail_layout::actorNames(actors).join(QStringLiteral("、")),
                                       "detailIntroActors", body),
                           secondary);
      line->setWordWrap(true);
      column->addWidget(line);
    }
  }
  scroll->setWidget(body);
  layout->addWidget(scroll, 1);
}

// ---- favourite and back ----

QCoro::Task<void> DetailScreen::toggleFavorite() {
  const AliveToken alive = lifetime_.token();
  const QString id = getVideoId();
  if (id.isEmpty()) co_return;
  if (!services_.auth->isLoggedIn()) {
    auto show = showPlaybackFeedback(QStringLiteral("请先登录后再使用收藏功能"));
    co_await std::move(show);
    co_return;
  }
  CloudSyncService* cloud = services_.cloudSync;
  if (state_.isFavorite) {
    auto remove = cloud->removeFavorite(id);
    const bool removed = co_await std::move(remove);
    if (!alive) co_return;
    if (removed) {
      state_.isFavorite = false;
      rebuild();
    }
    auto show = showPlaybackFeedback(removed ? QStringLiteral("已取消收藏")
                                             : QStringLiteral("取消收藏失败，请稍后重试"));
    co_await std::move(show);
    co_return;
  }
  const QString title = detailText({"vod_name", "title"}, {"vod_name", "title"});
  const QString cover = detailText({"vod_pic", "poster"}, {"vod_pic", "poster"});
  const QString typeName = detailText({"type_name", "type"}, {"type"});
  auto add = cloud->addFavorite(id, title, cover, typeName);
  const bool added = co_await std::move(add);
  if (!alive) co_return;
  if (added) {
    state_.isFavorite = true;
    rebuild();
  }
  auto show = showPlaybackFeedback(added ? QStringLiteral("已添加收藏")
                                         : QStringLiteral("收藏失败，请稍后重试"));
  co_await std::move(show);
}

QCoro::Task<void> DetailScreen::checkFavorite() {
  const AliveToken alive = lifetime_.token();
  const AuthSession asked = currentSession();
  Json favorites;
  try {
    auto fetch = services_.api->fetchFavorites();
    favorites = co_await std::move(fetch);
  } catch (...) {
    co_return;  // the button keeps what it shows
  }
  // The list of a session that has gone says nothing about the one that followed.
  if (!alive || !(currentSession() == asked)) co_return;
  const QString id = getVideoId();
  if (id.isEmpty() || !favorites.is_array()) co_return;
  bool found = false;
  for (const Json& entry : favorites) {
    if (!entry.is_object()) continue;
    const auto value = firstPresent(entry, {"id"});
    const auto fallback = firstPresent(entry, {"vod_id"});
    const QString entryId = value && !value->is_null()       ? textOf(*value)
                            : fallback && !fallback->is_null() ? textOf(*fallback)
                                                               : QString();
    if (entryId == id) {
      found = true;
      break;
    }
  }
  state_.isFavorite = found;
  rebuild();
}

// The favourite belongs to the account: once no one is signed in (a sign-out,
// or a 401 that cleared the session) the page no longer shows it as one.
void DetailScreen::dropFavoriteWhenSignedOut() {
  if (hasAccessToken() || !state_.isFavorite) return;
  state_.isFavorite = false;
  rebuild();
}

QCoro::Task<void> DetailScreen::handleBack() {
  if (state_.isLeaving) co_return;
  state_.isLeaving = true;
  const AliveToken alive = lifetime_.token();
  auto save = saveCurrentPlaybackState();
  co_await std::move(save);
  if (!alive) co_return;
  if (onBack_) onBack_();
}

void DetailScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Back) {
    forget(handleBack(), "back");
    return;
  }
  QWidget::keyPressEvent(event);
}

void DetailScreen::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::BackButton) {
    forget(handleBack(), "back");
    return;
  }
  QWidget::mousePressEvent(event);
}

}  // namespace vorn
