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
    // Most names hold no token at all: a name without any token's first byte is kept as it is,
    // which spares the ledger a comparison of every token at every character of every line.
    bool starts[256] = {};
    for (std::string_view token : tokens) {
        if (!token.empty()) starts[static_cast<unsigned char>(token.front())] = true;
    }
    bool any = false;
    for (char c : name) {
        if (starts[static_cast<unsigned char>(c)]) {
            any = true;
            break;
        }
    }
    if (!any) return std::string(name);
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
