#pragma once
// Lining up two sequences as a line diff does: the longest common
// subsequence after the common ends, as steps, and the stretches of
// removed and added elements between the matches.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// One step from the first sequence to the second.
struct Step {
  enum Kind : uint8_t { kSame, kRemoved, kAdded } kind;
  size_t before;  // index in the first sequence (kSame, kRemoved)
  size_t after;   // index in the second (kSame, kAdded)
};

// Past this many pairs the middle is taken as replaced whole: the alignment
// is for reading, and no author reads a diff that large line by line.
inline constexpr size_t kAlignLimit = 4'000'000;

// The longest common subsequence of two sequences of sizes na and nb,
// after their common ends; same(i, j) says whether a[i] and b[j] match.
template <typename Same>
inline std::vector<Step> align_by(size_t na, size_t nb, const Same& same) {
  size_t head = 0;
  while (head < na && head < nb && same(head, head)) ++head;
  size_t tail = 0;
  while (tail < na - head && tail < nb - head && same(na - 1 - tail, nb - 1 - tail)) ++tail;
  size_t n = na - head - tail;
  size_t m = nb - head - tail;
  std::vector<Step> steps;
  for (size_t i = 0; i < head; ++i) steps.push_back({Step::kSame, i, i});
  if (n * m <= kAlignLimit) {
    // lengths[i][j]: common length of a[head+i..] and b[head+j..].
    std::vector<uint32_t> lengths((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> uint32_t& { return lengths[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;) {
      for (size_t j = m; j-- > 0;) {
        at(i, j) = same(head + i, head + j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
      }
    }
    size_t i = 0, j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && same(head + i, head + j)) {
        steps.push_back({Step::kSame, head + i++, head + j++});
      } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
        steps.push_back({Step::kRemoved, head + i++, 0});
      } else {
        steps.push_back({Step::kAdded, 0, head + j++});
      }
    }
  } else {
    for (size_t i = 0; i < n; ++i) steps.push_back({Step::kRemoved, head + i, 0});
    for (size_t j = 0; j < m; ++j) steps.push_back({Step::kAdded, 0, head + j});
  }
  for (size_t k = 0; k < tail; ++k) steps.push_back({Step::kSame, na - tail + k, nb - tail + k});
  return steps;
}

// The stretches between matches: what was removed and what added there.
struct Stretch {
  std::vector<size_t> removed, added;
};
inline std::vector<Stretch> stretches_of(const std::vector<Step>& steps) {
  std::vector<Stretch> out;
  size_t k = 0;
  while (k < steps.size()) {
    if (steps[k].kind == Step::kSame) {
      ++k;
      continue;
    }
    Stretch stretch;
    for (; k < steps.size() && steps[k].kind != Step::kSame; ++k) {
      if (steps[k].kind == Step::kRemoved) stretch.removed.push_back(steps[k].before);
      if (steps[k].kind == Step::kAdded) stretch.added.push_back(steps[k].after);
    }
    out.push_back(std::move(stretch));
  }
  return out;
}

