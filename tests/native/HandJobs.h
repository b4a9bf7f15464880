// Jobs made by hand for tests that draw, number or check plans they build themselves.
#pragma once

#include "optimizer/CuttingJob.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace lumisect::test {

// A job on one main pane of the parts with these entered widths and heights (as many of each),
// none of them turnable unless `turnable`, cut with the saw.
inline CuttingJob HandJob(float mainWidth, float mainHeight, const std::vector<float>& widths,
                          const std::vector<float>& heights, float sawWidth = 0,
                          bool turnable = false) {
    std::vector<Part> parts;
    for (std::size_t i = 0; i < widths.size() && i < heights.size(); ++i) {
        parts.push_back(Part{0, widths[i], heights[i], static_cast<std::uint8_t>(turnable)});
    }
    return CuttingJob({MainPaneStock(mainWidth, mainHeight)}, std::move(parts), {sawWidth});
}

// The same job cut with another saw.
inline CuttingJob WithSaw(const CuttingJob& job, float sawWidth) {
    return CuttingJob(job.Stock(), std::vector<Part>(job.Parts().begin(), job.Parts().end()),
                      {sawWidth});
}

} // namespace lumisect::test
