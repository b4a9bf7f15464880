// Part lists made at random for the tests that run the search on many jobs: the cross-checks
// against the oracle, the plan checker and the cut trees take their jobs from here.
#pragma once

#include "optimizer/JobFill.h"

#include <algorithm>
#include <random>
#include <vector>

namespace lumisect::test {

struct GeneratedJob {
    float mainWidth = 0;
    float mainHeight = 0;
    float saw = 0;
    std::vector<PartRow> rows;
};

// Three copies of twelve mixed parts, all turnable, on a 100 x 100 pane: several panes, a
// stage long enough for the threads, and a fewest-panes first plan above its lower bound.
inline GeneratedJob MixedJob(float saw) {
    GeneratedJob job{100, 100, saw, {}};
    const float sizes[][2] = {{60, 40}, {35, 70}, {50, 50}, {20, 90}, {45, 30}, {25, 25},
                              {70, 15}, {30, 55}, {40, 40}, {10, 80}, {65, 35}, {15, 15}};
    for (int copy = 0; copy < 3; ++copy) {
        for (const auto& size : sizes) {
            job.rows.push_back(PartRow{size[0], size[1], true});
        }
    }
    return job;
}

// Small jobs of every kind: sizes with decimals, rotation mixes, saw widths with fractions,
// main panes smaller than some parts (the pane grows), several panes.
inline GeneratedJob SmallJob(std::mt19937& random) {
    GeneratedJob g;
    g.mainWidth = static_cast<float>(60 + random() % 80);
    g.mainHeight = static_cast<float>(40 + random() % 80);
    const float saws[] = {0, 0.5f, 1, 3, 4.2f};
    g.saw = saws[random() % 5];
    // Every other job takes its sizes from a coarse grid, where scraps of equal area (and so
    // the tie rules of the sorted scrap list) are common.
    const bool grid = random() % 2 == 0;
    const float gridSizes[] = {10, 20, 25, 30, 40, 50, 60, 75};
    if (grid) {
        g.mainWidth = random() % 2 ? 100.0f : 120.0f;
        g.mainHeight = random() % 2 ? 100.0f : 80.0f;
        g.saw = random() % 2 ? 0.0f : 5.0f;
    }
    const int n = 1 + static_cast<int>(random() % 9);
    for (int i = 0; i < n; ++i) {
        float w = static_cast<float>(5 + random() % 70) + (random() % 3 == 0 ? 0.3f : 0.0f);
        float h = random() % 5 == 0 ? w : static_cast<float>(5 + random() % 70);
        if (grid) {
            w = gridSizes[random() % 8];
            h = gridSizes[random() % 8];
        }
        g.rows.push_back(PartRow{w, h, random() % 2 != 0});
    }
    return g;
}

// Jobs long enough for intermediate stages: long turnable parts that fit a long, low pane
// only upright, mixed with small parts of any kind.
inline GeneratedJob StagedJob(std::mt19937& random) {
    GeneratedJob g;
    g.mainWidth = 1000;
    g.mainHeight = 100;
    g.saw = static_cast<float>(random() % 3);
    const int longParts = 16 + static_cast<int>(random() % 4);
    const int smallParts = 2 + static_cast<int>(random() % 5);
    for (int i = 0; i < longParts; ++i) {
        g.rows.push_back(PartRow{static_cast<float>(600 + random() % 300),
                                 static_cast<float>(60 + random() % 35), true});
    }
    for (int i = 0; i < smallParts; ++i) {
        g.rows.push_back(PartRow{static_cast<float>(20 + random() % 200),
                                 static_cast<float>(5 + random() % 30), random() % 2 != 0});
    }
    std::shuffle(g.rows.begin(), g.rows.end(), random);
    return g;
}

} // namespace lumisect::test
