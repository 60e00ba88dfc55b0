#pragma once

// The object type behind vorn::Json: members in insertion order, found through
// a hash index, so building an object of n members takes linear time (a plain
// vector of members looks each new key up one by one: quadratic).
//
// tsl::ordered_map hands out its entries as const pairs so that nobody can
// change a key behind the index's back; nlohmann::basic_json needs to change
// the values through its iterators. The iterators here give the entry
// mutable; nlohmann only ever writes `second`.
#include <tsl/ordered_map.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace vorn {

struct JsonKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept {
    return std::hash<std::string_view>{}(key);
  }
};

template <class Key, class Value, class IgnoredLess, class IgnoredAllocator>
class JsonObjectMap {
  using Entry = std::pair<Key, Value>;
  using Map = tsl::ordered_map<Key, Value, JsonKeyHash, std::equal_to<>, std::allocator<Entry>,
                               std::vector<Entry>, std::uint32_t>;

 public:
  using key_type = Key;
  using mapped_type = Value;
  using value_type = Entry;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using key_compare = std::less<>;  // keys may be looked up as any text type
  using allocator_type = std::allocator<Entry>;
  using reference = Entry&;
  using const_reference = const Entry&;

  template <bool IsConst>
  class Iterator {
    using Base = std::conditional_t<IsConst, typename Map::const_iterator, typename Map::iterator>;

   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<IsConst, const Entry&, Entry&>;
    using pointer = std::conditional_t<IsConst, const Entry*, Entry*>;

    Iterator() = default;
    explicit Iterator(Base base) : base_(base) {}
    template <bool OtherConst>
      requires(IsConst && !OtherConst)
    Iterator(const Iterator<OtherConst>& other) : base_(other.base()) {}

    // The entries are not const objects in the map's vector, only handed
    // out as such.
    reference operator*() const { return const_cast<reference>(*base_); }
    pointer operator->() const { return &**this; }
    Iterator& operator++() {
      ++base_;
      return *this;
    }
    Iterator operator++(int) { return Iterator(base_++); }
    Iterator& operator--() {
      --base_;
      return *this;
    }
    Iterator operator--(int) { return Iterator(base_--); }
    friend bool operator==(const Iterator& left, const Iterator& right) {
      return left.base_ == right.base_;
    }

    const Base& base() const { return base_; }

   private:
    Base base_{};
  };

  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  JsonObjectMap() = default;
  template <class InputIt>
  JsonObjectMap(InputIt first, InputIt last) {
    insert(first, last);
  }
  JsonObjectMap(std::initializer_list<Entry> entries) : map_(entries) {}

  iterator begin() noexcept { return iterator(map_.begin()); }
  iterator end() noexcept { return iterator(map_.end()); }
  const_iterator begin() const noexcept { return const_iterator(map_.cbegin()); }
  const_iterator end() const noexcept { return const_iterator(map_.cend()); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }

  bool empty() const noexcept { return map_.empty(); }
  size_type size() const noexcept { return map_.size(); }
  size_type max_size() const noexcept { return map_.max_size(); }
  void clear() noexcept { map_.clear(); }
  void reserve(size_type count) { map_.reserve(count); }

  template <class K>
  iterator find(const K& key) {
    return iterator(map_.find(key));
  }
  template <class K>
  const_iterator find(const K& key) const {
    return const_iterator(map_.find(key));
  }
  template <class K>
  size_type count(const K& key) const {
    return map_.count(key);
  }
  template <class K>
  Value& operator[](K&& key) {
    if constexpr (std::is_same_v<std::remove_cvref_t<K>, Key>) {
      return map_.try_emplace(std::forward<K>(key)).first.value();
    } else {
      return map_.try_emplace(Key(std::forward<K>(key))).first.value();
    }
  }

  template <class... Args>
  std::pair<iterator, bool> emplace(Args&&... args) {
    auto [at, inserted] = map_.emplace(std::forward<Args>(args)...);
    return {iterator(at), inserted};
  }
  std::pair<iterator, bool> insert(const Entry& entry) { return emplace(entry); }
  std::pair<iterator, bool> insert(Entry&& entry) { return emplace(std::move(entry)); }
  template <class InputIt>
  void insert(InputIt first, InputIt last) {
    for (; first != last; ++first) map_.insert(*first);
  }

  // Erasing keeps the order of the other members (and so moves the later
  // ones): linear in the members after it.
  iterator erase(const_iterator at) { return iterator(map_.erase(at.base())); }
  iterator erase(iterator at) { return erase(const_iterator(at)); }
  iterator erase(const_iterator first, const_iterator last) {
    return iterator(map_.erase(first.base(), last.base()));
  }
  template <class K>
    requires(!std::is_convertible_v<const K&, const_iterator>)
  size_type erase(const K& key) {
    return map_.erase(key);
  }

  // Objects compare member by member in order, as JSON texts would.
  friend bool operator==(const JsonObjectMap& left, const JsonObjectMap& right) {
    return left.map_ == right.map_;
  }
  friend auto operator<=>(const JsonObjectMap& left, const JsonObjectMap& right) {
    return std::lexicographical_compare_three_way(left.begin(), left.end(), right.begin(),
                                                  right.end());
  }

 private:
  Map map_;
};

}  // namespace vorn
