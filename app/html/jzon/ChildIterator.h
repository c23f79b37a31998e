// Iteration over the children a container owns: steps through the container's list and
// yields, through Project, what each element shows of its child (the child itself for an
// array, the pair of name and child for an object).
#pragma once

#include <cstddef>
#include <iterator>

namespace Jzon {

template <class ListIterator, class Project>
class ChildIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using difference_type = std::ptrdiff_t;
  using reference = decltype(Project{}(*ListIterator{}));
  using value_type = reference;

  ChildIterator() = default;
  explicit ChildIterator(ListIterator at) : at_(at) {}

  reference operator*() const { return Project{}(*at_); }
  ChildIterator& operator++() {
    ++at_;
    return *this;
  }
  ChildIterator operator++(int) {
    ChildIterator before = *this;
    ++at_;
    return before;
  }
  bool operator==(const ChildIterator& other) const { return at_ == other.at_; }

 private:
  ListIterator at_{};
};

}  // namespace Jzon
