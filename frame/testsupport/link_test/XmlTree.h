// An exchange file (UTF-8 text) as a tree of elements, for tests that reason about its figures
// rather than compare its bytes. The files are the programs' own: elements, attributes, text,
// the five entities and character references; no DTD, no CDATA.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/mbcs.h"

namespace link_test {

// ParseXml builds a tree of XmlNode values in one left-to-right scan, keeping a stack of the
// elements still open. Each node owns its children, and the caller owns the root. Character data
// and attribute values pass through Unescape before they are stored. The lookups on a node only
// read the finished tree, and Figure reads a whole number from a text or attribute value taken
// from it.
struct XmlNode {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;  // the element's own text, entities resolved
    std::vector<std::unique_ptr<XmlNode>> children;

    // Answers a pointer into the node's own list, valid while the node lives; with a repeated key
    // the first one wins.
    const std::string* Attribute(std::string_view key) const {
        for (const auto& [k, v] : attributes) {
            if (k == key) return &v;
        }
        return nullptr;
    }
    // The first direct child of that name; Children gathers every direct match in document order.
    const XmlNode* Child(std::string_view childName) const {
        for (const auto& c : children) {
            if (c->name == childName) return c.get();
        }
        return nullptr;
    }
    std::vector<const XmlNode*> Children(std::string_view childName) const {
        std::vector<const XmlNode*> found;
        for (const auto& c : children) {
            if (c->name == childName) found.push_back(c.get());
        }
        return found;
    }
    // The first element of that name at any depth below (depth first), or null.
    const XmlNode* Find(std::string_view childName) const {
        // Each child's subtree is searched before the next sibling is looked at, so in
        // <a><b><c/></b><c/></a> Find("c") on a answers the c inside b.
        for (const auto& c : children) {
            if (c->name == childName) return c.get();
            if (const XmlNode* below = c->Find(childName)) return below;
        }
        return nullptr;
    }
    template <class F>
    void Walk(F&& visit) const {
        // Visits this node first, then each subtree in document order (pre-order).
        visit(*this);
        for (const auto& c : children) c->Walk(visit);
    }
};

// A figure of a file: empty text is 0, as the forms read it; text that is no whole number is
// no figure.
inline std::optional<std::int64_t> Figure(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // Spaces and tabs are trimmed at both ends first, so " -42 " reads as -42, while a lone "-" is
    // no figure.
    if (text.empty()) return 0;
    bool negative = false;
    if (text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // At most 18 digits keeps the value below 10^18, inside the int64 range while it accumulates.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

namespace xml_detail {

inline std::string Unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        // Without a closing ';' the rest is copied as it stands.
        const std::size_t end = s.find(';', i);
        if (end == std::string_view::npos) {
            out += s.substr(i);
            break;
        }
        // A named entity other than these five adds nothing to the output.
        const std::string_view entity = s.substr(i + 1, end - i - 1);
        if (entity == "amp")
            out += '&';
        else if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (!entity.empty() && entity[0] == '#') {
            // &#x41; is read in base 16 from "41" and &#65; in base 10 from "65"; both give code
            // point 65, which is handed to cp932::AppendUtf8.
            const bool hex = entity.size() > 1 && (entity[1] == 'x' || entity[1] == 'X');
            cp932::AppendUtf8(
                out, static_cast<char32_t>(std::stoul(std::string(entity.substr(hex ? 2 : 1)),
                                                      nullptr, hex ? 16 : 10)));
        }
        // The loop's ++i then steps past the ';'.
        i = end;
    }
    return out;
}

}  // namespace xml_detail

// The root element of `text`, or null when the text is not a document of this shape.
inline std::unique_ptr<XmlNode> ParseXml(std::string_view text) {
    std::vector<XmlNode*> open;
    std::unique_ptr<XmlNode> root;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t lt = text.find('<', at);
        if (lt == std::string_view::npos) break;
        // Text between tags joins the innermost open element's text, so text split by a child is
        // concatenated; text outside the root element is dropped.
        if (!open.empty()) open.back()->text += xml_detail::Unescape(text.substr(at, lt - at));
        const std::size_t gt = text.find('>', lt);
        if (gt == std::string_view::npos) return nullptr;
        std::string_view tag = text.substr(lt + 1, gt - lt - 1);
        at = gt + 1;
        // Declarations and comments are passed over whole.
        if (tag.starts_with('?') || tag.starts_with('!')) continue;
        if (tag.starts_with('/')) {
            // A closing tag must name the innermost open element, or the text is rejected.
            if (open.empty() || open.back()->name != tag.substr(1)) return nullptr;
            open.pop_back();
            continue;
        }
        const bool empty = tag.ends_with('/');
        if (empty) tag.remove_suffix(1);
        auto node = std::make_unique<XmlNode>();
        std::size_t i = 0;
        // The name runs up to the first space, tab or line break.
        while (i < tag.size() && tag[i] != ' ' && tag[i] != '\t' && tag[i] != '\r' &&
               tag[i] != '\n') {
            ++i;
        }
        node->name = std::string(tag.substr(0, i));
        while (i < tag.size()) {
            const std::size_t eq = tag.find('=', i);
            if (eq == std::string_view::npos) break;
            std::string_view key = tag.substr(i, eq - i);
            while (!key.empty() && (key.front() == ' ' || key.front() == '\t')) {
                key.remove_prefix(1);
            }
            // The character right after '=' is taken as the quote, single or double, and the value
            // runs to its next occurrence.
            const char quote = tag[eq + 1];
            const std::size_t close = tag.find(quote, eq + 2);
            if (close == std::string_view::npos) return nullptr;
            node->attributes.emplace_back(std::string(key),
                                          xml_detail::Unescape(tag.substr(eq + 2, close - eq - 2)));
            i = close + 1;
        }
        // The pointer stays valid after the move because the node itself lives on the heap, owned
        // by the unique_ptr.
        XmlNode* raw = node.get();
        if (open.empty()) {
            // A second top-level element means the text is no document.
            if (root) return nullptr;
            root = std::move(node);
        } else {
            open.back()->children.push_back(std::move(node));
        }
        if (!empty) open.push_back(raw);
    }
    // An element still open at the end rejects the whole text.
    if (!open.empty()) return nullptr;
    return root;
}

}  // namespace link_test
