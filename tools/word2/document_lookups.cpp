/*
 * Resolves what a paragraph, run, link or picture means by following style ids, numbering
 * references and relationship ids through the current document's records. BeginDocument has to
 * come first: it stores the part pointers and indexes the styles, and the other lookups read that
 * state. Style questions climb the basedOn chain from the nearest style outwards, and role and
 * emphasis are remembered per style so that later paragraphs and runs skip the climb. Numbering,
 * relationships, notes and output paths are asked of the service. Missing records give neutral
 * answers such as null, -1 or an empty string.
 */
#include "document_lookups.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "platform.h"

namespace word2tool {

namespace {

// A basedOn chain longer than this is taken for a loop.
constexpr int kMaxStyleChain = 32;

bool IsTrue(const char *flag) {
    return flag && (!std::strcmp(flag, "1") || !std::strcmp(flag, "true") || !std::strcmp(flag, "on"));
}

// Two nulls do not count as equal, so an absent attribute matches nothing.
bool Equals(const char *a, const char *b) { return a && b && !std::strcmp(a, b); }

// Style names compare as Word shows them: without regard to case.
bool NameIs(const char *name, const char *wanted) {
    if (!name) return false;
    for (; *name && *wanted; ++name, ++wanted)
        if (std::tolower(static_cast<unsigned char>(*name)) != std::tolower(static_cast<unsigned char>(*wanted)))
            return false;
    // Both strings must end together; otherwise "Quote" would also match a longer name that merely
    // starts with it.
    return !*name && !*wanted;
}

bool NameIsOneOf(const char *name, std::initializer_list<const char *> names) {
    for (const char *wanted : names)
        if (NameIs(name, wanted)) return true;
    return false;
}

// A ".." segment would name a file outside the document's output folder; the
// library does not extract such a part, so there is nothing to link to.
bool LeavesFolder(const std::string &path) {
    // Whole segments between either kind of slash are compared: "media/../x" is caught at its
    // second segment, while "a..b/x" passes because the dots are only part of a name.
    std::string::size_type start = 0;
    while (start <= path.size()) {
        std::string::size_type end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

const PictureProperties *PictureOf(const DrawingPlacement *placement) {
    if (!placement || !placement->graphic || !placement->graphic->graphicData) return nullptr;
    const Picture *picture = placement->graphic->graphicData->picture;
    if (!picture || !picture->nvPicPr) return nullptr;
    return picture->nvPicPr->cNvPr;
}

const char *NonEmpty(const char *text) { return text && *text ? text : nullptr; }

// The alternative text of a placement's drawing properties.
const char *AlternativeText(const DrawingPlacement *placement) {
    if (!placement || !placement->docPr) return nullptr;
    const char *descr = NonEmpty(placement->docPr->descr);
    return descr ? descr : NonEmpty(placement->docPr->title);
}

// The marks a set of run properties turns on, and those it sets on or off.
void ReadMarks(const RunProperties *properties, unsigned &on, unsigned &set) {
    if (!properties) return;
    // A value has three states: 0 says nothing, positive is on, negative is off. On and off both
    // claim the mark in set, so a later call for a style farther up the chain cannot change it.
    auto onOff = [&](int32_t value, unsigned mark) {
        if (!value || (set & mark)) return;
        set |= mark;
        if (value > 0) on |= mark;
    };
    onOff(properties->b, kBold);
    onOff(properties->i, kItalic);
    onOff(properties->strike, kStrike);
    // "baseline" (or any other value) sets the position back to normal.
    if (properties->vertAlign && !(set & (kSuperscript | kSubscript))) {
        // The two positions are claimed as one decision: after a nearer "subscript", a parent's
        // "superscript" is ignored and the text cannot end up as both.
        set |= kSuperscript | kSubscript;
        if (Equals(properties->vertAlign, "superscript")) on |= kSuperscript;
        else if (Equals(properties->vertAlign, "subscript")) on |= kSubscript;
    }
}

}  // namespace

void DocumentLookups::BeginDocument(const DocumentView &view) {
    documentPart_ = relationshipsPart_ = view.documentPart;
    stylesPart_ = view.stylesPart;
    numberingPart_ = view.numberingPart;
    defaultParagraphStyle_ = nullptr;
    // The index and both caches hold pointers into the previous document's records, so they are
    // emptied even when the new document has no styles part.
    stylesById_.clear();
    roles_.clear();
    emphases_.clear();
    if (!stylesPart_) return;
    for (const Style *style = stylesPart_->firstStyle; style; style = style->next) {
        if (!defaultParagraphStyle_ && Equals(style->type, "paragraph") && IsTrue(style->defaultFlag))
            defaultParagraphStyle_ = style;
        // emplace leaves an existing entry alone, which is what keeps the first style of a
        // duplicated id; an assignment would keep the last.
        if (style->styleId) stylesById_.emplace(style->styleId, style);
    }
}

const Style *DocumentLookups::StyleById(const char *id) const {
    if (!id) return nullptr;
    auto found = stylesById_.find(id);
    return found == stylesById_.end() ? nullptr : found->second;
}

const Style *DocumentLookups::ParagraphStyle(const Paragraph &paragraph) const {
    if (!stylesPart_) return nullptr;
    // A named style that the styles part lacks gives null, not the default style.
    if (paragraph.pPr && paragraph.pPr->pStyle) return StyleById(paragraph.pPr->pStyle);
    return defaultParagraphStyle_;
}

const Style *DocumentLookups::Parent(const Style *style) const {
    // The style must not be null. A missing or unknown basedOn id gives null, which ends the
    // callers' loops.
    return StyleById(style->basedOn);
}

ParagraphRole DocumentLookups::RoleOf(const Paragraph &paragraph) const {
    const Style *own = ParagraphStyle(paragraph);
    if (!own) return ParagraphRole::Text;
    auto known = roles_.find(own);
    if (known != roles_.end()) return known->second;
    ParagraphRole role = ParagraphRole::Text;
    int hops = 0;
    // The nearest matching name ends the climb, so a style "Code" based on "Quote" is code.
    for (const Style *style = own; style && hops < kMaxStyleChain; ++hops, style = Parent(style)) {
        if (NameIsOneOf(style->name, {"Quote", "Intense Quote", "Block Text"})) {
            role = ParagraphRole::Quote;
            break;
        }
        if (NameIsOneOf(style->name, {"Source Code", "HTML Preformatted", "Plain Text", "Code"})) {
            role = ParagraphRole::Code;
            break;
        }
    }
    // Stored under the paragraph's own style, not the ancestor that matched, and also when the
    // answer is plain text, so each style is climbed once per document.
    roles_.emplace(own, role);
    return role;
}

DocumentLookups::StyleMarks DocumentLookups::StyleEmphasis(const Style *own) const {
    auto known = emphases_.find(own);
    if (known != emphases_.end()) return known->second;
    StyleMarks marks;
    int hops = 0;
    for (const Style *style = own; style && hops < kMaxStyleChain; ++hops, style = Parent(style)) {
        // The nearest style that sets a mark decides it.
        ReadMarks(style->rPr, marks.on.marks, marks.set);
        // The names are looked at after the style's own properties: a style called "Strong" that
        // explicitly turns bold off has already claimed the mark and stays unbolded.
        if (NameIs(style->name, "Strong") && !(marks.set & kBold)) marks.on.marks |= kBold, marks.set |= kBold;
        if (NameIs(style->name, "Emphasis") && !(marks.set & kItalic))
            marks.on.marks |= kItalic, marks.set |= kItalic;
        // Code has no "off" state, so one matching name anywhere in the chain is enough.
        if (NameIsOneOf(style->name, {"Verbatim Char", "Source Code", "HTML Code", "HTML Typewriter"}))
            marks.on.code = true;
    }
    emphases_.emplace(own, marks);
    return marks;
}

Emphasis DocumentLookups::RunEmphasis(const Run &run) const {
    Emphasis emphasis;
    unsigned set = 0;
    ReadMarks(run.rPr, emphasis.marks, set);
    const Style *style = run.rPr ? StyleById(run.rPr->rStyle) : nullptr;
    if (!style) return emphasis;
    StyleMarks inherited = StyleEmphasis(style);
    // Marks the run has decided itself are masked out. With bold explicitly off in the run and a
    // "Strong" style, set holds kBold, so the inherited 1 & ~1 adds nothing.
    emphasis.marks |= inherited.on.marks & ~set;
    emphasis.code = inherited.on.code;
    return emphasis;
}

int DocumentLookups::OutlineLevel(const Paragraph &paragraph) const {
    int level = -1;
    if (paragraph.pPr && paragraph.pPr->hasOutlineLvl) {
        // The paragraph's own value closes the question even when it is 9: the result is then -1,
        // although the style may be a heading.
        level = paragraph.pPr->outlineLvl;
    } else {
        const Style *style = ParagraphStyle(paragraph);
        for (int hops = 0; style && hops < kMaxStyleChain; ++hops, style = Parent(style))
            if (style->pPr && style->pPr->hasOutlineLvl) {
                level = style->pPr->outlineLvl;
                break;
            }
    }
    // Levels 0 to 8 are headings; 9 is the body-text level.
    return level >= 0 && level <= 8 ? level : -1;
}

ListMembership DocumentLookups::ListOf(const Paragraph &paragraph) const {
    ListMembership list;
    if (!numberingPart_) return list;
    int32_t numId = 0;
    const NumberingReference *own = paragraph.pPr ? paragraph.pPr->numPr : nullptr;
    if (own) {
        numId = own->numId;
        list.ilvl = own->ilvl;
    } else {
        const Style *style = ParagraphStyle(paragraph);
        for (int hops = 0; style && hops < kMaxStyleChain; ++hops, style = Parent(style))
            if (style->pPr && style->pPr->numPr) {
                numId = style->pPr->numPr->numId;
                break;
            }
    }
    // A numId of 0 on the paragraph itself also ends here, without asking the style, so a
    // paragraph can opt out of the list its style would give it.
    if (numId == 0) return list;
    list.numId = numId;
    list.abstract = service_->FindAbstractNumbering(numberingPart_, numId);
    // An unresolved definition leaves inList false, although numId is already filled in.
    if (!list.abstract) return list;
    if (const NumberingInstance *instance = Instance(numId))
        for (const NumberingOverride *override = instance->firstOverride; override; override = override->next)
            if (override->ilvl == list.ilvl && override->lvl) {
                // An override without a level record of its own, such as one that only changes the
                // start, is passed over; the definition's level is then used below.
                list.level = override->lvl;
                break;
            }
    for (const NumberingLevel *level = list.abstract->firstLevel; level && !list.level; level = level->next)
        if (level->ilvl == list.ilvl) {
            list.level = level;
            break;
        }
    const char *format = list.level ? list.level->numFmt : nullptr;
    if (Equals(format, "none")) return list;  // a level that shows no marker reads as a plain paragraph
    list.inList = true;
    // With no level record there is no number format to follow, so the paragraph still counts as a
    // list item and shows as a bullet.
    list.bullet = !list.level || Equals(format, "bullet");
    return list;
}

std::string DocumentLookups::HyperlinkTarget(const Hyperlink &link) const {
    std::string target;
    if (link.rId && relationshipsPart_) {
        const Relationship *relationship = service_->FindRelationshipById(relationshipsPart_, link.rId);
        if (relationship && relationship->target) target = relationship->target;
        // A relationship that cannot be resolved leaves no destination, even
        // with an anchor: the anchor belongs to the missing target.
        if (target.empty()) return target;
    }
    // A target "a.htm" with the anchor "x" becomes "a.htm#x"; without a relationship id only "#x"
    // remains.
    if (NonEmpty(link.anchor)) target += std::string("#") + link.anchor;
    return target;
}

const NumberingInstance *DocumentLookups::Instance(int32_t numId) const {
    return numberingPart_ ? service_->FindNumberingInstance(numberingPart_, numId) : nullptr;
}

const Note *DocumentLookups::NoteOf(const Run &run) const {
    // A noteKind of zero marks a run that refers to no note.
    if (!run.noteKind || !documentPart_) return nullptr;
    return service_->FindNote(documentPart_, run.noteKind, run.noteId);
}

namespace {
// The library's strings go back to its own allocator.
struct StringRelease {
    // Kept in the deleter because a string has to be released through a service, not with delete.
    Word2Service *service;
    void operator()(char *string) const { service->ReleaseString(string); }
};
}  // namespace

std::string DocumentLookups::ImageFile(const Drawing &drawing) const {
    if (!relationshipsPart_) return "";
    const char *id = service_->GetInlineImageId(const_cast<Drawing *>(&drawing));
    if (!id) id = drawing.embed;  // an anchored picture
    if (!id) return "";
    const Relationship *relationship = service_->FindRelationshipById(relationshipsPart_, id);
    if (!relationship || !Equals(relationship->type, ZD_WORD2_REL_IMAGE) || !relationship->target ||
        !*relationship->target)
        return "";
    // The part's path in the package, as the image extraction builds it.
    std::string target = relationship->target;
    const char *folder = relationshipsPart_->folder;
    // A leading slash means the path starts at the package root, so only the slash is dropped.
    // Otherwise the folder is put in front with no separator added, so it has to end in one:
    // "word/" and "media/image1.png" give "word/media/image1.png".
    std::string partPath = target[0] == '/' ? target.substr(1) : std::string(folder ? folder : "") + target;
    // Checked on the joined path and before the service is asked, so a ".." in either the folder
    // or the target is refused.
    if (partPath.empty() || LeavesFolder(partPath)) return "";
    std::unique_ptr<char, StringRelease> file(service_->GetOutputPath(service_, partPath.c_str()), StringRelease{service_});
    if (!file) return "";
    // Copied before the reset below, which gives the library's string back and leaves file empty.
    std::string path = file.get();
    file.reset();
    // With an error code the check does not throw on a file system error; such a file counts as
    // absent.
    std::error_code error;
    if (!std::filesystem::is_regular_file(FsPath(path), error)) return "";
    return path;
}

const char *DocumentLookups::Description(const Drawing &drawing, bool pictureDescription) {
    // Each placement is exhausted before the next, so an inline title is preferred to an anchor's
    // descr. Empty strings are passed over like missing ones. The returned pointer belongs to the
    // drawing's records and must not outlive them.
    const char *text = AlternativeText(drawing.inlinePlacement);
    if (!text) text = AlternativeText(drawing.anchorPlacement);
    if (text || !pictureDescription) return text;
    const PictureProperties *properties = PictureOf(drawing.inlinePlacement);
    if (!properties) properties = PictureOf(drawing.anchorPlacement);
    return properties ? properties->descr : nullptr;
}

}  // namespace word2tool
