// The records of the public header as JSON, field by field with the header's
// names. A linked list (first.../last.../next) becomes one array named after
// its first field without "first" ("firstItem" -> "items"); its count field
// stays. Strings are copied as bytes; JsonLine makes any byte sequence valid.
#ifndef WORD2_TOOL_RECORDS_JSON_H
#define WORD2_TOOL_RECORDS_JSON_H

#include <string>

#include <nlohmann/json.hpp>

#include "ZD_Word2.h"

namespace word2tool {

using Json = nlohmann::ordered_json;

// Tables nested deeper than this (a table of the body or a note is at level
// 1) are written as {"truncated": true}.
constexpr int kMaxTableNesting = 32;

Json BlockJson(const Block *block);
// The view of a document callback: the part records by path only (they come
// whole in the definition records), the block whole, the previous block by
// its ordinal, the section whole.
Json ViewJson(const DocumentView &view);
Json SectionJson(const Section *section);
Json DocumentPartJson(const DocumentPart *part);  // path, folder, relationships, sections, notes parts
Json NotesPartJson(const NotesPart *notes);        // its own part, kind and notes
Json DocumentRelationshipsJson(const DocumentRelationships *relationships);
Json SectionsJson(const DocumentPart *part);
Json NumberingPartJson(const NumberingPart *numbering);
Json StylesPartJson(const StylesPart *styles);

// One line of JSON: bytes that are not UTF-8 become U+FFFD, control
// characters are escaped, no raw line end can occur.
std::string JsonLine(const Json &value);

}  // namespace word2tool

#endif
