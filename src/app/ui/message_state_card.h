#pragma once

#include <QFrame>
#include <functional>

#include "app/ui/browse_glyphs.h"

namespace vorn {

class ThemeController;

// A fixed-width card centred in its page: a large glyph, a bold title, a
// centred message and, only with a label, a button running the action.
class MessageStateCard : public QFrame {
  Q_OBJECT

 public:
  struct Content {
    BrowseGlyph glyph = BrowseGlyph::cloudOff;
    QString title;
    QString message;
    QString actionLabel;
    std::function<void()> onAction;
  };

  MessageStateCard(Content content, const ThemeController& theme, QWidget* parent = nullptr);
};

}  // namespace vorn
