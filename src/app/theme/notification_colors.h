#pragma once

#include <QColor>

// Colours and sizes of the message pages.
namespace vorn::notification_colors {

inline constexpr QRgb kSystem = 0xFF7C4DFF;
inline constexpr QRgb kUpdate = 0xFFF59E0B;
inline constexpr QRgb kFeedbackReply = 0xFF10B981;
inline constexpr QRgb kCommentReply = 0xFF5B8DEF;
inline constexpr QRgb kReplied = 0xFF10B981;
inline constexpr QRgb kPending = 0xFFF59E0B;
inline constexpr QRgb kLink = 0xFF5B8DEF;
inline constexpr QRgb kMyFeedback = 0xFF5B8DEF;
inline constexpr QRgb kStatusPending = 0xFFF59E0B;
inline constexpr QRgb kStatusProcessing = 0xFF5B8DEF;
inline constexpr QRgb kStatusResolved = 0xFF10B981;
inline constexpr QRgb kStatusClosed = 0xFF7C4DFF;
inline constexpr QRgb kUnread = 0xFF5B8DEF;
inline constexpr QRgb kBadge = 0xFFEF4444;

inline constexpr int kDetailMaxWidth = 860;
inline constexpr int kDetailPadding = 24;
inline constexpr int kDetailSpacing = 16;
inline constexpr int kChipRadius = 12;
inline constexpr int kBoxRadius = 12;
inline constexpr int kChipGlyph = 16;
inline constexpr int kButtonGlyph = 18;
inline constexpr int kCardIconBox = 40;
inline constexpr int kCardGlyph = 22;
inline constexpr int kCardMinHeight = 76;
inline constexpr int kSectionIconCircle = 32;
inline constexpr int kStateGlyph = 22;
inline constexpr int kGuestCircle = 88;
inline constexpr int kGuestGlyph = 44;
inline constexpr int kEmptyGlyph = 48;
inline constexpr int kListSpinner = 24;
inline constexpr int kDetailSpinner = 28;
inline constexpr int kBadgeRadius = 8;
inline constexpr double kTabTextSize = 14;
inline constexpr double kButtonTextSize = 14;
inline constexpr double kChipTextSize = 13;
inline constexpr double kBadgeTextSize = 12;

}  // namespace vorn::notification_colors
