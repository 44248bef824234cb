#pragma once
// XML reading over pugixml, for the built-in question lists, which are read by position (the n-th
// child element, the n-th attribute) rather than by name.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace engine {

// Parses text; on bad text (or no root element) logs an error line naming `what` and gives null.
std::unique_ptr<pugi::xml_document> parseXml(std::string_view text, std::string_view what = "XML text");

// The root element of a parsed document (its first child node).
pugi::xml_node xmlRoot(const pugi::xml_document& document);
// The n-th child element from 0, text and other nodes not counted; an empty node when missing.
pugi::xml_node xmlChildElement(pugi::xml_node parent, std::size_t n);
std::size_t xmlChildElementCount(pugi::xml_node parent);
// The n-th attribute from 0; an empty attribute when missing.
pugi::xml_attribute xmlAttribute(pugi::xml_node node, std::size_t n);
// The node's own text (its first text child), spaces and line breaks trimmed from both ends.
std::string xmlTrimmedText(pugi::xml_node node);

}  // namespace engine
