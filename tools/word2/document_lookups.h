// What a host works out from the records with the service's lookups:
// the outline level and the list of a paragraph through its style chain,
// the target of a hyperlink, and the extracted file of a picture.
#ifndef WORD2_TOOL_DOCUMENT_LOOKUPS_H
#define WORD2_TOOL_DOCUMENT_LOOKUPS_H

#include <cstdint>
#include <string>
#include <unordered_map>

#include "ZD_Word2.h"

namespace word2tool {

struct ListMembership {
    bool inList = false;
    bool bullet = false;
    int32_t ilvl = 0;                                // the paragraph's level, as written
    const AbstractNumbering *abstract = nullptr;     // the definition the level belongs to
    const NumberingLevel *level = nullptr;           // null when the definition lacks that level
};

// How a run's text shows: the emphasis marks Markdown can spell, and whether
// it is code. Marks are bits so that spans can be compared and merged.
enum EmphasisMark : unsigned { kBold = 1, kItalic = 2, kStrike = 4, kSuperscript = 8, kSubscript = 16 };
struct Emphasis {
    unsigned marks = 0;
    bool code = false;
    bool operator==(const Emphasis &other) const { return marks == other.marks && code == other.code; }
};

// What a paragraph is by its style: ordinary text, a quotation or code.
enum class ParagraphRole { Text, Quote, Code };

class DocumentLookups {
public:
    explicit DocumentLookups(Word2Service *service) : service_(service) {}

    // Takes the part records of the view handed to onBeginDocument.
    void BeginDocument(const DocumentView &view);

    // 0 for a top-level heading, -1 when the paragraph is no heading. The
    // paragraph's own "w:outlineLvl" wins over its style's; a style without
    // one takes its basedOn parent's.
    int OutlineLevel(const Paragraph &paragraph) const;

    // The numbering reference of the paragraph, else of its style chain,
    // resolved to its abstract definition and level. numId 0 means no list.
    ListMembership ListOf(const Paragraph &paragraph) const;

    // The paragraph's role by the names of its style and that style's basedOn chain.
    ParagraphRole RoleOf(const Paragraph &paragraph) const;

    // The emphasis a run shows. Today's records give a run only its character
    // style (on hyperlink runs), so the emphasis comes from that style's chain;
    // the run's own properties, once recorded, go here first.
    Emphasis RunEmphasis(const Run &run) const;

    // The hyperlink's relationship target, or null.
    const char *HyperlinkTarget(const Hyperlink &link) const;

    // The extracted image file of a picture as GetOutputPath names it, or an
    // empty string when the picture has no file on disk (linked picture, no
    // image relationship, a target leaving the package folder, missing part).
    std::string ImageFile(const Drawing &drawing) const;

    // The picture's description (alternative text), or null.
    static const char *Description(const Drawing &drawing);

private:
    const Style *ParagraphStyle(const Paragraph &paragraph) const;
    const Style *Parent(const Style *style) const;
    const Style *StyleById(const char *id) const;
    Emphasis StyleEmphasis(const Style *style) const;

    Word2Service *service_;
    DocumentPart *documentPart_ = nullptr;
    StylesPart *stylesPart_ = nullptr;
    NumberingPart *numberingPart_ = nullptr;
    const Style *defaultParagraphStyle_ = nullptr;
    // Style ids to styles (the first of an id, as the service finds it) and
    // what each style was found to mean: bounded by the styles part.
    std::unordered_map<std::string, const Style *> stylesById_;
    mutable std::unordered_map<const Style *, ParagraphRole> roles_;
    mutable std::unordered_map<const Style *, Emphasis> emphases_;
};

}  // namespace word2tool

#endif
