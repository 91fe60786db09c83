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
    int32_t numId = 0;                               // the instance the paragraph names
    int32_t ilvl = 0;                                // the paragraph's level, as written
    const AbstractNumbering *abstract = nullptr;     // the definition the level belongs to
    const NumberingLevel *level = nullptr;           // the instance's overriding level, else the
                                                     // definition's; null when both lack it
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

    // The emphasis a run shows. Each mark is decided by the run's own
    // properties (on, or explicitly off), else by the nearest style of its
    // character style's basedOn chain that sets it ("Strong" is bold,
    // "Emphasis" italic by name); inline code by the chain's names.
    Emphasis RunEmphasis(const Run &run) const;

    // The hyperlink's destination: the relationship's target with "#anchor"
    // after it, "#anchor" alone for an internal link; empty when neither.
    std::string HyperlinkTarget(const Hyperlink &link) const;

    // The instance of a numId (with its overrides), or null.
    const NumberingInstance *Instance(int32_t numId) const;

    // The note a run refers to, or null.
    const Note *NoteOf(const Run &run) const;

    // Relationships (hyperlinks, pictures) resolve in this part: the main
    // part, or a notes part while its notes are written.
    void UseRelationshipsOf(DocumentPart *part) { relationshipsPart_ = part ? part : documentPart_; }

    // The extracted image file of a picture as GetOutputPath names it, or an
    // empty string when the picture has no file on disk (linked picture, no
    // image relationship, a target leaving the package folder, missing part).
    std::string ImageFile(const Drawing &drawing) const;

    // The picture's alternative text as the user typed it: the drawing's
    // "descr", else its "title", else null (never the file's name). The
    // exact reading fills neither: there the picture's own "descr" stands in
    // when pictureDescription is set.
    static const char *Description(const Drawing &drawing, bool pictureDescription);

private:
    const Style *ParagraphStyle(const Paragraph &paragraph) const;
    const Style *Parent(const Style *style) const;
    const Style *StyleById(const char *id) const;
    // The marks a character style's chain turns on, and those it sets at all.
    struct StyleMarks {
        Emphasis on;
        unsigned set = 0;
    };
    StyleMarks StyleEmphasis(const Style *style) const;

    Word2Service *service_;
    DocumentPart *documentPart_ = nullptr;
    DocumentPart *relationshipsPart_ = nullptr;
    StylesPart *stylesPart_ = nullptr;
    NumberingPart *numberingPart_ = nullptr;
    const Style *defaultParagraphStyle_ = nullptr;
    // Style ids to styles (the first of an id, as the service finds it) and
    // what each style was found to mean: bounded by the styles part.
    std::unordered_map<std::string, const Style *> stylesById_;
    mutable std::unordered_map<const Style *, ParagraphRole> roles_;
    mutable std::unordered_map<const Style *, StyleMarks> emphases_;
};

}  // namespace word2tool

#endif
