#include "optimizer/fewest/LowerBounds.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumisect {
namespace {

// The most parts the pairwise bound looks at: it compares every pair, and a set of parts that
// cannot share panes found among the largest ones bounds the whole job just as well.
constexpr std::size_t kPairwiseParts = 1500;

// A length sum compared with a pane side: sums of floats rounded on the way may come out a
// little above what a plan's float edges allow, so a pair counts as fitting within this share.
constexpr double kFitTolerance = 1e-6;

// A quotient of areas rounded up, a whole number and a rounding error above it counting as the
// whole number.
int RoundedUpQuotient(double area, double paneArea) {
    if (area <= 0 || paneArea <= 0) {
        return 0;
    }
    return static_cast<int>(std::ceil(area / paneArea - 1e-6));
}

double KerfArea(const Part& part, double saw) {
    return (static_cast<double>(part.width) + saw) * (static_cast<double>(part.height) + saw);
}

bool FitsBeside(double aAlong, double aAcross, double bAlong, double bAcross, double along,
                double across, double saw) {
    const double slack = kFitTolerance * std::max(along, across);
    return aAlong + saw + bAlong <= along + slack && aAcross <= across + slack &&
           bAcross <= across + slack;
}

} // namespace

bool CanSharePane(const Part& a, const Part& b, float mainWidth, float mainHeight,
                  float sawWidth) {
    const double saw = sawWidth;
    const double width = mainWidth;
    const double height = mainHeight;
    for (int turnA = 0; turnA < (a.rotationAllowed ? 2 : 1); ++turnA) {
        const double aw = turnA == 0 ? a.width : a.height;
        const double ah = turnA == 0 ? a.height : a.width;
        for (int turnB = 0; turnB < (b.rotationAllowed ? 2 : 1); ++turnB) {
            const double bw = turnB == 0 ? b.width : b.height;
            const double bh = turnB == 0 ? b.height : b.width;
            if (FitsBeside(aw, ah, bw, bh, width, height, saw) ||
                FitsBeside(ah, aw, bh, bw, height, width, saw)) {
                return true;
            }
        }
    }
    return false;
}

PaneLowerBounds ComputeLowerBounds(std::span<const Part> parts, float mainWidth, float mainHeight,
                                   float sawWidth) {
    PaneLowerBounds bounds;
    if (parts.empty()) {
        return bounds;
    }
    const double saw = sawWidth;
    const double paneArea =
        (static_cast<double>(mainWidth) + saw) * (static_cast<double>(mainHeight) + saw);
    double total = 0;
    for (const Part& part : parts) {
        total += KerfArea(part, saw);
    }
    bounds.continuous = std::max(1, RoundedUpQuotient(total, paneArea));

    // The largest parts first: they are the ones that exclude each other.
    std::vector<std::size_t> byArea(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        byArea[i] = i;
    }
    std::stable_sort(byArea.begin(), byArea.end(), [&](std::size_t x, std::size_t y) {
        return KerfArea(parts[x], saw) > KerfArea(parts[y], saw);
    });
    byArea.resize(std::min(byArea.size(), kPairwiseParts));
    const std::size_t n = byArea.size();
    std::vector<char> shares(n * n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const bool fit = CanSharePane(parts[byArea[i]], parts[byArea[j]], mainWidth,
                                          mainHeight, sawWidth);
            shares[i * n + j] = shares[j * n + i] = fit ? 1 : 0;
        }
    }

    // Greedy sets of parts that exclude each other, started from each of the largest parts in
    // turn.
    const std::size_t starts = std::min<std::size_t>(n, 64);
    for (std::size_t start = 0; start < starts; ++start) {
        std::vector<std::size_t> set{start};
        for (std::size_t k = 0; k < n; ++k) {
            if (k == start) {
                continue;
            }
            const bool excluded = std::all_of(set.begin(), set.end(), [&](std::size_t m) {
                return shares[k * n + m] == 0;
            });
            if (excluded) {
                set.push_back(k);
            }
        }
        const int size = static_cast<int>(set.size());
        bounds.incompatible = std::max(bounds.incompatible, size);
    }
    bounds.best = std::max(bounds.continuous, bounds.incompatible);
    return bounds;
}

} // namespace lumisect
