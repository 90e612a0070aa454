/*
 * Ranks candidate names against a typed one: similar() scores each with jaro(), drops those at 0.7
 * or below and returns the rest in ascending order, as views into the caller's text, which must
 * outlive them.
 */
#include "suggest.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace orlix {

double jaro(std::string_view a, std::string_view b) {
    if (a.empty() && b.empty()) return 1.0;
    if (a.empty() || b.empty()) return 0.0;
    // Raising the halved length to at least 1 keeps the subtraction from wrapping for single
    // characters; two texts of length 6 give a window of 2.
    const std::size_t window = std::max<std::size_t>(std::max(a.size(), b.size()) / 2, 1) - 1;
    std::vector<bool> a_hit(a.size()), b_hit(b.size());
    std::size_t matches = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::size_t lo = i > window ? i - window : 0;
        const std::size_t hi = std::min(b.size(), i + window + 1);
        for (std::size_t j = lo; j < hi; ++j) {
            if (!b_hit[j] && a[i] == b[j]) {
                a_hit[i] = b_hit[j] = true;
                ++matches;
                break;
            }
        }
    }
    if (matches == 0) return 0.0;
    std::size_t transpositions = 0;
    for (std::size_t i = 0, j = 0; i < a.size(); ++i) {
        if (!a_hit[i]) continue;
        while (!b_hit[j]) ++j;
        // A swapped pair is counted at both positions, hence the halving below: "martha" and
        // "marhta" have 6 matches and 2 mismatches, so (1 + 1 + 5/6) / 3, about 0.94.
        if (a[i] != b[j]) ++transpositions;
        ++j;
    }
    const double m = static_cast<double>(matches);
    return (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) +
            (m - static_cast<double>(transpositions) / 2.0) / m) /
           3.0;
}

std::vector<std::string_view> similar(std::string_view typed,
                                      const std::vector<std::string_view>& names) {
    std::vector<std::pair<double, std::string_view>> scored;
    for (std::string_view n : names) {
        const double confidence = jaro(typed, n);
        if (confidence > 0.7) scored.emplace_back(confidence, n);
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string_view> out;
    for (const auto& s : scored) out.push_back(s.second);
    return out;
}

}  // namespace orlix
