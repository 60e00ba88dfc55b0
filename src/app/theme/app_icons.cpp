#include "app/theme/app_icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <numbers>

#include "app/theme/app_theme.h"
#include "app/theme/icon_paths.h"

namespace vorn {

namespace {

// The outline of each icon, in grid units.
QPainterPath outline(AppIcon icon) {
  QPainterPath path;
  switch (icon) {
    case AppIcon::home:
      path = icon_paths::polyline({{3, 11}, {12, 3.5}, {21, 11}});
      path.addPath(icon_paths::polyline({{5.5, 9.5}, {5.5, 20}, {18.5, 20}, {18.5, 9.5}}));
      path.addPath(icon_paths::polyline({{10, 20}, {10, 14}, {14, 14}, {14, 20}}));
      break;
    case AppIcon::category:
      path.addPath(icon_paths::roundedRect({3.5, 3.5, 7, 7}, 1.5));
      path.addPath(icon_paths::roundedRect({13.5, 3.5, 7, 7}, 1.5));
      path.addPath(icon_paths::roundedRect({3.5, 13.5, 7, 7}, 1.5));
      path.addPath(icon_paths::circle({17, 17}, 3.5));
      break;
    case AppIcon::trophy:
      path = icon_paths::polyline({{7, 4}, {17, 4}, {17, 10}});
      path.addPath(icon_paths::arc({7, 5, 10, 10}, 0, -180));
      path.addPath(icon_paths::polyline({{7, 10}, {7, 4}}));
      path.addPath(icon_paths::arc({3, 4, 5, 5}, 90, 180));
      path.addPath(icon_paths::arc({16, 4, 5, 5}, 90, -180));
      path.addPath(icon_paths::polyline({{12, 15}, {12, 19}}));
      path.addPath(icon_paths::polyline({{8, 20}, {16, 20}}));
      break;
    case AppIcon::calendar:
      path.addPath(icon_paths::roundedRect({3.5, 5, 17, 15.5}, 2));
      path.addPath(icon_paths::polyline({{3.5, 9.5}, {20.5, 9.5}}));
      path.addPath(icon_paths::polyline({{8, 3}, {8, 7}}));
      path.addPath(icon_paths::polyline({{16, 3}, {16, 7}}));
      path.addPath(icon_paths::polyline({{7.5, 13.5}, {9.5, 13.5}}));
      path.addPath(icon_paths::polyline({{11, 13.5}, {13, 13.5}}));
      path.addPath(icon_paths::polyline({{14.5, 13.5}, {16.5, 13.5}}));
      path.addPath(icon_paths::polyline({{7.5, 17}, {9.5, 17}}));
      break;
    case AppIcon::liveTv:
      path.addPath(icon_paths::roundedRect({3, 7, 18, 13}, 2));
      path.addPath(icon_paths::polyline({{8, 3}, {12, 7}, {16, 3}}));
      path.addPath(icon_paths::polyline({{10, 11}, {15, 13.5}, {10, 16}}, true));
      break;
    case AppIcon::heart:
      path.moveTo(12, 20);
      path.cubicTo(4, 14.5, 2.5, 10, 4.5, 7);
      path.cubicTo(6.5, 4, 10.5, 4.5, 12, 7.5);
      path.cubicTo(13.5, 4.5, 17.5, 4, 19.5, 7);
      path.cubicTo(21.5, 10, 20, 14.5, 12, 20);
      break;
    case AppIcon::history:
      path = icon_paths::arc({3.5, 3.5, 17, 17}, 150, -300);
      path.addPath(icon_paths::polyline({{3, 6.5}, {4.3, 10.2}, {8, 9}}));
      path.addPath(icon_paths::polyline({{12, 7.5}, {12, 12}, {15, 14}}));
      break;
    case AppIcon::person:
      path = icon_paths::circle({12, 8}, 4);
      path.addPath(icon_paths::arc({4.5, 13.5, 15, 13}, 0, 180));
      path.addPath(icon_paths::polyline({{4.5, 20}, {19.5, 20}}));
      break;
    case AppIcon::settings: {
      path = icon_paths::circle({12, 12}, 3);
      for (int tooth = 0; tooth < 8; ++tooth) {
        const double angle = tooth * std::numbers::pi / 4;
        path.addPath(icon_paths::polyline({{12 + 6 * std::cos(angle), 12 + 6 * std::sin(angle)},
                                           {12 + 9 * std::cos(angle), 12 + 9 * std::sin(angle)}}));
      }
      path.addPath(icon_paths::circle({12, 12}, 6));
      break;
    }
    case AppIcon::notifications:
      path.moveTo(5, 17);
      path.lineTo(6.5, 15);
      path.lineTo(6.5, 10.5);
      path.cubicTo(6.5, 4, 17.5, 4, 17.5, 10.5);
      path.lineTo(17.5, 15);
      path.lineTo(19, 17);
      path.closeSubpath();
      path.addPath(icon_paths::arc({10, 17.5, 4, 3.5}, 0, -180));
      break;
    case AppIcon::play:
      path = icon_paths::polyline({{8, 5}, {19, 12}, {8, 19}}, true);
      break;
    case AppIcon::minimize:
      path = icon_paths::polyline({{6, 12}, {18, 12}});
      break;
    case AppIcon::maximize:
      path.addRect(QRectF(6, 6, 12, 12));
      break;
    case AppIcon::restore:
      path.addRect(QRectF(5.5, 8.5, 10, 10));
      path.addPath(
          icon_paths::polyline({{8.5, 8.5}, {8.5, 5.5}, {18.5, 5.5}, {18.5, 15.5}, {15.5, 15.5}}));
      break;
    case AppIcon::close:
      path = icon_paths::polyline({{6, 6}, {18, 18}});
      path.addPath(icon_paths::polyline({{18, 6}, {6, 18}}));
      break;
    case AppIcon::refresh:
      path = icon_paths::arc({4.5, 4.5, 15, 15}, 60, 280);
      path.addPath(icon_paths::polyline({{16, 3.5}, {16, 7.5}, {20, 7.5}}));
      break;
    case AppIcon::openInBrowser:
      path = icon_paths::polyline({{11, 5}, {5, 5}, {5, 19}, {19, 19}, {19, 13}});
      path.addPath(icon_paths::polyline({{13, 5}, {19, 5}, {19, 11}}));
      path.addPath(icon_paths::polyline({{19, 5}, {11, 13}}));
      break;
    case AppIcon::link:
      path.addPath(icon_paths::roundedRect({2.5, 9, 10, 6}, 3));
      path.addPath(icon_paths::roundedRect({11.5, 9, 10, 6}, 3));
      path.addPath(icon_paths::polyline({{8, 12}, {16, 12}}));
      break;
    case AppIcon::film:
      path.addPath(icon_paths::roundedRect({4, 3.5, 16, 17}, 1.5));
      path.addPath(icon_paths::polyline({{8, 3.5}, {8, 20.5}}));
      path.addPath(icon_paths::polyline({{16, 3.5}, {16, 20.5}}));
      path.addPath(icon_paths::polyline({{4, 12}, {20, 12}}));
      path.addPath(icon_paths::polyline({{4, 7.5}, {8, 7.5}}));
      path.addPath(icon_paths::polyline({{16, 7.5}, {20, 7.5}}));
      path.addPath(icon_paths::polyline({{4, 16.5}, {8, 16.5}}));
      path.addPath(icon_paths::polyline({{16, 16.5}, {20, 16.5}}));
      break;
    case AppIcon::sun: {
      path = icon_paths::circle({12, 12}, 4);
      for (int ray = 0; ray < 8; ++ray) {
        const double angle = ray * std::numbers::pi / 4;
        path.addPath(icon_paths::polyline({{12 + 6.5 * std::cos(angle), 12 + 6.5 * std::sin(angle)},
                                           {12 + 9 * std::cos(angle), 12 + 9 * std::sin(angle)}}));
      }
      break;
    }
    case AppIcon::moon:
      path.moveTo(19, 14.5);
      path.cubicTo(13, 17, 7, 11, 9.5, 5);
      path.cubicTo(4, 7, 3.5, 15, 8, 18.5);
      path.cubicTo(12, 21.5, 17.5, 19, 19, 14.5);
      break;
    case AppIcon::check:
      path = icon_paths::polyline({{5, 12.5}, {10, 17.5}, {19, 7}});
      break;
    case AppIcon::exit:
      path = icon_paths::polyline({{10, 4}, {4, 4}, {4, 20}, {10, 20}});
      path.addPath(icon_paths::polyline({{9, 12}, {20, 12}}));
      path.addPath(icon_paths::polyline({{16, 8}, {20, 12}, {16, 16}}));
      break;
    case AppIcon::minimizeToTray:
      path = icon_paths::polyline({{4, 15}, {4, 20}, {20, 20}, {20, 15}});
      path.addPath(icon_paths::polyline({{12, 4}, {12, 15}}));
      path.addPath(icon_paths::polyline({{8, 11}, {12, 15}, {16, 11}}));
      break;
    case AppIcon::shield:
      path = icon_paths::polyline({{12, 3}, {19.5, 6}, {19.5, 11}});
      path.addPath(icon_paths::arc({4.5, 1, 15, 20}, 0, -90));
      path.addPath(icon_paths::arc({4.5, 1, 15, 20}, 180, 90));
      path.addPath(icon_paths::polyline({{4.5, 11}, {4.5, 6}, {12, 3}}));
      path.addPath(icon_paths::polyline({{8.5, 11.5}, {11, 14}, {15.5, 9.5}}));
      break;
    case AppIcon::lock:
      path.addPath(icon_paths::roundedRect({5, 10.5, 14, 10}, 2));
      path.addPath(icon_paths::polyline({{8, 10.5}, {8, 8}}));
      path.addPath(icon_paths::arc({8, 4, 8, 8}, 180, -180));
      path.addPath(icon_paths::polyline({{16, 8}, {16, 10.5}}));
      path.addPath(icon_paths::polyline({{12, 14.5}, {12, 16.5}}));
      break;
    case AppIcon::eye:
    case AppIcon::eyeOff:
      path.addPath(icon_paths::arc({2, 5, 20, 14}, 180, -180));
      path.addPath(icon_paths::arc({2, 5, 20, 14}, 180, 180));
      path.addPath(icon_paths::circle({12, 12}, 3));
      if (icon == AppIcon::eyeOff) path.addPath(icon_paths::polyline({{4, 4}, {20, 20}}));
      break;
    case AppIcon::badge:
      path.addPath(icon_paths::roundedRect({3.5, 5.5, 17, 13}, 2));
      path.addPath(icon_paths::circle({9, 11}, 2));
      path.addPath(icon_paths::polyline({{6, 15.5}, {12, 15.5}}));
      path.addPath(icon_paths::polyline({{14, 10}, {18, 10}}));
      path.addPath(icon_paths::polyline({{14, 13}, {18, 13}}));
      break;
    case AppIcon::mail:
      path.addPath(icon_paths::roundedRect({3, 5.5, 18, 13}, 2));
      path.addPath(icon_paths::polyline({{3.5, 6.5}, {12, 13}, {20.5, 6.5}}));
      break;
    case AppIcon::giftCard:
      path.addPath(icon_paths::roundedRect({3, 6, 18, 13}, 2));
      path.addPath(icon_paths::polyline({{3, 11}, {21, 11}}));
      path.addPath(icon_paths::polyline({{9, 6}, {9, 19}}));
      path.addPath(icon_paths::polyline({{6.5, 14.5}, {9, 11}, {11.5, 14.5}}));
      break;
    case AppIcon::qrCode:
      path.addPath(icon_paths::roundedRect({3.5, 3.5, 7, 7}, 1));
      path.addPath(icon_paths::roundedRect({13.5, 3.5, 7, 7}, 1));
      path.addPath(icon_paths::roundedRect({3.5, 13.5, 7, 7}, 1));
      path.addPath(icon_paths::polyline({{13.5, 13.5}, {16.5, 13.5}, {16.5, 16.5}}));
      path.addPath(icon_paths::polyline({{20.5, 13.5}, {20.5, 20.5}, {13.5, 20.5}, {13.5, 17}}));
      break;
    case AppIcon::timer:
      path.addPath(icon_paths::circle({12, 13.5}, 7.5));
      path.addPath(icon_paths::polyline({{12, 13.5}, {12, 9.5}}));
      path.addPath(icon_paths::polyline({{9.5, 3}, {14.5, 3}}));
      break;
    case AppIcon::error:
      path.addPath(icon_paths::circle({12, 12}, 9));
      path.addPath(icon_paths::polyline({{12, 7}, {12, 13}}));
      path.addPath(icon_paths::polyline({{12, 16.5}, {12, 17}}));
      break;
    case AppIcon::dragArrows:
      path = icon_paths::polyline({{3, 12}, {21, 12}});
      path.addPath(icon_paths::polyline({{7, 8}, {3, 12}, {7, 16}}));
      path.addPath(icon_paths::polyline({{17, 8}, {21, 12}, {17, 16}}));
      break;
    case AppIcon::bookmark:
      path = icon_paths::polyline({{6, 3.5}, {18, 3.5}, {18, 20.5}, {12, 16}, {6, 20.5}}, true);
      break;
    case AppIcon::trash:
      path = icon_paths::polyline({{4, 6.5}, {20, 6.5}});
      path.addPath(icon_paths::polyline({{9.5, 6.5}, {9.5, 3.5}, {14.5, 3.5}, {14.5, 6.5}}));
      path.addPath(icon_paths::polyline({{6, 6.5}, {7, 20.5}, {17, 20.5}, {18, 6.5}}));
      path.addPath(icon_paths::polyline({{10, 10.5}, {10, 16.5}}));
      path.addPath(icon_paths::polyline({{14, 10.5}, {14, 16.5}}));
      break;
    case AppIcon::highDefinition:
      path.addPath(icon_paths::roundedRect({2.5, 5.5, 19, 13}, 2));
      path.addPath(icon_paths::polyline({{6, 9}, {6, 15}}));
      path.addPath(icon_paths::polyline({{10, 9}, {10, 15}}));
      path.addPath(icon_paths::polyline({{6, 12}, {10, 12}}));
      path.addPath(icon_paths::polyline({{13.5, 9}, {13.5, 15}, {16, 15}}));
      path.addPath(icon_paths::arc({13, 9, 5.5, 6}, 90, -180));
      path.addPath(icon_paths::polyline({{15.75, 9}, {13.5, 9}}));
      break;
  }
  return path;
}

}  // namespace

void AppIcons::paint(QPainter& painter, AppIcon icon, const QRectF& rect, const QColor& color) {
  icon_paths::strokeOutline(painter, outline(icon), rect, color, icon == AppIcon::play);
}

QIcon AppIcons::icon(AppIcon icon, const QColor& color, int size) {
  QIcon result;
  for (const double ratio : {1.0, 2.0}) {
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, icon, QRectF(0, 0, size, size), color);
    painter.end();
    result.addPixmap(pixmap);
  }
  return result;
}

void AppIcons::paintBrandMark(QPainter& painter, const QRectF& rect) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
  gradient.setColorAt(0, QColor::fromRgba(AppTheme::kAccent));
  gradient.setColorAt(1, QColor::fromRgba(AppTheme::kAccentViolet));
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  const double radius = rect.width() * 0.25;
  painter.drawRoundedRect(rect, radius, radius);
  const double inset = rect.width() * 0.22;
  paint(painter, AppIcon::play, rect.adjusted(inset, inset, -inset, -inset), Qt::white);
  painter.restore();
}

QIcon AppIcons::brandIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paintBrandMark(painter, QRectF(0, 0, size, size));
  painter.end();
  return QIcon(pixmap);
}

}  // namespace vorn
