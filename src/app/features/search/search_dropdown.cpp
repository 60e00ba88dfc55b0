#include "app/features/search/search_dropdown.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "app/theme/search_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/utils/json_text.h"
#include "app/ui/flow_layout.h"
#include "app/ui/progress_spinner.h"
#include "app/features/search/search_chip.h"
#include "app/ui/search_glyphs.h"
#include "app/ui/plain_text_label.h"
#include "platform/core/json.h"

namespace vorn {

namespace sm = metrics::search;

namespace search_dropdown_detail {

// One row: search glyph, text, an optional badge, an optional trailing glyph;
// filled while highlighted. Entering it with the mouse highlights it.
class SuggestionRow : public QAbstractButton {
 public:
  SuggestionRow(const QString& text, const QString& badge, bool returnGlyph,
                const ThemeController& theme, std::function<void()> onEnter, QWidget* parent)
      : QAbstractButton(parent),
        badge_(badge),
        returnGlyph_(returnGlyph),
        theme_(theme),
        onEnter_(std::move(onEnter)) {
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(sm::kDropdownRowHeight);
  }

  void setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    update();
  }
  bool isHighlighted() const { return highlighted_; }

 protected:
  void enterEvent(QEnterEvent* event) override {
    if (onEnter_) onEnter_();
    QAbstractButton::enterEvent(event);
  }

  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (highlighted_) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(theme.scheme.surfaceContainerHighest);
      painter.drawRoundedRect(QRectF(rect()), sm::kDropdownRowRadius, sm::kDropdownRowRadius);
    }
    const double glyph = sm::kDropdownRowGlyph;
    const double padding = sm::kDropdownRowPadding;
    paintSearchGlyph(painter, SearchGlyph::search,
                     QRectF(padding, (height() - glyph) / 2, glyph, glyph),
                     theme.colors.textSecondary);
    double right = width() - padding;
    if (returnGlyph_) {
      paintSearchGlyph(painter, SearchGlyph::keyboardReturn,
                       QRectF(right - glyph, (height() - glyph) / 2, glyph, glyph),
                       theme.colors.textHint);
      right -= glyph + sm::kDropdownRowGap;
    }
    if (!badge_.isEmpty()) {
      const QFont font = theme.font(sm::kBadgeTextSize, 500);
      const double badgeWidth =
          QFontMetricsF(font).horizontalAdvance(badge_) + 2 * sm::kBadgePaddingX;
      const QRectF pill(right - badgeWidth, (height() - sm::kBadgeHeight) / 2.0, badgeWidth,
                        sm::kBadgeHeight);
      painter.setPen(Qt::NoPen);
      painter.setBrush(theme.scheme.surfaceContainerHighest);
      painter.drawRoundedRect(pill, sm::kBadgeRadius, sm::kBadgeRadius);
      painter.setFont(font);
      painter.setPen(theme.colors.textHint);
      painter.drawText(pill, Qt::AlignCenter, badge_);
      right = pill.left() - sm::kDropdownRowGap;
    }
    painter.setFont(theme.font(sm::kDropdownTextSize, 500));
    painter.setPen(theme.colors.textPrimary);
    const double textLeft = padding + glyph + sm::kDropdownRowTextGap;
    const QRectF textBox(textLeft, 0, std::max(0.0, right - textLeft), height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(painter.font()).elidedText(text(), Qt::ElideRight,
                                                              textBox.width()));
  }

 private:
  QString badge_;
  bool returnGlyph_;
  const ThemeController& theme_;
  std::function<void()> onEnter_;
  bool highlighted_ = false;
};

}  // namespace search_dropdown_detail

using search_dropdown_detail::SuggestionRow;

namespace {

QString suggestionText(const Json& suggestion, const char* key) {
  if (!suggestion.is_object()) return {};
  const auto found = suggestion.find(key);
  return found == suggestion.end() ? QString() : jsonTextForm(*found).value_or(QString());
}

QLabel* dropdownHeading(const QString& text, const ThemeController& theme, QWidget* parent) {
  auto* label = plainTextLabel(text, parent);
  setThemedFont(label, theme, sm::kHeadingTextSize, 600);
  setThemedLabelColor(label, theme, &DesktopThemeColors::textSecondary);
  return label;
}

}  // namespace

SearchDropdown::SearchDropdown(const ThemeController& theme, Actions actions, QWidget* parent)
    : QWidget(parent), theme_(theme), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("searchDropdown"));
  setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(sm::kDropdownPadding, sm::kDropdownPadding, sm::kDropdownPadding,
                             sm::kDropdownPadding);
  scroll_ = new QScrollArea(this);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setAutoFillBackground(false);
  layout->addWidget(scroll_);
  hide();
  connect(&theme_, &ThemeController::changed, this, qOverload<>(&QWidget::update));
}

SearchDropdown::~SearchDropdown() = default;

void SearchDropdown::present(const SearchDropdownState& state) {
  // What the content shows, so that a key press that changes only the highlight keeps it.
  QString key;
  if (state.text.isEmpty()) {
    key = QStringLiteral("discovery\n") +
          state.history.mid(0, sm::kHistoryChips).join('\n') + QStringLiteral("\n\n") +
          state.hotKeywords.mid(0, sm::kHotChips).join('\n');
  } else if (state.loading) {
    key = QStringLiteral("loading");
  } else {
    const bool none = !state.suggestions || state.suggestions->empty();
    key = none ? QStringLiteral("offer\n") + state.text
               : QStringLiteral("list\n") + QString::number(state.suggestionsRevision);
  }
  if (key != contentKey_ || scroll_->widget() == nullptr) {
    contentKey_ = key;
    rows_.clear();
    // The old content may hold the row whose click led here.
    if (QWidget* old = scroll_->takeWidget()) {
      old->hide();
      old->deleteLater();
    }
    scroll_->setWidget(buildContent(state));
  }
  for (int index = 0; index < static_cast<int>(rows_.size()); ++index) {
    rows_[index]->setHighlighted(index == state.highlighted);
  }
  // The chips wrap: their height follows the width the drop-down gives them.
  QWidget* shown = scroll_->widget();
  const int inner = width() - 2 * sm::kDropdownPadding;
  const int contentHeight = shown->hasHeightForWidth() && inner > 0
                                ? shown->heightForWidth(inner)
                                : shown->sizeHint().height();
  const int content = contentHeight + 2 * sm::kDropdownPadding;
  setFixedHeight(std::min(sm::kDropdownMaxHeight, content));
  QWidget::show();
  raise();
}

QWidget* SearchDropdown::buildContent(const SearchDropdownState& state) {
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("searchDropdownContent"));
  content->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(sm::kDropdownRowSpacing);
  if (state.text.isEmpty()) {
    column->addWidget(buildDiscovery(state));
  } else if (state.loading) {
    auto* area = new QWidget(content);
    area->setObjectName(QStringLiteral("searchDropdownProgress"));
    area->setFixedHeight(sm::kDropdownProgressHeight);
    auto* centre = new QHBoxLayout(area);
    centre->addWidget(new ProgressSpinner(theme_, sm::kDropdownSpinnerSize, area), 0,
                      Qt::AlignCenter);
    column->addWidget(area);
  } else if (!state.suggestions || state.suggestions->empty()) {
    const QString text = state.text;
    auto* row = new SuggestionRow(QStringLiteral("搜索“") + text + QStringLiteral("”"), QString(),
                                  true, theme_, nullptr, content);
    row->setObjectName(QStringLiteral("searchOfferRow"));
    connect(row, &QAbstractButton::clicked, this, [this] {
      if (actions_.search) actions_.search(std::nullopt);
    });
    column->addWidget(row);
  } else {
    int index = 0;
    for (const Json& suggestion : *state.suggestions) {
      const QString name = suggestionText(suggestion, "name");
      auto* row = new SuggestionRow(name, suggestionText(suggestion, "type_name"), false, theme_,
                                    [this, index] {
                                      if (actions_.highlight) actions_.highlight(index);
                                    },
                                    content);
      row->setObjectName(QStringLiteral("searchSuggestion%1").arg(index));
      connect(row, &QAbstractButton::clicked, this, [this, name] {
        if (actions_.search) actions_.search(name);
      });
      column->addWidget(row);
      rows_.push_back(row);
      ++index;
    }
  }
  column->addStretch(1);
  return content;
}

QWidget* SearchDropdown::buildDiscovery(const SearchDropdownState& state) {
  auto* discovery = new QWidget;
  discovery->setObjectName(QStringLiteral("searchDiscovery"));
  auto* column = new QVBoxLayout(discovery);
  column->setContentsMargins(sm::kDiscoveryPadding, sm::kDiscoveryPadding, sm::kDiscoveryPadding,
                             sm::kDiscoveryPadding);
  column->setSpacing(sm::kDiscoverySpacing);
  const auto addChips = [&](const QStringList& words, int limit, bool ranked, const char* name) {
    auto* chips = new QWidget(discovery);
    auto* flow = new FlowLayout(chips, sm::kDiscoverySpacing);
    for (int index = 0; index < std::min<int>(limit, words.size()); ++index) {
      const QString word = words[index];
      auto* chip = new SearchChip(
          word, ranked ? std::nullopt : std::optional<SearchGlyph>(SearchGlyph::clock),
          ranked ? std::optional<int>(index + 1) : std::nullopt, theme_, chips);
      chip->setObjectName(QString::fromLatin1(name).arg(index));
      connect(chip, &QAbstractButton::clicked, this, [this, word] {
        if (actions_.search) actions_.search(word);
      });
      flow->addWidget(chip);
    }
    column->addWidget(chips);
  };
  if (!state.history.isEmpty()) {
    auto* heading = new QHBoxLayout;
    heading->addWidget(dropdownHeading(QStringLiteral("最近搜索"), theme_, discovery));
    heading->addStretch(1);
    auto* clear = new QPushButton(QStringLiteral("清空"), discovery);
    clear->setObjectName(QStringLiteral("searchHistoryClear"));
    clear->setFlat(true);
    clear->setProperty("buttonRole", QStringLiteral("text"));
    clear->setFocusPolicy(Qt::NoFocus);
    connect(clear, &QAbstractButton::clicked, this, [this] {
      if (actions_.clearHistory) actions_.clearHistory();
    });
    heading->addWidget(clear);
    column->addLayout(heading);
    addChips(state.history, sm::kHistoryChips, false, "searchHistoryChip%1");
  }
  auto* hot = dropdownHeading(QStringLiteral("热门搜索"), theme_, discovery);
  hot->setObjectName(QStringLiteral("searchHotHeading"));
  column->addWidget(hot);
  addChips(state.hotKeywords, sm::kHotChips, true, "searchHotChip%1");
  return discovery;
}

void SearchDropdown::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor shadow = theme.scheme.shadow;
  shadow.setAlphaF(theme.dark ? sm::kDropdownShadowOpacityDark : sm::kDropdownShadowOpacityLight);
  painter.setPen(Qt::NoPen);
  painter.setBrush(shadow);
  painter.drawRoundedRect(box.translated(0, sm::kDropdownShadowOffsetY), sm::kDropdownRadius,
                          sm::kDropdownRadius);
  painter.setBrush(theme.scheme.surface);
  painter.setPen(QPen(theme.colors.borderColor, 1));
  painter.drawRoundedRect(box, sm::kDropdownRadius, sm::kDropdownRadius);
}

}  // namespace vorn
