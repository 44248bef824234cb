/*
 * Parses text into a pugixml document owned by the caller and walks it by position. The nodes and
 * attributes handed out are light handles into that document, so it must outlive them.
 */
#include "engine/io/Xml.h"

#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<pugi::xml_document> parseXml(std::string_view text, std::string_view what) {
    auto doc = std::make_unique<pugi::xml_document>();
    // pugixml parses its own copy, so `text` may go away afterwards.
    pugi::xml_parse_result r = doc->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!r) {
        engine::error("Cannot read " + std::string(what) + " as XML: " + r.description() + " at offset " +
                      std::to_string(r.offset));
        return nullptr;
    }
    if (!doc->document_element()) {
        engine::error("Cannot read " + std::string(what) + " as XML: no root element");
        return nullptr;
    }
    return doc;
}

// The default parse options drop declarations, comments and doctypes, which makes the first child
// the root element.
pugi::xml_node xmlRoot(const pugi::xml_document& document) { return document.first_child(); }

pugi::xml_node xmlChildElement(pugi::xml_node parent, std::size_t n) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (n == 0) return c;
        // Counts down on elements alone: for n = 1 in "text, <a>, <b>" this gives <b>.
        --n;
    }
    return {};
}

std::size_t xmlChildElementCount(pugi::xml_node parent) {
    std::size_t n = 0;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) ++n;
    return n;
}

pugi::xml_attribute xmlAttribute(pugi::xml_node node, std::size_t n) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (n == 0) return a;
        --n;
    }
    return {};
}

std::string xmlTrimmedText(pugi::xml_node node) {
    std::string s = node.text().get();
    const char* space = " \t\r\n";
    std::size_t b = s.find_first_not_of(space);
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(space);
    // For " ab " b is 1 and e is 2, so two characters are kept.
    return s.substr(b, e - b + 1);
}

}  // namespace engine
