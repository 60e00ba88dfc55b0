#include "app/control_ink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <cstdlib>

namespace vorn::testing {

namespace {

int colourDistance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
         std::abs(qBlue(a) - qBlue(b));
}

// The widget as its window shows it, its parents' backgrounds under it.
QImage drawnImage(QWidget* widget) {
  QWidget* window = widget->window();
  const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
  return window->grab(area).toImage().scaled(widget->size());
}

}  // namespace

QColor indicatorCentreColour(QAbstractButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
  const QRect indicator = button->style()->subElementRect(
      radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
  return drawnImage(button).pixelColor(indicator.center());
}

QColor comboArrowColour(QComboBox* box) {
  QStyleOptionComboBox option;
  option.initFrom(box);
  option.editable = box->isEditable();
  const QRect arrow =
      box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
  const QImage image = drawnImage(box);
  // Clear of the border and of the current text.
  const QRgb fill = image.pixel(box->width() / 2, 3);
  QRgb best = fill;
  for (int y = arrow.top(); y <= arrow.bottom(); ++y) {
    for (int x = arrow.left(); x <= arrow.right(); ++x) {
      if (!image.rect().contains(x, y)) continue;
      const QRgb pixel = image.pixel(x, y);
      if (colourDistance(pixel, fill) > colourDistance(best, fill)) best = pixel;
    }
  }
  return QColor(best);
}

}  // namespace vorn::testing
