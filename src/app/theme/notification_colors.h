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

inline constexpr int kDetailMaxWidth = 860;
inline constexpr int kDetailPadding = 24;
inline constexpr int kDetailSpacing = 16;
inline constexpr int kChipRadius = 12;
inline constexpr int kBoxRadius = 12;

}  // namespace vorn::notification_colors
