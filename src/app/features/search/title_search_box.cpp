#include "app/features/search/title_search_box.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>

#include "app/theme/app_theme.h"
#include "app/theme/search_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/utils/json_text.h"
#include "app/features/search/search_dropdown.h"
#include "app/ui/search_glyphs.h"
#include "app/ui/window_keys.h"
#include "platform/async/alive_token.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/json.h"

namespace vorn {

namespace {
const QString kHintText = QStringLiteral("Enter 搜索");
}  // namespace

namespace sm = metrics::search;

namespace {

QCoro::Task<Json> askSuggestions(
    const std::function<QCoro::Task<Json>(QString text)>& fetch, QString text) {
  return fetch(std::move(text));
}

}  // namespace

// A round glyph button inside the field that takes no focus.
class TitleSearchBox::FieldButton : public QAbstractButton {
 public:
  FieldButton(SearchGlyph glyph, const QString& toolTip, const ThemeController& theme,
              QWidget* parent)
      : QAbstractButton(parent), glyph_(glyph), theme_(theme) {
    setToolTip(toolTip);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sm::kFieldButtonSize, sm::kFieldButtonSize);
  }
  void setAccent(bool accent) {
    accent_ = accent;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const double icon = sm::kFieldButtonIconSize;
    const QColor color =
        accent_ ? QColor::fromRgba(AppTheme::kAccent) : theme_.theme().colors.textSecondary;
    paintSearchGlyph(painter, glyph_,
                     QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon), color);
  }

 private:
  SearchGlyph glyph_;
  const ThemeController& theme_;
  bool accent_ = false;
};

TitleSearchBox::TitleSearchBox(Inputs inputs, const ThemeController& theme, QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      theme_(theme),
      suggestions_(std::make_unique<Json>(Json::array())) {
  setObjectName(QStringLiteral("titleSearchBox"));
  // Its buttons and drop-down are the field's: a press there keeps the keys in it.
  WindowKeys::markPressKeepsKeys(this);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("searchField"));
  field_->setFrame(false);
  field_->setPlaceholderText(QStringLiteral("搜索影片、剧集、演员"));
  field_->setAttribute(Qt::WA_MacShowFocusRect, false);
  field_->installEventFilter(this);
  connect(field_, &QLineEdit::textEdited, this, &TitleSearchBox::onSearchChanged);
  connect(field_, &QLineEdit::textChanged, this, [this] { updateControls(); });
  connect(field_, &QLineEdit::returnPressed, this, [this] { performSearch(); });

  clearButton_ = new FieldButton(SearchGlyph::cross, QStringLiteral("清空"), theme_, this);
  clearButton_->setObjectName(QStringLiteral("searchClearButton"));
  connect(clearButton_, &QAbstractButton::clicked, this, [this] { clearSearch(); });
  searchButton_ =
      new FieldButton(SearchGlyph::arrowForward, QStringLiteral("开始搜索"), theme_, this);
  searchButton_->setObjectName(QStringLiteral("searchButton"));
  connect(searchButton_, &QAbstractButton::clicked, this,
          [this] { performSearch(field_->text()); });

  debounce_ = new QTimer(this);
  debounce_->setSingleShot(true);
  debounce_->setInterval(sm::kDebounceMs);
  connect(debounce_, &QTimer::timeout, this, [this] {
    platform::fireAndForget(loadSuggestions(pendingText_), QStringLiteral("search suggestions"));
  });

  focusAnimation_ = new QVariantAnimation(this);
  focusAnimation_->setDuration(sm::kFieldFocusMs);
  focusAnimation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(focusAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    focusProgress_ = value.toDouble();
    update();
  });
  connect(&theme_, &ThemeController::changed, this, [this] { updateControls(); });
  updateControls();
}

TitleSearchBox::~TitleSearchBox() {
  lifetime_.end();
  debounce_->stop();
  // The dropdown lives in the window, over everything else.
  if (dropdown_) delete dropdown_.data();
}

const Json& TitleSearchBox::suggestions() const { return *suggestions_; }

SearchDropdown* TitleSearchBox::dropdown() const { return dropdown_.data(); }

void TitleSearchBox::setSearchHistory(const QStringList& history) {
  inputs_.searchHistory = history;
  if (dropdownOpen_) refreshDropdown();
}

void TitleSearchBox::setHotKeywords(const QStringList& words) {
  inputs_.hotKeywords = words;
  if (dropdownOpen_) refreshDropdown();
}

void TitleSearchBox::setQuery(const std::optional<QString>& query) {
  if (query == query_) return;
  query_ = query;
  const QString text = query.value_or(QString());
  if (text != field_->text()) field_->setText(text);  // no edit: no suggestions
}

// ---- typing and suggestions ----------------------------------------------

void TitleSearchBox::onSearchChanged(const QString& text) {
  debounce_->stop();
  const QString trimmed = text.trimmed();
  dropdownOpen_ = true;
  highlighted_ = -1;
  if (!trimmed.isEmpty()) {
    loadingSuggestions_ = true;
  } else {
    replaceSuggestions(Json::array());
    loadingSuggestions_ = false;
  }
  if (!trimmed.isEmpty()) {
    pendingText_ = trimmed;
    debounce_->start();
  } else {
    ++requestCounter_;  // a reply still on its way is dropped
  }
  showSearchOverlay();
}

QCoro::Task<void> TitleSearchBox::loadSuggestions(QString text) {
  const int request = ++requestCounter_;
  const platform::AliveToken alive = lifetime_.token();
  Json reply = Json::array();
  if (inputs_.fetchSuggestions) {
    try {
      QCoro::Task<Json> asking = askSuggestions(inputs_.fetchSuggestions, std::move(text));
      reply = co_await std::move(asking);
    } catch (...) {
      reply = Json::array();  // no suggestions, and the spinner goes
    }
  }
  if (!alive || request != requestCounter_) co_return;
  replaceSuggestions(reply.is_array() ? std::move(reply) : Json::array());
  loadingSuggestions_ = false;
  highlighted_ = -1;
  refreshDropdown();
}

void TitleSearchBox::performSearch(const std::optional<QString>& text) {
  const QString query = text.value_or(field_->text()).trimmed();
  if (query.isEmpty()) return;
  debounce_->stop();
  ++requestCounter_;
  field_->setText(query);
  field_->setCursorPosition(static_cast<int>(query.size()));
  if (inputs_.onSearch) inputs_.onSearch(query);
  hideSearchOverlay();
  field_->clearFocus();
}

void TitleSearchBox::clearSearch() {
  debounce_->stop();
  ++requestCounter_;
  field_->clear();
  field_->setFocus(Qt::OtherFocusReason);
  replaceSuggestions(Json::array());
  loadingSuggestions_ = false;
  highlighted_ = -1;
  if (dropdownOpen_) refreshDropdown();
  updateControls();
}

// ---- keys and focus ------------------------------------------------------

bool TitleSearchBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_) {
    switch (event->type()) {
      case QEvent::FocusIn:
        showSearchOverlay();
        focusAnimation_->stop();
        focusAnimation_->setStartValue(focusProgress_);
        focusAnimation_->setEndValue(1.0);
        focusAnimation_->start();
        updateControls();
        break;
      case QEvent::FocusOut:
        hideSearchOverlay();
        focusAnimation_->stop();
        focusAnimation_->setStartValue(focusProgress_);
        focusAnimation_->setEndValue(0.0);
        focusAnimation_->start();
        updateControls();
        break;
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && handleKey(key->key())) return true;
        break;
      }
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Key-down only, and only while the dropdown is open; true when handled.
bool TitleSearchBox::handleKey(int key) {
  if (!dropdownOpen_) return false;
  if (key == Qt::Key_Escape) {
    hideSearchOverlay();
    return true;
  }
  const int count = static_cast<int>(suggestions_->size());
  if (count == 0) return false;
  if (key == Qt::Key_Down) {
    highlighted_ = (highlighted_ + 1) % count;
    refreshDropdown();
    return true;
  }
  if (key == Qt::Key_Up) {
    highlighted_ = (highlighted_ <= 0 ? count : highlighted_) - 1;
    refreshDropdown();
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (highlighted_ < 0 || highlighted_ >= count) return false;
    const Json& chosen = (*suggestions_)[static_cast<std::size_t>(highlighted_)];
    QString name;
    if (chosen.is_object()) {
      if (const auto found = chosen.find("name"); found != chosen.end()) {
        name = jsonTextForm(*found).value_or(QString());
      }
    }
    performSearch(name);
    return true;
  }
  return false;
}

void TitleSearchBox::showSearchOverlay() {
  if (!isVisible()) return;
  dropdownOpen_ = true;
  refreshDropdown();
}

void TitleSearchBox::hideSearchOverlay() {
  if (!isVisible()) return;
  dropdownOpen_ = false;
  highlighted_ = -1;
  if (dropdown_) dropdown_->hide();
}

// ---- dropdown --------------------------------------------------------------

void TitleSearchBox::ensureDropdown() {
  if (dropdown_) {
    if (dropdown_->parentWidget() != window()) dropdown_->setParent(window());
    return;
  }
  SearchDropdown::Actions actions;
  actions.search = [this](const std::optional<QString>& text) { performSearch(text); };
  actions.highlight = [this](int index) {
    highlighted_ = index;
    refreshDropdown();
  };
  actions.clearHistory = [this] {
    if (inputs_.onClearHistory) inputs_.onClearHistory();
  };
  dropdown_ = new SearchDropdown(theme_, std::move(actions), window());
  WindowKeys::markPressKeepsKeys(dropdown_);
}

void TitleSearchBox::placeDropdown() {
  if (!dropdown_ || window() == this) return;
  const QRectF field = fieldRect();
  const QPoint topLeft = mapTo(window(), QPoint(static_cast<int>(field.left()),
                                                static_cast<int>(field.bottom()) +
                                                    sm::kDropdownGap));
  dropdown_->setFixedWidth(static_cast<int>(field.width()));
  dropdown_->move(topLeft);
}

void TitleSearchBox::refreshDropdown() {
  if (!dropdownOpen_ || !isVisible()) return;
  ensureDropdown();
  SearchDropdownState state;
  state.text = field_->text().trimmed();
  state.loading = loadingSuggestions_;
  state.suggestions = suggestions_.get();
  state.suggestionsRevision = suggestionsRevision_;
  state.highlighted = highlighted_;
  state.history = inputs_.searchHistory;
  state.hotKeywords = inputs_.hotKeywords;
  placeDropdown();
  dropdown_->present(state);
}

void TitleSearchBox::replaceSuggestions(Json suggestions) {
  *suggestions_ = std::move(suggestions);
  ++suggestionsRevision_;
}

// ---- drawing ---------------------------------------------------------------

QRectF TitleSearchBox::fieldRect() const {
  return QRectF(sm::kFieldInset, (height() - sm::kFieldHeight) / 2.0,
                width() - 2.0 * sm::kFieldInset, sm::kFieldHeight);
}

void TitleSearchBox::updateControls() {
  const bool empty = field_->text().isEmpty();
  const bool focused = field_->hasFocus();
  clearButton_->setVisible(!empty);
  searchButton_->setAccent(focused || !empty);
  const AppThemeData& theme = theme_.theme();
  field_->setFont(theme.font(sm::kFieldTextSize, 500));
  QPalette palette = field_->palette();
  palette.setColor(QPalette::Text, theme.colors.textPrimary);
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::PlaceholderText, theme.colors.textHint);
  field_->setPalette(palette);
  // The text colour as a rule too: a palette alone is lost when the window's sheet is replaced.
  const QString sheet = QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                            .arg(theme.colors.textPrimary.name());
  if (field_->styleSheet() != sheet) field_->setStyleSheet(sheet);
  resizeEvent(nullptr);
  update();
}

void TitleSearchBox::resizeEvent(QResizeEvent*) {
  const QRectF field = fieldRect();
  const int buttonY = static_cast<int>(field.center().y()) - sm::kFieldButtonSize / 2;
  int right = static_cast<int>(field.right()) - sm::kFieldButtonInset;
  searchButton_->move(right - sm::kFieldButtonSize, buttonY);
  right -= sm::kFieldButtonSize;
  if (clearButton_->isVisibleTo(this)) {
    clearButton_->move(right - sm::kFieldButtonSize, buttonY);
    right -= sm::kFieldButtonSize;
  }
  const int left = static_cast<int>(field.left()) + sm::kFieldTextLeft;
  // The hint takes the width of its text; with less room than that left for the
  // field's placeholder, it is not shown rather than cut.
  const QRectF hint = hintRect();
  if (!hint.isEmpty()) right = static_cast<int>(std::floor(hint.left()));
  field_->setGeometry(left, static_cast<int>(field.top()),
                      std::max(sm::kFieldMinTextWidth, right - left),
                      static_cast<int>(field.height()));
  placeDropdown();
}

void TitleSearchBox::moveEvent(QMoveEvent*) { placeDropdown(); }

void TitleSearchBox::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF field = fieldRect();
  const QColor accent = QColor::fromRgba(AppTheme::kAccent);
  const double focus = focusProgress_;
  if (focus > 0) {
    QColor glow = accent;
    glow.setAlphaF(sm::kGlowOpacity * focus);
    painter.setPen(QPen(glow, sm::kGlowWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(field.adjusted(-1, -1, 1, 1), sm::kFieldRadius + 1,
                            sm::kFieldRadius + 1);
  }
  const QColor rest = theme.scheme.surfaceContainerHighest;
  const QColor active = theme.scheme.surface;
  const auto mix = [focus](const QColor& from, const QColor& to) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * focus,
                            from.greenF() + (to.greenF() - from.greenF()) * focus,
                            from.blueF() + (to.blueF() - from.blueF()) * focus,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * focus);
  };
  const double outline =
      sm::kFieldOutline + (sm::kFieldOutlineFocused - sm::kFieldOutline) * focus;
  painter.setPen(QPen(mix(theme.colors.borderColor, accent), outline));
  painter.setBrush(mix(rest, active));
  painter.drawRoundedRect(field, sm::kFieldRadius, sm::kFieldRadius);
  const double icon = sm::kFieldIconSize;
  paintSearchGlyph(
      painter, SearchGlyph::search,
      QRectF(field.left() + sm::kFieldGlyphLeft, field.center().y() - icon / 2, icon, icon),
      field_->hasFocus() ? accent : theme.colors.textSecondary);
  const QRectF hint = hintRect();
  if (!hint.isEmpty()) {
    painter.setFont(hintFont());
    painter.setPen(theme.colors.textHint);
    painter.drawText(hint, Qt::AlignVCenter | Qt::AlignRight, kHintText);
  }
}

QFont TitleSearchBox::hintFont() const { return theme_.theme().font(sm::kHintTextSize, 500); }

int TitleSearchBox::hintWidth() const {
  return QFontMetrics(hintFont()).horizontalAdvance(kHintText) + 1;
}

bool TitleSearchBox::hintWanted() const { return field_->text().isEmpty() && !field_->hasFocus(); }

QRectF TitleSearchBox::hintRect() const {
  if (!hintWanted()) return {};
  const QRectF field = fieldRect();
  const double right = field.right() - sm::kFieldButtonInset - sm::kFieldButtonSize - sm::kHintGap;
  const double left = right - hintWidth();
  const double fieldRoom = left - (field.left() + sm::kFieldTextLeft);
  if (fieldRoom < QFontMetrics(field_->font()).horizontalAdvance(field_->placeholderText())) return {};
  return QRectF(left, field.top(), right - left, field.height());
}

}  // namespace vorn
