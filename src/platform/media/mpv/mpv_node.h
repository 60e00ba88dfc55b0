#pragma once

#include <mpv/client.h>

#include <QByteArray>
#include <QVariant>
#include <deque>
#include <vector>

namespace vorn::platform::mpv {

// Builds an engine node from a QVariant (bool, integer, double, text, list of
// those) and owns the memory the node points into.
class NodeBuilder {
 public:
  explicit NodeBuilder(const QVariant& value);
  NodeBuilder(const NodeBuilder&) = delete;
  NodeBuilder& operator=(const NodeBuilder&) = delete;

  mpv_node* node() { return &root_; }

 private:
  mpv_node build(const QVariant& value);

  mpv_node root_{};
  std::deque<QByteArray> texts_;
  std::deque<std::vector<mpv_node>> arrays_;
  std::deque<mpv_node_list> lists_;
};

// Converts an engine node into a QVariant: maps become QVariantMap, arrays
// QVariantList, byte arrays QByteArray.
QVariant toVariant(const mpv_node& node);

}  // namespace vorn::platform::mpv
