#include "optimizer/CuttingJob.h"

#include <utility>

namespace lumisect {

namespace {

// The factor of the smallest part's area below which a scrap does not count; the constant is
// the float nearest to 0.2, as the threshold has always been computed.
constexpr float kThresholdFactor = 0.2f;

} // namespace

StockKind MainPaneStock(float width, float height) {
    StockKind kind;
    kind.width = width;
    kind.height = height;
    kind.cost = static_cast<double>(width) * static_cast<double>(height);
    return kind;
}

CuttingJob::CuttingJob(std::vector<StockKind> stock, std::vector<Part> parts, CuttingRules rules,
                       std::vector<std::string> references)
    : m_stock(std::move(stock)), m_parts(std::move(parts)), m_references(std::move(references)),
      m_rules(rules) {
    if (m_stock.empty()) {
        m_stock.push_back(MainPaneStock(0, 0));
    }
    double smallest = 0;
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        Part& part = m_parts[i];
        part.order = static_cast<std::int16_t>(i + 1);
        if (part.width == part.height) {
            part.rotationAllowed = 0;
        }
        const double area = static_cast<double>(part.width) * static_cast<double>(part.height);
        if (i == 0 || area < smallest) {
            smallest = area;
        }
    }
    if (!m_parts.empty()) {
        m_fScrapThreshold = static_cast<float>(smallest * static_cast<double>(kThresholdFactor));
    }
}

const std::string& CuttingJob::ReferenceOf(int order) const {
    static const std::string none;
    const auto index = static_cast<std::size_t>(order - 1);
    return index < m_references.size() ? m_references[index] : none;
}

} // namespace lumisect
