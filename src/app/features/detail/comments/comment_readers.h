#pragma once

#include <QString>

#include "platform/core/json_fwd.h"

// Reading viewer comments as the service sends them: string-keyed maps kept
// as they came, read through lists of alternative keys (the first present
// key wins). Ids and counts are parsed from the value's text.
namespace vorn::comment_readers {

qint64 commentId(const vorn::Json& comment);
// Below 1: a root comment.
qint64 commentParentId(const vorn::Json& comment);
// The map elements of "replies" (a list); none when it is missing or no list.
vorn::Json commentReplies(const vorn::Json& comment);
// "likes_count" or "replies_count" read through their alternative keys; any
// other key is read as itself. 0 when no key holds an integer.
qint64 commentCount(const vorn::Json& comment, const char* key);
// "is_liked" or "isLiked" is the boolean true.
bool commentIsLiked(const vorn::Json& comment);
QString commentContent(const vorn::Json& comment);
// As the service sent it; empty when missing.
QString commentCreatedAt(const vorn::Json& comment);
// The author's name as shown ("用户" when there is none), phone numbers masked.
QString commentUserName(const vorn::Json& comment);
// The answered user's name as shown, masked; empty when missing.
QString commentReplyTargetName(const vorn::Json& comment);
// "user"."avatar" when "user" is a map, else the comment's own "avatar".
QString commentAvatarUrl(const vorn::Json& comment);
// "user"."avatar" only (the popular preview).
QString commentUserAvatarUrl(const vorn::Json& comment);

// A mainland mobile number (spaces and hyphens ignored, "+86" or "86" in
// front allowed) as its first 3 digits, "****" and its last 4 digits, the
// prefix kept; any other text unchanged.
QString maskPhoneNumber(const QString& text);
// The letter an avatar shows without a picture: the name's first UTF-16
// unit, "访" for an empty name.
QString avatarFallbackLetter(const QString& name);

// The map elements of a list, each copied; an empty list for anything else.
vorn::Json mapElements(const vorn::Json& list);

// Threads a flat list: roots in list order (not de-duplicated), every other
// comment appended to the held replies of its parent unless a held reply has
// its id; a comment whose parent is not in the list is dropped.
vorn::Json organizeComments(const vorn::Json& flat);

}  // namespace vorn::comment_readers
