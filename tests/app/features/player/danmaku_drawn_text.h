#pragma once

// What the danmaku overlay draws: for each comment on screen, the rectangle that its text's ink
// covers, read from the image the overlay paints for it, at the place where paintItems puts it.
#include <QImage>
#include <QRect>
#include <QString>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "app/features/player/danmaku_overlay.h"

namespace vorn::testing {

struct DrawnComment {
  DanmakuOverlay::Shown shown = DanmakuOverlay::Shown::scrolling;
  QRect ink;  // in the overlay's coordinates
  QString text;
  bool cut = false;  // ink on the image's edge: the text did not fit its image
};

// Keeps each image's ink rectangle, so a long run reads every image once.
class DrawnCommentReader {
 public:
  std::vector<DrawnComment> read(const DanmakuOverlay& overlay) {
    std::vector<DrawnComment> drawn;
    for (const DanmakuOverlay::Active& entry : overlay.active()) {
      if (entry.sprite.isNull()) continue;  // not painted yet
      const Ink& ink = inkOf(entry.sprite);
      if (ink.rect.isEmpty()) continue;
      const QPoint at = overlay.rectOf(entry).toAlignedRect().topLeft();  // as paintItems
      drawn.push_back({entry.shown, ink.rect.translated(at), entry.item->text(), ink.cut});
    }
    return drawn;
  }

 private:
  struct Ink {
    QRect rect;
    bool cut = false;
  };
  const Ink& inkOf(const QImage& sprite) {
    const auto found = inks_.find(sprite.cacheKey());
    if (found != inks_.end()) return found->second;
    int left = sprite.width(), top = sprite.height(), right = -1, bottom = -1;
    for (int y = 0; y < sprite.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(sprite.constScanLine(y));
      for (int x = 0; x < sprite.width(); ++x) {
        if (qAlpha(line[x]) == 0) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    Ink ink;
    if (right >= 0) {
      const double ratio = sprite.devicePixelRatio();
      ink.rect = QRect(QPoint(int(left / ratio), int(top / ratio)),
                       QPoint(int((right + 1) / ratio) - 1, int((bottom + 1) / ratio) - 1));
      ink.cut = left == 0 || top == 0 || right == sprite.width() - 1 ||
                bottom == sprite.height() - 1;
    }
    return inks_.emplace(sprite.cacheKey(), ink).first->second;
  }

  std::unordered_map<qint64, Ink> inks_;
};

// The first two comments of one kind whose ink meets (scrolling ones among themselves; top and
// bottom ones together, since their rows meet in the middle), or a cut text; empty when none.
inline QString firstFault(const std::vector<DrawnComment>& drawn) {
  const auto describe = [](const DrawnComment& comment) {
    const QRect& r = comment.ink;
    return QStringLiteral("\"%1\" at %2,%3 %4x%5")
        .arg(comment.text)
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
  };
  for (std::size_t a = 0; a < drawn.size(); ++a) {
    if (drawn[a].cut) return QStringLiteral("cut: ") + describe(drawn[a]);
    const bool scrolling = drawn[a].shown == DanmakuOverlay::Shown::scrolling;
    for (std::size_t b = a + 1; b < drawn.size(); ++b) {
      if ((drawn[b].shown == DanmakuOverlay::Shown::scrolling) != scrolling) continue;
      if (drawn[a].ink.intersects(drawn[b].ink)) {
        return describe(drawn[a]) + QStringLiteral(" meets ") + describe(drawn[b]);
      }
    }
  }
  return {};
}

// Comments of many lengths, Latin and Chinese, `perSecond` a second from `from` to `to`; about
// one in ten stands at the top and one in ten at the bottom.
inline std::vector<DanmakuItem> denseComments(double from, double to, int perSecond) {
  static const char* const kPhrases[] = {
      "哈哈哈", "前方高能", "awsl", "2333333", "Wow, what a twist!", "名场面打卡",
      "MMMMMMMMWWWWW", "这配乐绝了 BGM yyds", "第一次看，别剧透", "i", "WWW", "好耶",
      "This is the best episode so far", "下一集什么时候更新啊啊啊啊", "lol", "泪目了",
  };
  std::vector<DanmakuItem> items;
  int serial = 0;
  for (double time = from; time < to; time += 1.0 / perSecond, ++serial) {
    const char* position = serial % 10 == 3 ? "top" : serial % 10 == 7 ? "bottom" : "right";
    QString text = QString::fromUtf8(kPhrases[serial % std::size(kPhrases)]);
    if (serial % 7 == 0) text += QString::number(serial);
    items.emplace_back(time, time, std::move(text), QString::fromLatin1(position),
                       0xFFFFFF - serial * 97, 25);
  }
  return items;
}

}  // namespace vorn::testing
