#include "app/features/player/playback_options_sheet.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "app/theme/app_theme.h"
#include "app/theme/themed_widget.h"
#include "app/ui/flow_layout.h"
#include "app/features/player/player_bar_icons.h"
#include "app/ui/plain_text_label.h"

namespace vorn {

namespace {

constexpr double kOptionsTitleSize = 16;
constexpr int kOptionsTitleWeight = 700;

const QString kOptionsSheetStyle = QStringLiteral(
    "QLabel#optionsTitle { color: white; }"
    "QLabel[role=\"muted\"] { color: rgba(255,255,255,178); }"
    "QPushButton[role=\"chip\"] { color: white; background: rgba(255,255,255,30);"
    " border: 1px solid rgba(255,255,255,60); border-radius: 14px; padding: 4px 12px;"
    // At least twice the radius high, or the corners are drawn square.
    " min-height: 20px; }"
    "QPushButton[role=\"chip\"]:checked { background: #1976D2; border-color: #1976D2; }"
    "QPushButton[role=\"outlined\"] { color: white; background: transparent;"
    " border: 1px solid rgba(255,255,255,90); border-radius: 6px; padding: 8px; }");

const char* fitName(platform::VideoFit fit) {
  switch (fit) {
    case platform::VideoFit::Cover:
      return "cover";
    case platform::VideoFit::Fill:
      return "fill";
    case platform::VideoFit::Contain:
      break;
  }
  return "contain";
}

}  // namespace

const QList<double>& PlaybackOptionsSheet::rates() {
  static const QList<double> values{0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
  return values;
}

const QStringList& PlaybackOptionsSheet::aspectRatios() {
  static const QStringList values{QStringLiteral("自动"), QStringLiteral("原始"),
                                  QStringLiteral("16:9"), QStringLiteral("4:3"),
                                  QStringLiteral("21:9")};
  return values;
}

QString PlaybackOptionsSheet::rateLabel(double rate) {
  QString text = QString::number(rate, 'g', 15);
  if (!text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
  return text + u'x';
}

PlaybackOptionsSheet::PlaybackOptionsSheet(Values values, Actions actions,
                                           const ThemeController* theme, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("playbackOptionsSheet"));
  setStyleSheet(kOptionsSheetStyle);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(0);

  auto* title = new QLabel(QStringLiteral("播放设置"), content);
  title->setObjectName(QStringLiteral("optionsTitle"));
  if (theme) {
    setThemedFont(title, *theme, kOptionsTitleSize, kOptionsTitleWeight);
  } else {
    QFont titleFont = title->font();
    titleFont.setPixelSize(int(kOptionsTitleSize));
    titleFont.setWeight(static_cast<QFont::Weight>(
        AppTheme::fontWeightFor(kOptionsTitleWeight, DesktopFontWeight::regular)));
    title->setFont(titleFont);
  }
  layout->addWidget(title);
  layout->addSpacing(12);

  QStringList rateLabels;
  int selectedRate = -1;
  for (int i = 0; i < rates().size(); ++i) {
    rateLabels << rateLabel(rates()[i]);
    if (std::abs(rates()[i] - values.rate) < 0.01) selectedRate = i;
  }
  layout->addWidget(heading(QStringLiteral("倍速")));
  layout->addWidget(chips(QStringLiteral("optionsRate"), rateLabels, selectedRate,
                          [choose = actions.chooseRate](int index) { choose(rates()[index]); }));
  layout->addSpacing(12);

  layout->addWidget(heading(QStringLiteral("画面比例")));
  layout->addWidget(chips(QStringLiteral("optionsAspect"), aspectRatios(),
                          static_cast<int>(aspectRatios().indexOf(values.aspectRatio)),
                          [choose = actions.chooseAspectRatio](int index) {
                            choose(aspectRatios()[index]);
                          }));
  layout->addSpacing(12);

  static const QList<platform::VideoFit> fits{platform::VideoFit::Contain,
                                              platform::VideoFit::Cover, platform::VideoFit::Fill};
  layout->addWidget(heading(QStringLiteral("画面填充")));
  layout->addWidget(chips(QStringLiteral("optionsFit"),
                          {QStringLiteral("完整显示"), QStringLiteral("铺满裁剪"),
                           QStringLiteral("拉伸铺满")},
                          static_cast<int>(fits.indexOf(values.fit)),
                          [choose = actions.chooseFit](int index) { choose(fits[index]); }));
  layout->addSpacing(12);

  auto* resolution = plainTextLabel(QStringLiteral("当前分辨率：") + values.resolutionText, content);
  resolution->setObjectName(QStringLiteral("optionsResolution"));
  resolution->setProperty("role", QStringLiteral("muted"));
  layout->addWidget(resolution);
  layout->addSpacing(12);

  const QString folder = values.screenshotDirectory && !values.screenshotDirectory->isEmpty()
                             ? *values.screenshotDirectory
                             : QStringLiteral("系统下载目录");
  auto* folderText = plainTextLabel(QStringLiteral("截图保存位置：") + folder, content);
  folderText->setObjectName(QStringLiteral("optionsScreenshotFolder"));
  folderText->setProperty("role", QStringLiteral("muted"));
  folderText->setWordWrap(true);
  folderText->setMaximumHeight(folderText->fontMetrics().lineSpacing() * 2 + 2);
  layout->addWidget(folderText);
  layout->addSpacing(8);

  auto* chooseFolder = new QPushButton(playerBarIcon(PlayerBarIcon::folder, 18),
                                       QStringLiteral("选择截图保存目录"), content);
  chooseFolder->setObjectName(QStringLiteral("optionsChooseScreenshotFolder"));
  chooseFolder->setProperty("role", QStringLiteral("outlined"));
  connect(chooseFolder, &QPushButton::clicked, this,
          [choose = actions.chooseScreenshotDirectory] { choose(); });
  layout->addWidget(chooseFolder);
  layout->addSpacing(8);

  auto* shortcuts = new QPushButton(playerBarIcon(PlayerBarIcon::keyboard, 18),
                                    QStringLiteral("设置播放器快捷键"), content);
  shortcuts->setObjectName(QStringLiteral("optionsShortcuts"));
  shortcuts->setProperty("role", QStringLiteral("outlined"));
  connect(shortcuts, &QPushButton::clicked, this, [open = actions.openShortcuts] { open(); });
  layout->addWidget(shortcuts);

  scroll->setWidget(content);
  outer->addWidget(scroll);
  setProperty("fitName", QString::fromLatin1(fitName(values.fit)));
}

QWidget* PlaybackOptionsSheet::heading(const QString& text) {
  auto* label = new QLabel(text);
  label->setProperty("role", QStringLiteral("muted"));
  label->setContentsMargins(0, 0, 0, 6);
  return label;
}

QWidget* PlaybackOptionsSheet::chips(const QString& name, const QStringList& labels, int selected,
                                     std::function<void(int)> onChoose) {
  auto* row = new QWidget;
  auto* flow = new FlowLayout(row, 8);
  flow->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < labels.size(); ++i) {
    auto* chip = new QPushButton(labels[i], row);
    chip->setObjectName(name + u'_' + QString::number(i));
    chip->setProperty("role", QStringLiteral("chip"));
    chip->setCheckable(true);
    chip->setChecked(i == selected);
    chip->setCursor(Qt::PointingHandCursor);
    connect(chip, &QPushButton::clicked, this, [chip, i, onChoose, selected] {
      chip->setChecked(i == selected);
      onChoose(i);
    });
    flow->addWidget(chip);
  }
  return row;
}

}  // namespace vorn
