// The danmaku overlay under a manual clock and frame driver.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <set>

#include "app/features/player/danmaku_drawn_text.h"
#include "app/features/player/danmaku_overlay.h"
#include "app/features/player/danmaku_sprite.h"

namespace vorn {
namespace {

class ManualFrames : public DanmakuFrameDriver {
 public:
  void connect(std::function<void()> pass, std::function<void()> frame) override {
    pass_ = std::move(pass);
    frame_ = std::move(frame);
  }
  void setPassesRunning(bool running) override { passesRunning = running; }
  void setFramesRunning(bool running) override { framesRunning = running; }
  void pass() {
    if (passesRunning) pass_();
  }
  void frame() {
    if (framesRunning) frame_();
  }
  bool passesRunning = false;
  bool framesRunning = false;

 private:
  std::function<void()> pass_;
  std::function<void()> frame_;
};

DanmakuItem item(double time, const char* position = "right", const char* text = "弹幕") {
  return DanmakuItem(time, time, QString::fromUtf8(text), QString::fromLatin1(position), 0xFFFFFF,
                     14);
}

DanmakuDocumentPtr documentOf(std::vector<DanmakuItem> items) {
  return std::make_shared<const DanmakuDocument>(std::move(items));
}

// An overlay with its own clock: every step moves the wall clock by 40 ms, runs a pass and a
// frame, and (while playing) moves the position by 40 ms times the rate.
class OverlayRig {
 public:
  OverlayRig(DanmakuDocumentPtr document, QSize size, DanmakuSettings settings = {},
             double rate = 1.0, std::function<int(int)> random = [](int) { return 0; },
             DanmakuTypeface typeface = {}) {
    DanmakuOverlayDependencies dependencies;
    dependencies.nowMs = [this] { return now; };
    dependencies.random = std::move(random);
    auto driver = std::make_unique<ManualFrames>();
    frames = driver.get();
    dependencies.frames = std::move(driver);
    DanmakuOverlayParameters parameters{std::move(document), &position, settings, false, rate,
                                        std::move(typeface)};
    overlay = std::make_unique<DanmakuOverlay>(std::move(parameters), std::move(dependencies));
    overlay->resize(size);
    overlay->show();
  }

  void play(int steps, double rate = 1.0) {
    for (int i = 0; i < steps; ++i) {
      now += 40;
      position.setValue(position.value() + 0.04 * rate);
      frames->pass();
      frames->frame();
    }
  }
  void wait(int steps) {
    for (int i = 0; i < steps; ++i) {
      now += 40;
      frames->pass();
      frames->frame();
    }
  }
  std::set<int> tracks() const {
    std::set<int> used;
    for (const auto& entry : overlay->active()) used.insert(entry.track);
    return used;
  }

  qint64 now = 1000000;
  DoubleNotifier position;
  ManualFrames* frames = nullptr;
  std::unique_ptr<DanmakuOverlay> overlay;
};

TEST(DanmakuOverlayTest, ItemsStayOnScreenForTheirCrossingOrFixedTime) {
  struct Case {
    const char* position;
    double speed;
    double rate;
    double lifetime;
  };
  // Scrolling ones cross 1280 pixels, their own width and 24 more at 120 pixels a second
  // times the speed: about 12.5 s for a text 200 pixels wide at speed 1.
  const Case cases[] = {
      {"right", 1.0, 1.0, 0},
      {"right", 2.0, 1.0, 0},
      {"top", 1.0, 1.0, 4.0},
      {"bottom", 1.0, 2.0, 2.0},
      {"top", 1.0, 0.05, 40.0},  // rates below 0.1 count as 0.1
  };
  for (const auto& [position, speed, rate, fixedLifetime] : cases) {
    DanmakuSettings settings;
    settings.speed = speed;
    OverlayRig rig(documentOf({item(1.0, position)}), QSize(1280, 300), settings, rate);
    rig.play(25, rate);  // past 1 s of playback at rate 1
    if (rate < 1) rig.play(int(1.0 / (0.04 * rate)), rate);
    ASSERT_EQ(rig.overlay->active().size(), 1u) << position << " " << speed;
    const auto& entry = rig.overlay->active().front();
    const double width = DanmakuSprite::textWidth(entry.item->text(), rig.overlay->drawnFont());
    EXPECT_NEAR(entry.width, width, 1e-9);
    const double lifetime =
        fixedLifetime > 0 ? fixedLifetime : (1280 + width + 24) / (120.0 * speed);
    EXPECT_NEAR(entry.lifetimeSeconds, lifetime, 1e-9) << position << " " << speed;
    if (entry.shown == DanmakuOverlay::Shown::scrolling) {
      rig.now = entry.startedAtMs + entry.durationMs / 2;
      EXPECT_NEAR(rig.overlay->rectOf(entry).left() + 3, 1280 - (1280 + width + 24) / 2.0, 1.0);
      rig.now = entry.startedAtMs + entry.durationMs;
      rig.frames->frame();
      EXPECT_TRUE(rig.overlay->active().empty()) << "gone once across";
    }
  }
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST(DanmakuOverlayTest, ASetOfUnchangedParametersNeitherLaysOutNorRepaints) {
  OverlayRig rig(documentOf({item(1.0, "top"), item(1.0, "bottom"), item(1.0)}), QSize(1280, 300));
  rig.play(30);
  ASSERT_EQ(rig.overlay->active().size(), 3u);
  QCoreApplication::processEvents();
  PaintCounter counter(*rig.overlay);
  const std::vector<DanmakuOverlay::Active> before = rig.overlay->active();
  rig.overlay->setParameters(rig.overlay->parameters());
  QCoreApplication::processEvents();
  EXPECT_EQ(counter.paints, 0);
  ASSERT_EQ(rig.overlay->active().size(), before.size());
  for (std::size_t index = 0; index < before.size(); ++index) {
    EXPECT_EQ(rig.overlay->active()[index].startedAtMs, before[index].startedAtMs);
  }

  // A set that does change something is laid out and painted.
  DanmakuOverlayParameters faster = rig.overlay->parameters();
  faster.rate = 2.0;
  rig.overlay->setParameters(faster);
  QCoreApplication::processEvents();
  EXPECT_GT(counter.paints, 0);
}

TEST(DanmakuOverlayTest, APauseStopsItemsAndPlayMovesThemOn) {
  OverlayRig rig(documentOf({item(1.0)}), QSize(1280, 300));
  rig.play(30);
  ASSERT_EQ(rig.overlay->active().size(), 1u);
  rig.wait(20);  // 0.8 s still: nothing changes yet
  EXPECT_TRUE(rig.frames->framesRunning);
  rig.wait(6);
  const double held = rig.overlay->progressOf(rig.overlay->active().front());
  EXPECT_FALSE(rig.frames->framesRunning);
  EXPECT_FALSE(rig.overlay->clockRunning());
  rig.wait(100);
  EXPECT_EQ(rig.overlay->progressOf(rig.overlay->active().front()), held);
  rig.play(10);
  EXPECT_TRUE(rig.frames->framesRunning);
  const DanmakuOverlay::Active& entry = rig.overlay->active().front();
  EXPECT_NEAR(rig.overlay->progressOf(entry), held + 0.4 / entry.lifetimeSeconds, 0.01);
}

TEST(DanmakuOverlayTest, JumpsClearTheScreenSmallStepsBackDoNot) {
  struct Case {
    double step;
    bool cleared;
  };
  const Case cases[] = {{8.1, true}, {-0.3, false}, {-0.6, true}, {2.5, false}};
  for (const auto& [step, cleared] : cases) {
    OverlayRig rig(documentOf({item(1.0), item(1.0, "top")}), QSize(1280, 300));
    rig.play(30);
    ASSERT_EQ(rig.overlay->active().size(), 2u);
    rig.now += 40;
    rig.position.setValue(rig.position.value() + step);
    EXPECT_EQ(rig.overlay->active().empty(), cleared) << step;
  }
}

TEST(DanmakuOverlayTest, DueScrollingItemsLaunchOnePerPassAndLateOnesAreDropped) {
  std::vector<DanmakuItem> items;
  for (int i = 0; i < 20; ++i) items.push_back(item(1.0));
  DanmakuSettings settings;
  settings.windowLines = 10;
  OverlayRig rig(documentOf(std::move(items)), QSize(1280, 400), settings);
  ASSERT_EQ(rig.overlay->trackCount(), 10);
  rig.play(23);
  rig.now += 40;
  rig.position.setValue(0.96);  // the items become due; this position's pass launches one
  EXPECT_EQ(rig.overlay->active().size(), 1u);
  for (int pass = 2; pass <= 10; ++pass) {
    rig.wait(1);  // one scrolling launch per 40 ms pass
    EXPECT_EQ(rig.overlay->active().size(), std::size_t(pass));
  }
  rig.wait(3);  // every track busy: the rest wait
  EXPECT_EQ(rig.overlay->active().size(), 10u);
  EXPECT_EQ(rig.overlay->pending().size(), 10u);
  EXPECT_EQ(rig.tracks().size(), 10u);
  rig.play(60);  // more than 2 s past their time: dropped
  EXPECT_TRUE(rig.overlay->pending().empty());
}

TEST(DanmakuOverlayTest, UnusedTracksComeFirstWhateverTheRandomChoice) {
  const std::function<int(int)> randoms[] = {[](int) { return 0; },
                                             [](int count) { return count - 1; }};
  for (const auto& random : randoms) {
    DanmakuSettings settings;
    settings.windowLines = 3;
    OverlayRig rig(documentOf({item(1.0), item(1.0), item(1.0)}), QSize(1280, 300), settings, 1.0,
                   random);
    rig.play(28);
    EXPECT_EQ(rig.tracks(), (std::set<int>{0, 1, 2}));
  }
}

TEST(DanmakuOverlayTest, DisplayModeTopShowsScrollingItemsAsTopRows) {
  DanmakuSettings settings;
  settings.displayMode = DanmakuDisplayMode::top;
  OverlayRig rig(documentOf({item(1.0), item(1.0, "top"), item(1.0, "bottom")}), QSize(1280, 300),
                 settings);
  rig.play(28);
  ASSERT_EQ(rig.overlay->active().size(), 2u);
  for (const auto& entry : rig.overlay->active()) {
    EXPECT_EQ(entry.shown, DanmakuOverlay::Shown::top);
  }
  EXPECT_EQ(rig.tracks(), (std::set<int>{0, 1}));
}

// "All" mode with more top and bottom comments at once than the picture has rows: the top rows
// and the bottom rows meet in the middle, and no two running fixed items share a band of the
// picture, nor do drawn rows overlap, whatever the font size.
TEST(DanmakuOverlayTest, FixedItemsNeverShareARowWhereTopAndBottomRowsMeet) {
  for (const double fontSize : {12.0, 18.0, 25.0, 36.0}) {
    SCOPED_TRACE(fontSize);
    std::vector<DanmakuItem> items;
    for (int i = 0; i < 16; ++i) {
      items.push_back(item(1.0, "top"));
      items.push_back(item(1.0, "bottom"));
    }
    DanmakuSettings settings;
    settings.fontSize = fontSize;
    OverlayRig rig(documentOf(std::move(items)), QSize(1280, 310), settings);
    rig.play(30);
    const auto& active = rig.overlay->active();
    ASSERT_GE(active.size(), std::size_t(rig.overlay->trackCount()));
    for (std::size_t a = 0; a < active.size(); ++a) {
      const QRectF first = rig.overlay->rectOf(active[a]);
      EXPECT_GE(rig.overlay->lineHeight(), first.height() - 2 * DanmakuSprite::kMargin);
      for (std::size_t b = a + 1; b < active.size(); ++b) {
        const QRectF second = rig.overlay->rectOf(active[b]);
        const double shared = std::min(first.bottom(), second.bottom()) -
                              std::max(first.top(), second.top()) - 2 * DanmakuSprite::kMargin;
        EXPECT_LE(shared, 0.5) << "rows " << active[a].track << " and " << active[b].track;
      }
    }
  }
}

// A dense document, started in its middle (so the first screen is a restore) and played with
// stalls longer than a second: whatever the danmaku size, the window's font family, weight and
// text scale, the outline and the playback rate, no two comments of one kind meet on screen
// and no text is cut off.
TEST(DanmakuOverlayTest, CommentsOfOneKindNeverMeetOnScreen) {
  struct Case {
    double fontSize;
    const char* family;  // none: the application's font
    QFont::Weight weight;
    double textScale;
    const char* strokeMode;
    double rate;
  };
  const Case cases[] = {
      {18, nullptr, QFont::Normal, 1.0, "stroke", 1.0},
      {18, "DejaVu Serif", QFont::Bold, 1.2, "stroke", 1.0},
      {30, "DejaVu Sans Mono", QFont::Bold, 1.2, "shadow", 0.5},
      {12, "Noto Serif CJK SC", QFont::Medium, 1.1, "none", 2.0},
      {25, nullptr, QFont::Bold, 1.2, "stroke", 0.5},
  };
  const DanmakuDocumentPtr document = documentOf(testing::denseComments(0, 60, 20));
  for (const auto& [fontSize, family, weight, textScale, strokeMode, rate] : cases) {
    SCOPED_TRACE(QStringLiteral("%1 px, %2, weight %3, scale %4, %5, rate %6")
                     .arg(fontSize)
                     .arg(QString::fromLatin1(family ? family : "default"))
                     .arg(int(weight))
                     .arg(textScale)
                     .arg(QString::fromLatin1(strokeMode))
                     .arg(rate)
                     .toStdString());
    DanmakuSettings settings;
    settings.fontSize = fontSize;
    settings.strokeMode = QString::fromLatin1(strokeMode);
    DanmakuTypeface typeface;
    if (family) typeface.font.setFamilies({QString::fromLatin1(family)});
    typeface.font.setWeight(weight);
    typeface.textScale = textScale;
    int serial = 0;
    OverlayRig rig(DanmakuDocument::empty(), QSize(960, 540), settings, rate,
                   [&serial](int count) { return serial++ % count; }, typeface);
    rig.position.setValue(12);
    DanmakuOverlayParameters withComments = rig.overlay->parameters();
    withComments.document = document;
    rig.overlay->setParameters(withComments);
    ASSERT_GT(rig.overlay->active().size(), 20u) << "restored";

    testing::DrawnCommentReader reader;
    std::size_t mostScrolling = 0;
    std::size_t mostFixed = 0;
    for (int step = 0; step < 320; ++step) {
      if (step % 80 >= 45 && step % 80 < 75) {
        rig.wait(1);  // a stall of 1.2 s
      } else {
        rig.play(1, rate);
      }
      const std::vector<testing::DrawnComment> drawn = reader.read(*rig.overlay);
      const QString fault = testing::firstFault(drawn);
      ASSERT_TRUE(fault.isEmpty()) << "step " << step << ": " << fault.toStdString();
      const auto scrolling = std::size_t(std::count_if(drawn.begin(), drawn.end(), [](const auto& c) {
        return c.shown == DanmakuOverlay::Shown::scrolling;
      }));
      mostScrolling = std::max(mostScrolling, scrolling);
      mostFixed = std::max(mostFixed, drawn.size() - scrolling);
    }
    // The screen was full: more scrolling comments than rows, and fixed rows in use.
    EXPECT_GT(mostScrolling, std::size_t(2 * rig.overlay->trackCount()));
    EXPECT_GE(mostFixed, std::size_t(rig.overlay->trackCount() / 2));
  }
}

// Rows are spaced for the size the text is drawn at: the danmaku size times the window's text
// scale.
TEST(DanmakuOverlayTest, RowsFollowTheWindowTextScale) {
  DanmakuSettings settings;
  settings.fontSize = 25;
  DanmakuTypeface typeface;
  typeface.textScale = 1.2;
  OverlayRig rig(documentOf({}), QSize(960, 540), settings, 1.0, [](int) { return 0; }, typeface);
  EXPECT_EQ(rig.overlay->drawnFont().pixelSize(), 30);
  EXPECT_DOUBLE_EQ(rig.overlay->lineHeight(), 30 * 1.2 + 8);
  EXPECT_EQ(rig.overlay->trackCount(), 12);  // 540 / 44, at most 15 in the window
}

TEST(DanmakuOverlayTest, AZeroSizeLaunchesNothingAndRestoresAtTheFirstRealSize) {
  std::vector<DanmakuItem> items;
  for (int i = 0; i < 10; ++i) items.push_back(item(20 + i));
  OverlayRig rig(documentOf(std::move(items)), QSize(0, 0));
  rig.position.setValue(30);
  rig.play(10);
  EXPECT_TRUE(rig.overlay->active().empty());
  rig.overlay->resize(1280, 300);
  ASSERT_FALSE(rig.overlay->active().empty());
  for (const auto& entry : rig.overlay->active()) {
    const double age = rig.position.value() - entry.item->timeSeconds();
    EXPECT_NEAR(entry.startProgress, std::min(age / entry.lifetimeSeconds, 0.999), 1e-9);
  }
}

TEST(DanmakuOverlayTest, ANewDocumentClearsAndRestoresItsCurrentItems) {
  OverlayRig rig(documentOf({item(1.0)}), QSize(1280, 300));
  rig.play(30);
  ASSERT_EQ(rig.overlay->active().size(), 1u);
  DanmakuOverlayParameters next = rig.overlay->parameters();
  next.document = documentOf({item(0.5, "top", "新的"), item(0.2, "right", "也新")});
  rig.overlay->setParameters(next);
  ASSERT_EQ(rig.overlay->active().size(), 2u);
  for (const auto& entry : rig.overlay->active()) {
    EXPECT_GT(entry.startProgress, 0);
    EXPECT_TRUE(entry.item->text().contains(QStringLiteral("新")));
  }
}

TEST(DanmakuOverlayTest, TextIsDrawnOnItsRow) {
  DanmakuOverlayDependencies dependencies;
  qint64 now = 0;
  dependencies.nowMs = [&] { return now; };
  auto frames = std::make_unique<ManualFrames>();
  dependencies.frames = std::move(frames);
  DoubleNotifier position;
  position.setValue(2.0);
  DanmakuSettings settings;
  DanmakuOverlay overlay({documentOf({item(1.0, "top", "第一行"), item(1.5, "top", "第二行")}),
                          &position, settings, false, 1.0},
                         std::move(dependencies));
  overlay.resize(640, 300);
  overlay.show();
  ASSERT_EQ(overlay.active().size(), 2u);
  QImage image(640, 300, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  overlay.paintItems(painter, image.rect());
  painter.end();
  const double line = overlay.lineHeight();
  auto inkInRows = [&](int top, int bottom) {
    int ink = 0;
    for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y) {
      for (int x = 0; x < image.width(); ++x) ink += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    }
    return ink;
  };
  EXPECT_GT(inkInRows(0, int(line)), 20);
  EXPECT_GT(inkInRows(int(line), int(2 * line)), 20);
  EXPECT_EQ(inkInRows(int(2 * line) + 4, 300), 0);
  // Centred: as much ink left of the middle as right of it, roughly.
  int left = 0;
  int right = 0;
  for (int x = 0; x < 640; ++x) {
    const int ink = qAlpha(image.pixel(x, int(line / 2))) > 0 ? 1 : 0;
    (x < 320 ? left : right) += ink;
  }
  EXPECT_NEAR(left, right, std::max(left, right) / 2 + 2);
}

TEST(DanmakuOverlayTest, ARestoreDrawsItsCommentsOverSeveralPasses) {
  std::vector<DanmakuItem> items;
  for (int i = 0; i < 120; ++i) items.push_back(item(20 + i * 0.05, i % 2 ? "top" : "right"));
  OverlayRig rig(documentOf(std::move(items)), QSize(0, 0));
  rig.position.setValue(26);
  rig.overlay->resize(1280, 1400);
  const auto drawn = [&] {
    int count = 0;
    for (const auto& entry : rig.overlay->active()) count += entry.sprite.isNull() ? 0 : 1;
    return count;
  };
  const int restored = int(rig.overlay->active().size());
  ASSERT_GT(restored, DanmakuOverlay::kMaxSpritesPerPass * 2);
  EXPECT_EQ(drawn(), DanmakuOverlay::kMaxSpritesPerPass) << "not every comment at once";
  rig.wait(restored / DanmakuOverlay::kMaxSpritesPerPass + 1);
  EXPECT_EQ(drawn(), int(rig.overlay->active().size()));
}

}  // namespace
}  // namespace vorn
