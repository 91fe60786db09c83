/*
 * Frees paragraph content, copies run properties and reads a few property elements from their
 * attributes. Release descends from paragraphs through their items to runs, links and bookmarks,
 * and loops along next so that a long list does not deepen the stack. Copying relies on
 * zero-filled records: a half-made copy holds null in the slots not yet reached, so the ordinary
 * Release can undo it. The readers write into slots where 0 still means that the property was
 * absent.
 */
#include "paragraph.h"

#include <cstdlib>

#include "attributes.h"
#include "drawings.h"
#include "records.h"

namespace word2 {

void Release(Paragraph *paragraph) {
    while (paragraph) {
        Paragraph *next = paragraph->next;
        Release(paragraph->pPr);
        for (ContentItem *item = paragraph->firstItem; item;) {
            ContentItem *following = item->next;
            void *payload = item->payload;
            item->payload = nullptr;
            // The payload is untyped, so kind alone selects the cast and must match the record
            // that was appended. A run freed here takes the runs linked through its next with it,
            // so those must not be held by other items as well.
            if (item->kind == ContentItemRun)
                Release(static_cast<Run *>(payload));
            else if (item->kind == ContentItemHyperlink)
                Release(static_cast<Hyperlink *>(payload));
            else if (item->kind == ContentItemBookmark)
                Release(static_cast<Bookmark *>(payload));
            std::free(item);
            item = following;
        }
        std::free(paragraph);
        paragraph = next;
    }
}

void Release(Run *run) {
    while (run) {
        Run *next = run->next;
        Release(run->rPr);
        std::free(run->text);
        std::free(run->space);
        std::free(run->brType);
        Release(run->drawing);
        std::free(run);
        run = next;
    }
}

void Release(Hyperlink *link) {
    if (!link) return;
    std::free(link->rId);
    std::free(link->anchor);
    Release(link->firstRun);
    std::free(link);
}

void Release(Bookmark *bookmark) {
    if (!bookmark) return;
    std::free(bookmark->name);
    std::free(bookmark);
}

void Release(Spacing *spacing) {
    if (!spacing) return;
    std::free(spacing->lineRule);
    std::free(spacing);
}

void Release(Color *color) {
    if (!color) return;
    std::free(color->themeColor);
    std::free(color->themeShade);
    std::free(color->val);
    std::free(color);
}

void Release(TabStop *tab) {
    if (!tab) return;
    std::free(tab->pos);
    std::free(tab->val);
    std::free(tab);
}

void Release(Tabs *tabs) {
    if (!tabs) return;
    Release(tabs->tab);
    std::free(tabs);
}

void Release(Indent *indent) { std::free(indent); }

void Release(NumberingReference *reference) { std::free(reference); }

void Release(ParagraphProperties *properties) {
    if (!properties) return;
    std::free(properties->pStyle);
    Release(properties->spacing);
    Release(properties->tabs);
    Release(properties->ind);
    Release(properties->numPr);
    std::free(properties);
}

void Release(RunProperties *properties) {
    if (!properties) return;
    std::free(properties->rStyle);
    std::free(properties->u);
    std::free(properties->vertAlign);
    Release(properties->color);
    std::free(properties);
}

namespace {

// A zero-filled payload with its content item, appended to the paragraph.
template <class T>
T *AppendItem(Paragraph *paragraph, int32_t kind) {
    return AppendContentItem<T>(paragraph->firstItem, paragraph->lastItem, paragraph->itemCount, kind);
}

}  // namespace

Run *AppendRunItem(Paragraph *paragraph) { return AppendItem<Run>(paragraph, ContentItemRun); }

Hyperlink *AppendHyperlinkItem(Paragraph *paragraph) { return AppendItem<Hyperlink>(paragraph, ContentItemHyperlink); }

Bookmark *AppendBookmarkItem(Paragraph *paragraph) { return AppendItem<Bookmark>(paragraph, ContentItemBookmark); }

namespace {

// Copies an owned string slot, counting it; false when refused.
bool CopySlot(char *&to, const char *from, int32_t *made) {
    // An absent string counts as success and leaves the slot null, so only a refused allocation
    // stops the copy.
    if (!from) return true;
    if (!(to = CopyString(from))) return false;
    ++*made;
    return true;
}

Color *CopyColor(const Color *from, int32_t *made) {
    Color *color = NewRecord<Color>();
    if (!color) return nullptr;
    ++*made;
    if (CopySlot(color->val, from->val, made) && CopySlot(color->themeShade, from->themeShade, made) &&
        CopySlot(color->themeColor, from->themeColor, made))
        return color;
    // The strings copied so far go with the color; made is left too high here, and
    // CopyRunProperties resets it to 0.
    Release(color);
    return nullptr;
}

}  // namespace

// Every field of the record: a field added to RunProperties is added here.
RunProperties *CopyRunProperties(const RunProperties *from, int32_t *made) {
    *made = 0;
    if (!from) return nullptr;
    RunProperties *copy = NewRecord<RunProperties>();
    if (!copy) return nullptr;
    *made = 1;
    // Plain values are assigned directly; the strings and the color below need their own
    // allocations because both records release theirs separately.
    copy->b = from->b;
    copy->sz = from->sz;
    copy->reserved = from->reserved;
    copy->i = from->i;
    copy->strike = from->strike;
    bool whole = CopySlot(copy->rStyle, from->rStyle, made) && CopySlot(copy->u, from->u, made) &&
                 CopySlot(copy->vertAlign, from->vertAlign, made);
    // For a source with rStyle and a color holding only val, made runs 1 for the record, 2 for
    // rStyle, 3 for the color record and 4 for its val.
    if (whole && from->color) whole = (copy->color = CopyColor(from->color, made)) != nullptr;
    if (whole) return copy;
    Release(copy);
    *made = 0;
    return nullptr;
}

// The comparison is exact and case-sensitive, and any text other than the three off words counts
// as on.
int32_t OnOffValue(const char *val) {
    if (!val) return 1;
    return NameIs(val, "0") || NameIs(val, "false") || NameIs(val, "off") ? -1 : 1;
}

void ReadOnOff(int32_t &slot, Attributes attrs) { slot = OnOffValue(FirstAttribute(attrs, "w:val")); }

void ReadStrike(int32_t &slot, Attributes attrs) {
    const int32_t value = OnOffValue(FirstAttribute(attrs, "w:val"));
    // An off value is stored only while the slot is still 0. Off then on goes 0, -1, 1; on then
    // off stays at 1, so the order of the two elements does not matter.
    if (value == 1 || slot == 0) slot = value;
}

void ReadIndent(Indent *indent, Attributes attrs, bool complete) {
    const char *value = nullptr;
    // The search ends at the earlier of the two names, so w:start="720" followed by w:left="360"
    // sets start and leaves left untouched. With neither present the record is unchanged.
    switch (FirstOfTwo(attrs, "w:left", "w:start", &value)) {
        case 0: indent->left = ParseNumber(value, MeasureUnit::Twips, complete); break;
        case 1: indent->start = ParseNumber(value, MeasureUnit::Twips, complete); break;
        default: break;
    }
}

void ReadOutlineLevel(ParagraphProperties *properties, Attributes attrs) {
    EveryAttribute(attrs, "w:val", [&](const char *value) {
        // The flag tells an explicit level 0 from a zero-filled record. If w:val is repeated, the
        // last one wins.
        properties->hasOutlineLvl = 1;
        properties->outlineLvl = ParseInt32(value);
    });
}

}  // namespace word2
