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

bool Equals(const char *a, const char *b) { return a && b && !std::strcmp(a, b); }

// Style names compare as Word shows them: without regard to case.
bool NameIs(const char *name, const char *wanted) {
    if (!name) return false;
    for (; *name && *wanted; ++name, ++wanted)
        if (std::tolower(static_cast<unsigned char>(*name)) != std::tolower(static_cast<unsigned char>(*wanted)))
            return false;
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

}  // namespace

void DocumentLookups::BeginDocument(const DocumentView &view) {
    documentPart_ = view.documentPart;
    stylesPart_ = view.stylesPart;
    numberingPart_ = view.numberingPart;
    defaultParagraphStyle_ = nullptr;
    stylesById_.clear();
    roles_.clear();
    emphases_.clear();
    if (!stylesPart_) return;
    for (const Style *style = stylesPart_->firstStyle; style; style = style->next) {
        if (!defaultParagraphStyle_ && Equals(style->type, "paragraph") && IsTrue(style->defaultFlag))
            defaultParagraphStyle_ = style;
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
    if (paragraph.pPr && paragraph.pPr->pStyle) return StyleById(paragraph.pPr->pStyle);
    return defaultParagraphStyle_;
}

const Style *DocumentLookups::Parent(const Style *style) const {
    return StyleById(style->basedOn);
}

ParagraphRole DocumentLookups::RoleOf(const Paragraph &paragraph) const {
    const Style *own = ParagraphStyle(paragraph);
    if (!own) return ParagraphRole::Text;
    auto known = roles_.find(own);
    if (known != roles_.end()) return known->second;
    ParagraphRole role = ParagraphRole::Text;
    int hops = 0;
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
    roles_.emplace(own, role);
    return role;
}

Emphasis DocumentLookups::StyleEmphasis(const Style *own) const {
    auto known = emphases_.find(own);
    if (known != emphases_.end()) return known->second;
    Emphasis emphasis;
    int hops = 0;
    for (const Style *style = own; style && hops < kMaxStyleChain; ++hops, style = Parent(style)) {
        if (NameIs(style->name, "Strong") || (style->rPr && style->rPr->b)) emphasis.marks |= kBold;
        if (NameIs(style->name, "Emphasis")) emphasis.marks |= kItalic;
        if (NameIsOneOf(style->name, {"Verbatim Char", "Source Code", "HTML Code", "HTML Typewriter"}))
            emphasis.code = true;
    }
    emphases_.emplace(own, emphasis);
    return emphasis;
}

Emphasis DocumentLookups::RunEmphasis(const Run &run) const {
    const Style *style = run.rPr ? StyleById(run.rPr->rStyle) : nullptr;
    return style ? StyleEmphasis(style) : Emphasis{};
}

int DocumentLookups::OutlineLevel(const Paragraph &paragraph) const {
    int level = -1;
    if (paragraph.pPr && paragraph.pPr->hasOutlineLvl) {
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
    if (numId == 0) return list;
    list.abstract = service_->FindAbstractNumbering(numberingPart_, numId);
    if (!list.abstract) return list;
    for (const NumberingLevel *level = list.abstract->firstLevel; level; level = level->next)
        if (level->ilvl == list.ilvl) {
            list.level = level;
            break;
        }
    const char *format = list.level ? list.level->numFmt : nullptr;
    if (Equals(format, "none")) return list;  // a level that shows no marker reads as a plain paragraph
    list.inList = true;
    list.bullet = !list.level || Equals(format, "bullet");
    return list;
}

const char *DocumentLookups::HyperlinkTarget(const Hyperlink &link) const {
    if (!link.rId || !documentPart_) return nullptr;
    const Relationship *relationship = service_->FindRelationshipById(documentPart_, link.rId);
    if (!relationship || !relationship->target || !*relationship->target) return nullptr;
    return relationship->target;
}

namespace {
// The library's strings go back to its own allocator.
struct StringRelease {
    Word2Service *service;
    void operator()(char *string) const { service->ReleaseString(string); }
};
}  // namespace

std::string DocumentLookups::ImageFile(const Drawing &drawing) const {
    if (!documentPart_) return "";
    const char *id = service_->GetInlineImageId(const_cast<Drawing *>(&drawing));
    if (!id) id = drawing.embed;  // an anchored picture
    if (!id) return "";
    const Relationship *relationship = service_->FindRelationshipById(documentPart_, id);
    if (!relationship || !Equals(relationship->type, ZD_WORD2_REL_IMAGE) || !relationship->target ||
        !*relationship->target)
        return "";
    // The part's path in the package, as the image extraction builds it.
    std::string target = relationship->target;
    std::string partPath = target[0] == '/' ? target.substr(1)
                                            : std::string(documentPart_->folder ? documentPart_->folder : "") + target;
    if (partPath.empty() || LeavesFolder(partPath)) return "";
    std::unique_ptr<char, StringRelease> file(service_->GetOutputPath(service_, partPath.c_str()), StringRelease{service_});
    if (!file) return "";
    std::string path = file.get();
    file.reset();
    std::error_code error;
    if (!std::filesystem::is_regular_file(FsPath(path), error)) return "";
    return path;
}

const char *DocumentLookups::Description(const Drawing &drawing) {
    const PictureProperties *properties = PictureOf(drawing.inlinePlacement);
    if (!properties) properties = PictureOf(drawing.anchorPlacement);
    return properties ? properties->descr : nullptr;
}

}  // namespace word2tool
