#pragma once

#include <QString>
#include <optional>

#include "platform/core/json_fwd.h"

// Reading the live catalogue and its channel maps. Values may be of any JSON
// type; they are turned into text where text is needed.
namespace vorn::live_channels {

// The catalogue's "groups" when it is a list, else an empty list.
vorn::Json groupsOf(const vorn::Json& catalog);
// The group's "channels" when the group is an object and "channels" a list,
// else an empty list.
vorn::Json channelsOfGroup(const vorn::Json& group);

// The shown name: "name" as text; absent or null (or not an object):
// `fallbackPrefix` followed by the 1-based position. An empty name stays empty.
QString groupName(const vorn::Json& group, int index);
QString channelName(const vorn::Json& channel, int index);

// "id", "sourceCode", "originalUrl" and "name", each as trimmed text, joined
// by U+0000. Two channels with equal keys are the same channel.
QString channelKey(const vorn::Json& channel);
// A text member as text (not trimmed); absent or null: the empty text.
QString memberText(const vorn::Json& channel, const char* key);

// A stored list entry: the channel map it encodes, or nothing when the text
// is not a JSON object.
std::optional<vorn::Json> decodeChannel(const QString& text);
// A channel map as the compact JSON text the lists store.
QString encodeChannel(const vorn::Json& channel);

// Whether the player may be handed the channel's address: not empty, and not
// an address the player would open without asking the service ("OFFLINE"
// with anything but http(s), or a local file).
bool isPlayableChannel(const vorn::Json& channel);

}  // namespace vorn::live_channels
