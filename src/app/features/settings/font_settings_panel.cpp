#include "app/features/settings/font_settings_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <cmath>

#include "app/theme/app_icons.h"
#include "app/theme/app_theme.h"
#include "app/theme/bundled_fonts.h"
#include "app/theme/profile_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/ui/clamped_label.h"
#include "app/ui/elided_label.h"
#include "app/ui/responsive_grid.h"

namespace vorn {

namespace pm = metrics::profile;

namespace {

QColor mixFontOptionColours(const QColor& from, const QColor& to, double t) {
  const auto channel = [t](float a, float b) { return a + (b - a) * static_cast<float>(t); };
  return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                          channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

QString fontPercentText(const DesktopFontScaleInfo& size) {
  return QString::number(std::lround(size.factor * 100)) + QLatin1Char('%');
}

// A font of the window's family at an exact weight (not shifted by the
// window's weight setting), at the window's text scale.
QFont fontAtExactWeight(const AppThemeData& theme, double size, int weight) {
  QFont font = theme.font(size, 400);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

QLabel* fontPanelLabel(const QString& text, const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  // Through the label's own style sheet: the window's may replace a palette.
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                           .arg(colour.name(QColor::HexArgb)));
  return label;
}

// The rounded box the preview lines stand in.
class FontPreviewBox : public QWidget {
 public:
  FontPreviewBox(const ThemeController& theme, QWidget* parent) : QWidget(parent), theme_(theme) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.colors.borderColor, pm::kFontOptionBorder));
    painter.setBrush(theme.colors.surfaceVariant);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pm::kFontPreviewRadius,
                            pm::kFontPreviewRadius);
  }

 private:
  const ThemeController& theme_;
};

}  // namespace

// ---- FontOptionCard ----

FontOptionCard::FontOptionCard(const ThemeController& theme, Content content, int height,
                               QWidget* parent)
    : QAbstractButton(parent),
      theme_(theme),
      content_(std::move(content)),
      height_(height),
      animation_(new QVariantAnimation(this)) {
  setCursor(Qt::PointingHandCursor);
  // A family option is as high as its label's lines at its width.
  QSizePolicy policy(QSizePolicy::Expanding,
                     hasHeightForWidth() ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  policy.setHeightForWidth(hasHeightForWidth());
  setSizePolicy(policy);
  setText(content_.label);
  animation_->setDuration(pm::kFontOptionAnimationMs);
  animation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    progress_ = value.toDouble();
    update();
  });
}

void FontOptionCard::setSampleFont(const QFont& font) {
  content_.sampleFont = font;
  updateGeometry();
  update();
}

void FontOptionCard::setSelected(bool selected, bool animated) {
  if (selected == selected_ && animation_->state() == QAbstractAnimation::Stopped &&
      progress_ == (selected ? 1.0 : 0.0)) {
    return;
  }
  selected_ = selected;
  animation_->stop();
  const double target = selected ? 1.0 : 0.0;
  if (!animated) {
    progress_ = target;
    update();
    return;
  }
  animation_->setStartValue(progress_);
  animation_->setEndValue(target);
  animation_->start();
}

QSize FontOptionCard::sizeHint() const {
  const int least = minimumSizeHint().width();
  return {least, hasHeightForWidth() ? heightForWidth(std::max(least, width())) : height_};
}

QSize FontOptionCard::minimumSizeHint() const { return {2 * pm::kFontOptionPadding, height_}; }

double FontOptionCard::sampleWidth() const {
  return QFontMetricsF(content_.sampleFont).horizontalAdvance(content_.sample);
}

QStringList FontOptionCard::labelLinesFor(int width) const {
  const double checkSpace = content_.checkMark ? pm::kFontCheckSize + pm::kFontSampleGap : 0;
  const double labelWidth = width - 2 * pm::kFontOptionPadding - sampleWidth() -
                            pm::kFontSampleGap - checkSpace;
  return clampedLines(content_.label, content_.labelFont, static_cast<int>(std::floor(labelWidth)),
                      pm::kFontFamilyLabelLines);
}

// As high as the label's lines need, never lower than the card's own height.
int FontOptionCard::heightForWidth(int width) const {
  if (!hasHeightForWidth()) return height_;
  const int lines = static_cast<int>(labelLinesFor(width).size());
  const int needed =
      lines * QFontMetrics(content_.labelFont).lineSpacing() + 2 * pm::kFontFamilyLabelPadding;
  return std::max(height_, needed);
}

void FontOptionCard::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double border = pm::kFontOptionBorder +
                        (pm::kFontOptionSelectedBorder - pm::kFontOptionBorder) * progress_;
  const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  QColor tint = theme.scheme.primary;
  tint.setAlphaF(static_cast<float>(pm::kFontOptionSelectedTint * progress_));
  painter.setPen(QPen(mixFontOptionColours(theme.colors.borderColor, theme.scheme.primary, progress_),
                      border));
  painter.setBrush(theme.colors.surfaceVariant);
  painter.drawRoundedRect(box, pm::kFontOptionRadius, pm::kFontOptionRadius);
  painter.setBrush(tint);
  painter.drawRoundedRect(box, pm::kFontOptionRadius, pm::kFontOptionRadius);
  if (content_.sample.isEmpty()) {
    paintCentred(painter, box);
  } else {
    paintSampleRow(painter, box);
  }
}

void FontOptionCard::paintSampleRow(QPainter& painter, const QRectF& box) {
  const AppThemeData& theme = theme_.theme();
  const QRectF inner = box.adjusted(pm::kFontOptionPadding, 0, -pm::kFontOptionPadding, 0);
  painter.setPen(theme.colors.textPrimary);
  painter.setFont(content_.sampleFont);
  const double sample = sampleWidth();
  painter.drawText(QRectF(inner.left(), inner.top(), sample, inner.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, content_.sample);
  const double checkSpace = content_.checkMark ? pm::kFontCheckSize + pm::kFontSampleGap : 0;
  const double labelLeft = inner.left() + sample + pm::kFontSampleGap;
  const double labelWidth = std::max(0.0, inner.right() - checkSpace - labelLeft);
  painter.setFont(content_.labelFont);
  const QStringList lines = labelLinesFor(width());
  const double lineHeight = QFontMetricsF(content_.labelFont).lineSpacing();
  double top = inner.center().y() - lineHeight * lines.size() / 2;
  for (const QString& line : lines) {
    painter.drawText(QRectF(labelLeft, top, labelWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     line);
    top += lineHeight;
  }
  if (content_.checkMark && progress_ > 0) {
    painter.setOpacity(progress_);
    AppIcons::paint(painter, AppIcon::check,
                    QRectF(inner.right() - pm::kFontCheckSize, inner.center().y() - pm::kFontCheckSize / 2.0,
                           pm::kFontCheckSize, pm::kFontCheckSize),
                    theme.scheme.primary);
    painter.setOpacity(1);
  }
}

void FontOptionCard::paintCentred(QPainter& painter, const QRectF& box) {
  const AppThemeData& theme = theme_.theme();
  const QRectF inner = box.adjusted(pm::kFontOptionPadding, 0, -pm::kFontOptionPadding, 0);
  const QFontMetricsF labelMetrics(content_.labelFont);
  const double labelHeight = labelMetrics.height();
  const double detailHeight =
      content_.detail.isEmpty() ? 0 : QFontMetricsF(content_.detailFont).height();
  const double top = inner.center().y() - (labelHeight + detailHeight) / 2;
  painter.setPen(mixFontOptionColours(theme.colors.textPrimary, theme.scheme.primary, progress_));
  painter.setFont(content_.labelFont);
  painter.drawText(QRectF(inner.left(), top, inner.width(), labelHeight), Qt::AlignCenter,
                   labelMetrics.elidedText(content_.label, Qt::ElideRight, inner.width()));
  if (content_.detail.isEmpty()) return;
  painter.setPen(theme.colors.textSecondary);
  painter.setFont(content_.detailFont);
  painter.drawText(QRectF(inner.left(), top + labelHeight, inner.width(), detailHeight),
                   Qt::AlignCenter, content_.detail);
}

// ---- FontSettingsPanel ----

FontSettingsPanel::FontSettingsPanel(const ThemeController& theme, DesktopFontChoice initial,
                                     QWidget* parent)
    : QWidget(parent), choice_(initial), textScale_(theme.theme().typography.textScale) {
  setObjectName(QStringLiteral("fontSettingsPanel"));
  const AppThemeData& data = theme.theme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(pm::kFontHeadingGap);
  // The panel's own texts are in the window's font; only the preview shows the working values.
  const auto headingLabel = [&](const QString& text) {
    QLabel* label = fontPanelLabel(text, data.colors.textPrimary, this);
    setThemedFont(label, theme, pm::kFontHeadingSize, 600);
    return label;
  };
  const auto hintLabel = [&](const QString& text, const QColor& colour) {
    QLabel* label = fontPanelLabel(text, colour, this);
    setThemedFont(label, theme, pm::kFontHintSize, 400);
    return label;
  };
  const auto section = [&](const QString& title) {
    column->addSpacing(pm::kFontSectionGap - pm::kFontHeadingGap);
    column->addWidget(headingLabel(title));
  };

  column->addWidget(hintLabel(QStringLiteral("调整桌面端的字体外观与阅读大小"), data.colors.textSecondary));
  section(QStringLiteral("字体"));
  column->addWidget(hintLabel(QStringLiteral("选择喜欢的字形，预览会随选择即时更新"), data.colors.textSecondary));
  column->addWidget(buildFamilies(theme));
  section(QStringLiteral("字重"));
  column->addWidget(buildWeights(theme));
  section(QStringLiteral("字体大小"));
  column->addWidget(buildSizes(theme));

  column->addSpacing(pm::kFontSectionGap - pm::kFontHeadingGap);
  auto* previewHeading = new QHBoxLayout;
  previewHeading->setSpacing(pm::kFontOptionGap);
  QLabel* previewTitle = headingLabel(QStringLiteral("效果预览"));
  previewTitle->setWordWrap(false);
  previewHeading->addWidget(previewTitle);
  summary_ = new ElidedLabel(QString(), data.font(pm::kFontHintSize, 400), data.colors.textSecondary, this);
  summary_->setObjectName(QStringLiteral("fontSummary"));
  setThemedFont(summary_, theme, pm::kFontHintSize, 400);
  previewHeading->addWidget(summary_, 1, Qt::AlignVCenter);
  column->addLayout(previewHeading);
  column->addWidget(buildPreview(theme));

  QLabel* note = hintLabel(QStringLiteral("应用后主窗口立即生效；已打开的播放窗口需关闭后重新打开。"),
                           data.colors.textHint);
  note->setObjectName(QStringLiteral("fontNote"));
  column->addSpacing(pm::kFontHeadingGap);
  column->addWidget(note);
  refresh(false);
  // Each option shows its family: the shipped faces are registered now, and
  // an option draws with its family once that is done.
  BundledFonts& shipped = BundledFonts::instance();
  connect(&shipped, &BundledFonts::familyReady, this, &FontSettingsPanel::showFamilySamples);
  for (const DesktopFontFamilyInfo& family : desktopFontFamilies()) shipped.request(family.family);
}

QFont FontSettingsPanel::sampleFontOf(DesktopFontFamily family) const {
  QFont sample = previewFont({DesktopFontScale::standard, family, DesktopFontWeight::regular},
                             pm::kFontSampleSize * textScale_);
  sample.setWeight(static_cast<QFont::Weight>(pm::kFontSampleWeight));
  return sample;
}

void FontSettingsPanel::showFamilySamples() {
  for (const auto& [family, card] : families_) card->setSampleFont(sampleFontOf(family));
  refresh(false);  // the preview of the working family too
}

QWidget* FontSettingsPanel::buildFamilies(const ThemeController& theme) {
  const AppThemeData& data = theme.theme();
  auto* grid = new ResponsiveGrid(pm::kFontFamilyWideWidth, 2, 1, pm::kFontOptionGap, this);
  grid->setObjectName(QStringLiteral("fontFamilies"));
  for (const DesktopFontFamilyInfo& family : desktopFontFamilies()) {
    FontOptionCard::Content content;
    content.sample = QStringLiteral("Aa 字");
    content.sampleFont = sampleFontOf(family.family);
    content.label = family.label;
    content.labelFont = data.font(pm::kFontOptionLabelSize, 500);
    content.checkMark = true;
    auto* card = new FontOptionCard(theme, std::move(content), pm::kFontFamilyOptionHeight);
    card->setObjectName(QStringLiteral("fontFamily_") + family.storedId);
    const DesktopFontFamily value = family.family;
    connect(card, &QAbstractButton::clicked, this, [this, value] {
      DesktopFontChoice next = choice_;
      next.family = value;
      setChoice(next);
    });
    grid->addItem(card);
    families_.emplace_back(value, card);
  }
  return grid;
}

QWidget* FontSettingsPanel::buildWeights(const ThemeController& theme) {
  const AppThemeData& data = theme.theme();
  auto* row = new QWidget(this);
  row->setObjectName(QStringLiteral("fontWeights"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(pm::kFontOptionGap);
  for (const DesktopFontWeightInfo& weight : desktopFontWeights()) {
    FontOptionCard::Content content;
    content.label = weight.label;
    content.labelFont = fontAtExactWeight(data, pm::kFontOptionLabelSize, weight.value);
    auto* card = new FontOptionCard(theme, std::move(content), pm::kFontWeightOptionHeight, row);
    card->setObjectName(QStringLiteral("fontWeight_%1").arg(weight.value));
    const DesktopFontWeight value = weight.weight;
    connect(card, &QAbstractButton::clicked, this, [this, value] {
      DesktopFontChoice next = choice_;
      next.weight = value;
      setChoice(next);
    });
    layout->addWidget(card, 1);
    weights_.emplace_back(value, card);
  }
  return row;
}

QWidget* FontSettingsPanel::buildSizes(const ThemeController& theme) {
  const AppThemeData& data = theme.theme();
  auto* row = new QWidget(this);
  row->setObjectName(QStringLiteral("fontSizes"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(pm::kFontOptionGap);
  for (const DesktopFontScaleInfo& size : desktopFontScales()) {
    FontOptionCard::Content content;
    content.label = size.label;
    content.labelFont = data.font(pm::kFontOptionLabelSize, 600);
    content.detail = fontPercentText(size);
    content.detailFont = data.font(pm::kFontOptionDetailSize, 400);
    auto* card = new FontOptionCard(theme, std::move(content), pm::kFontSizeOptionHeight, row);
    card->setObjectName(QStringLiteral("fontSize_%1").arg(std::lround(size.factor * 100)));
    const DesktopFontScale value = size.scale;
    connect(card, &QAbstractButton::clicked, this, [this, value] {
      DesktopFontChoice next = choice_;
      next.scale = value;
      setChoice(next);
    });
    layout->addWidget(card, 1);
    sizes_.emplace_back(value, card);
  }
  return row;
}

QWidget* FontSettingsPanel::buildPreview(const ThemeController& theme) {
  const AppThemeData& data = theme.theme();
  auto* box = new FontPreviewBox(theme, this);
  box->setObjectName(QStringLiteral("fontPreview"));
  auto* lines = new QVBoxLayout(box);
  lines->setContentsMargins(pm::kFontPreviewPadding, pm::kFontPreviewPadding,
                            pm::kFontPreviewPadding, pm::kFontPreviewPadding);
  lines->setSpacing(0);
  const std::pair<const char*, double> texts[] = {
      {"沃恩 · 发现精彩", pm::kFontPreviewTitleSize},
      {"中文预览：让每一次观看都更舒适。", pm::kFontPreviewSize},
      {"Vorn · Enjoy every moment", pm::kFontPreviewSize},
      {"0123456789 · 20:26 · 100%", pm::kFontPreviewSize},
  };
  int index = 0;
  for (const auto& [text, size] : texts) {
    QLabel* line = fontPanelLabel(QString::fromUtf8(text), data.colors.textPrimary, box);
    line->setObjectName(QStringLiteral("fontPreviewLine%1").arg(++index));
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lines->addWidget(line);
    previewLines_.emplace_back(size, line);
  }
  return box;
}

void FontSettingsPanel::setChoice(const DesktopFontChoice& choice) {
  if (choice == choice_) return;
  choice_ = choice;
  refresh(true);
  emit choiceChanged();
}

void FontSettingsPanel::refresh(bool animated) {
  for (const auto& [family, card] : families_) card->setSelected(family == choice_.family, animated);
  for (const auto& [weight, card] : weights_) card->setSelected(weight == choice_.weight, animated);
  for (const auto& [scale, card] : sizes_) card->setSelected(scale == choice_.scale, animated);
  summary_->setText(summaryOf(choice_));
  for (const auto& [size, line] : previewLines_) {
    const QFont font = previewFont(choice_, size);
    line->setFont(font);
    // Line height 1.5 of the scaled size.
    line->setMinimumHeight(static_cast<int>(std::ceil(font.pixelSize() * pm::kFontPreviewLineHeight)));
  }
}

QString FontSettingsPanel::summaryOf(const DesktopFontChoice& choice) {
  return infoOf(choice.family).label + QStringLiteral(" · ") + infoOf(choice.weight).label +
         QStringLiteral(" · ") + fontPercentText(infoOf(choice.scale));
}

QFont FontSettingsPanel::previewFont(const DesktopFontChoice& choice, double size) {
  QFont font;
  AppTheme::setFamiliesToDraw(font, AppTheme::fontFamilyOf(choice.family),
                              AppTheme::fontFamilyFallbackOf(choice.family));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size * infoOf(choice.scale).factor))));
  font.setWeight(static_cast<QFont::Weight>(infoOf(choice.weight).value));
  return font;
}

}  // namespace vorn
