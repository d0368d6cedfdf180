#include "frame/document/ItemTexts.h"

#include "win/mbcs.h"

namespace frame {

std::string YenText(long long tenThousandths) {
    const long long yen = ToYen(tenThousandths);
    return yen == 0 ? std::string() : std::to_string(yen);
}

std::string AmountText(long long tenThousandths) {
    const long long yen = ToYen(tenThousandths);
    if (yen < kLowestAmountYen || yen > kHighestAmountYen) return std::string();
    return YenText(tenThousandths);
}

std::string RemoveNameTokens(std::string_view name, std::span<const std::string_view> tokens) {
    std::string cleaned;
    cleaned.reserve(name.size());
    std::size_t pos = 0;
    while (pos < name.size()) {
        std::string_view rest = name.substr(pos);
        bool skipped = false;
        for (std::string_view token : tokens) {
            if (!token.empty() && rest.starts_with(token)) {
                pos += token.size();
                skipped = true;
                break;
            }
        }
        if (skipped) continue;
        const std::size_t length = cp932::CharLength(name, pos);
        cleaned.append(name.substr(pos, length));
        pos += length;
    }
    return cleaned;
}

}  // namespace frame
