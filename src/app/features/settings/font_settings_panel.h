#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QString>
#include <QWidget>
#include <vector>

#include "app/services/preferences/desktop_font_settings.h"

class QLabel;
class QVariantAnimation;

namespace vorn {

class ElidedLabel;
class ResponsiveGrid;
class ThemeController;

// The font settings a user is choosing: size, family and weight.
struct DesktopFontChoice {
  DesktopFontScale scale = DesktopFontScale::standard;
  DesktopFontFamily family = DesktopFontFamily::system;
  DesktopFontWeight weight = DesktopFontWeight::regular;

  bool operator==(const DesktopFontChoice&) const = default;
};

// One option of the font settings: a bordered card, tinted with the theme's
// primary colour and drawn with a wider border in that colour while
// selected; a change of selection fades between the two looks.
class FontOptionCard : public QAbstractButton {
 public:
  // What the card shows: an optional sample at the left (the family
  // options), else the label centred with an optional detail line below it.
  struct Content {
    QString sample;
    QFont sampleFont;
    QString label;
    QFont labelFont;
    QString detail;
    QFont detailFont;
    bool checkMark = false;  // a check mark at the right while selected
  };

  FontOptionCard(const ThemeController& theme, Content content, int height,
                 QWidget* parent = nullptr);

  void setSampleFont(const QFont& font);
  // Animated unless `animated` is false (the first look of a dialog).
  void setSelected(bool selected, bool animated = true);
  bool isSelected() const { return selected_; }
  // 0 unselected … 1 selected; in between while the change animates.
  double selectionProgress() const { return progress_; }
  const QVariantAnimation& selectionAnimation() const { return *animation_; }
  const Content& content() const { return content_; }

  // The label's lines beside the sample at the card's width: on two lines
  // when one is too short, the second cut with an ellipsis only when two are.
  QStringList shownLabelLines() const { return labelLinesFor(width()); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return !content_.sample.isEmpty(); }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStringList labelLinesFor(int width) const;
  double sampleWidth() const;
  void paintSampleRow(QPainter& painter, const QRectF& box);
  void paintCentred(QPainter& painter, const QRectF& box);

  const ThemeController& theme_;
  Content content_;
  int height_;
  bool selected_ = false;
  double progress_ = 0;
  QVariantAnimation* animation_;
};

// The body of the font settings dialog: the family, weight and size options,
// the summary and the live preview of the working values, and the note.
// The dialog around it (title, buttons) is its host's; options change only
// the working values.
class FontSettingsPanel : public QWidget {
  Q_OBJECT

 public:
  FontSettingsPanel(const ThemeController& theme, DesktopFontChoice initial,
                    QWidget* parent = nullptr);

  const DesktopFontChoice& choice() const { return choice_; }
  // Takes new working values and redraws (options animate to them).
  void setChoice(const DesktopFontChoice& choice);

  // Family label, weight label and factor, e.g. "默认字体 · 常规 · 100%".
  static QString summaryOf(const DesktopFontChoice& choice);
  // The family (with its fallback), weight and size × factor of a choice.
  static QFont previewFont(const DesktopFontChoice& choice, double size);

 signals:
  void choiceChanged();

 private:
  QWidget* buildFamilies(const ThemeController& theme);
  QWidget* buildWeights(const ThemeController& theme);
  QWidget* buildSizes(const ThemeController& theme);
  QWidget* buildPreview(const ThemeController& theme);
  void refresh(bool animated);
  QFont sampleFontOf(DesktopFontFamily family) const;
  void showFamilySamples();

  DesktopFontChoice choice_;
  double textScale_;
  std::vector<std::pair<DesktopFontFamily, FontOptionCard*>> families_;
  std::vector<std::pair<DesktopFontWeight, FontOptionCard*>> weights_;
  std::vector<std::pair<DesktopFontScale, FontOptionCard*>> sizes_;
  ElidedLabel* summary_ = nullptr;
  std::vector<std::pair<double, QLabel*>> previewLines_;
};

}  // namespace vorn
