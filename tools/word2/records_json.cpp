/*
 * Turns the records of a parsed Word document, which are linked by pointers, into JSON values and
 * those into one line of text. Small converters call each other down the pointers: Optional
 * handles a pointer to one record, List a chain joined by next, and Str a C string. Paragraphs,
 * items, rows and cells also hand down a table level, which TableJson uses to stop the recursion.
 * The functions after the unnamed namespace are the entry points for whole records such as a
 * block, a view or a part, and JsonLine writes the finished value as text.
 */
#include "records_json.h"

#include <cstring>

namespace word2tool {

namespace {

// A null pointer becomes JSON null and so stays apart from an empty string. The test has to come
// first because std::string cannot be built from a null pointer.
Json Str(const char *text) { return text ? Json(std::string(text)) : Json(nullptr); }

// Follows next from the first node and converts the nodes in order, so a chain must end in null.
// The converter gets only the node; one that also needs the table level has to capture it in a
// lambda. It is not called with a null node, so a converter used here may read its record without
// a test.
template <typename T, typename Each>
Json List(const T *first, Each each) {
    // Made an array from the start, since a default Json is null: an empty chain is written as []
    // and not as null.
    Json array = Json::array();
    for (const T *node = first; node; node = node->next) array.push_back(each(node));
    return array;
}

// Calls the converter only for a record that is there and gives JSON null otherwise. The enclosing
// object keeps the key either way, so a missing record does not change the set of keys around it.
template <typename T, typename Each>
Json Optional(const T *record, Each each) {
    return record ? each(record) : Json(nullptr);
}

// ---- Paragraph content -----------------------------------------------------

// A table's level counts the tables around it: 1 for a table of the body or a
// note, 2 for a table in one of its cells. Each level adds seven JSON levels
// (rows, row, cells, cell, contents, item, table), so a table deeper than
// kMaxTableNesting is written as {"truncated": true}: a line stays under 256
// JSON levels, which common JSON readers take, and the writer's recursion
// stays shallow whatever the document's depth.
Json TableJson(const Table *t, int level);

Json SpacingJson(const Spacing *s) {
    return Optional(s, [](const Spacing *s) {
        return Json{{"before", s->before}, {"after", s->after}, {"line", s->line}, {"lineRule", Str(s->lineRule)}};
    });
}

// Holds at most one tab stop, written as an object and not as an array. Without a stop the result
// is {"tab": null}, while a null t gives plain null.
Json TabsJson(const Tabs *t) {
    return Optional(t, [](const Tabs *t) {
        return Json{{"tab", Optional(t->tab, [](const TabStop *s) {
                         return Json{{"val", Str(s->val)}, {"pos", Str(s->pos)}};
                     })}};
    });
}

// Shared by paragraphs, numbering levels, styles and the document defaults, so a key changed here
// changes in all four outputs. outlineLvl is copied as it stands even when hasOutlineLvl is false.
Json ParagraphPropertiesJson(const ParagraphProperties *p) {
    return Optional(p, [](const ParagraphProperties *p) {
        return Json{{"outlineLvl", p->outlineLvl},
                    {"hasOutlineLvl", p->hasOutlineLvl},
                    {"contextualSpacing", p->contextualSpacing},
                    {"spacing", SpacingJson(p->spacing)},
                    {"pStyle", Str(p->pStyle)},
                    {"tabs", TabsJson(p->tabs)},
                    {"ind", Optional(p->ind, [](const Indent *i) {
                         return Json{{"left", i->left}, {"start", i->start}};
                     })},
                    {"numPr", Optional(p->numPr, [](const NumberingReference *n) {
                         return Json{{"numId", n->numId}, {"ilvl", n->ilvl}};
                     })}};
    });
}

// Shared by runs, styles and the document defaults, which therefore keep the same keys.
Json RunPropertiesJson(const RunProperties *r) {
    return Optional(r, [](const RunProperties *r) {
        return Json{{"b", r->b},
                    {"sz", r->sz},
                    {"reserved", r->reserved},
                    {"color", Optional(r->color, [](const Color *c) {
                         return Json{{"val", Str(c->val)}, {"themeShade", Str(c->themeShade)},
                                     {"themeColor", Str(c->themeColor)}};
                     })},
                    {"rStyle", Str(r->rStyle)},
                    {"i", r->i},
                    {"strike", r->strike},
                    {"u", Str(r->u)},
                    {"vertAlign", Str(r->vertAlign)}};
    });
}

// ---- Drawings --------------------------------------------------------------

Json ExtentJson(const DrawingExtent *e) {
    return Optional(e, [](const DrawingExtent *e) { return Json{{"cy", e->cy}, {"cx", e->cx}}; });
}

// Each nested record is tested on its own, so the output shows how far the data goes. A picture
// with no nvPicPr and a blipFill without a blip becomes {"nvPicPr": null, "blipFill": {"blip":
// null}}.
Json PictureJson(const Picture *p) {
    return Optional(p, [](const Picture *p) {
        return Json{
            {"nvPicPr", Optional(p->nvPicPr, [](const PictureNonVisual *n) {
                 return Json{{"cNvPr", Optional(n->cNvPr, [](const PictureProperties *c) {
                                  return Json{{"id", Str(c->id)}, {"name", Str(c->name)}, {"descr", Str(c->descr)}};
                              })}};
             })},
            {"blipFill", Optional(p->blipFill, [](const BlipFill *f) {
                 return Json{{"blip", Optional(f->blip, [](const Blip *b) { return Json{{"embed", Str(b->embed)}}; })}};
             })}};
    });
}

Json PlacementJson(const DrawingPlacement *p) {
    return Optional(p, [](const DrawingPlacement *p) {
        return Json{{"distR", p->distR},
                    {"distL", p->distL},
                    {"distB", p->distB},
                    {"distT", p->distT},
                    {"docPr", Optional(p->docPr, [](const DocProperties *d) {
                         return Json{{"id", Str(d->id)}, {"name", Str(d->name)}, {"descr", Str(d->descr)},
                                     {"title", Str(d->title)}};
                     })},
                    {"graphic", Optional(p->graphic, [](const Graphic *g) {
                         return Json{{"graphicData", Optional(g->graphicData, [](const GraphicData *d) {
                                          return Json{{"picture", PictureJson(d->picture)}};
                                      })}};
                     })},
                    {"extent", ExtentJson(p->extent)}};
    });
}

// Both placements go through the same converter and differ only in their key; one that is missing
// is written as null. The embed and extent keys at this level come from the drawing itself, not
// from a placement or its picture.
Json DrawingJson(const Drawing *d) {
    return Optional(d, [](const Drawing *d) {
        return Json{{"inlinePlacement", PlacementJson(d->inlinePlacement)},
                    {"anchorPlacement", PlacementJson(d->anchorPlacement)},
                    {"embed", Str(d->embed)},
                    {"extent", ExtentJson(d->extent)}};
    });
}

// Reads the run without a null test, because List and ItemJson hand over only runs that are there.
Json RunJson(const Run *r) {
    return Json{{"rPr", RunPropertiesJson(r->rPr)}, {"text", Str(r->text)},      {"space", Str(r->space)},
                {"br", r->br},                      {"tab", r->tab},              {"drawing", DrawingJson(r->drawing)},
                {"brType", Str(r->brType)},         {"noteKind", r->noteKind},    {"noteId", r->noteId}};
}

// runCount is copied from the record and not counted from the chain, so it and the length of runs
// are two separate values. The other counts written in this file are also taken from their
// records.
Json HyperlinkJson(const Hyperlink *h) {
    return Json{{"rId", Str(h->rId)}, {"runs", List(h->firstRun, RunJson)}, {"runCount", h->runCount},
                {"anchor", Str(h->anchor)}};
}

// Declared ahead because ItemJson and ParagraphJson call each other.
Json ParagraphJson(const Paragraph *p, int level);

// The payload by the item's kind; an unknown kind's payload is not read. A
// table item holds a table one level below `level`, the level of the table
// whose cell holds the item (0 outside tables).
Json ItemJson(const ContentItem *item, int level) {
    Json payload = nullptr;
    // The kind alone decides which cast is right, so it must match the record behind the pointer,
    // and a new kind needs its own line here. With a null payload the kind is still written,
    // beside a null.
    const void *p = item->payload;
    if (p && item->kind == ContentItemRun) payload = RunJson(static_cast<const Run *>(p));
    if (p && item->kind == ContentItemHyperlink) payload = HyperlinkJson(static_cast<const Hyperlink *>(p));
    if (p && item->kind == ContentItemParagraph) payload = ParagraphJson(static_cast<const Paragraph *>(p), level);
    if (p && item->kind == ContentItemTable) payload = TableJson(static_cast<const Table *>(p), level + 1);
    if (p && item->kind == ContentItemBookmark)
        payload = Json{{"name", Str(static_cast<const Bookmark *>(p)->name)}};
    return Json{{"kind", item->kind}, {"payload", payload}};
}

// The level is handed on unchanged, since a paragraph is not a table. For a paragraph in a cell of
// a level 1 table, the items get level 1, and a table among them is written at level 2.
Json ParagraphJson(const Paragraph *p, int level) {
    return Json{{"pPr", ParagraphPropertiesJson(p->pPr)},
                {"items", List(p->firstItem, [level](const ContentItem *item) { return ItemJson(item, level); })},
                {"itemCount", p->itemCount}};
}

// ---- Tables ----------------------------------------------------------------

Json TablePropertiesJson(const TableProperties *t) {
    // Also used for the tblPr of a style, so tables and styles share these keys.
    return Optional(t, [](const TableProperties *t) {
        return Json{{"tblStyle", Optional(t->tblStyle, [](const TableStyle *s) { return Json{{"val", Str(s->val)}}; })},
                    {"tblCellMar", Optional(t->tblCellMar, [](const CellMargins *m) {
                         return Json{{"topW", m->topW},       {"topType", Str(m->topType)},
                                     {"leftW", m->leftW},     {"leftType", Str(m->leftType)},
                                     {"bottomW", m->bottomW}, {"bottomType", Str(m->bottomType)},
                                     {"rightW", m->rightW},   {"rightType", Str(m->rightType)}};
                     })},
                    {"tblW", Optional(t->tblW, [](const TableWidth *w) {
                         return Json{{"w", w->w}, {"type", Str(w->type)}};
                     })}};
    });
}

// paragraphs holds bare paragraph objects, while contents wraps each item with its kind and can
// hold tables. Both lists get the level of the table around this cell; ItemJson adds the 1 for a
// nested table, so it must not be added here as well.
Json CellJson(const TableCell *c, int level) {
    Json properties = Optional(c->tcPr, [](const CellProperties *p) {
        return Json{{"tcW", Optional(p->tcW, [](const CellWidth *w) { return Json{{"w", w->w}, {"type", Str(w->type)}}; })},
                    {"shd", Optional(p->shd, [](const Shading *s) {
                         return Json{{"reserved1", Str(s->reserved1)}, {"reserved2", Str(s->reserved2)},
                                     {"reserved3", Str(s->reserved3)}, {"reserved4", Str(s->reserved4)},
                                     {"reserved5", Str(s->reserved5)}};
                     })},
                    {"gridSpan", p->gridSpan},
                    {"vMerge", Str(p->vMerge)}};
    });
    return Json{{"tcPr", properties},
                {"paragraphs", List(c->firstParagraph, [level](const Paragraph *p) { return ParagraphJson(p, level); })},
                {"paragraphCount", c->paragraphCount},
                {"contents", List(c->firstContent, [level](const ContentItem *item) { return ItemJson(item, level); })},
                {"contentCount", c->contentCount}};
}

Json RowJson(const TableRow *r, int level) {
    return Json{{"cells", List(r->firstCell, [level](const TableCell *c) { return CellJson(c, level); })},
                {"cellCount", r->cellCount},
                {"header", r->header},                   {"gridBefore", r->gridBefore},
                {"gridAfter", r->gridAfter}};
}

Json TableJson(const Table *t, int level) {
    // Tested before the rows are read, as they lead back here through RowJson, CellJson and
    // ItemJson. A table at level kMaxTableNesting is still written in full; one level deeper only
    // the short object is left, while the item around it keeps its kind.
    if (level > kMaxTableNesting) return Json{{"truncated", true}};
    Json grid = Optional(t->tblGrid, [](const TableGrid *g) {
        return Json{{"cols", List(g->firstCol, [](const GridColumn *c) { return Json{{"w", c->w}}; })},
                    {"colCount", g->colCount}};
    });
    return Json{{"tblPr", TablePropertiesJson(t->tblPr)},
                {"tblGrid", grid},
                {"rows", List(t->firstRow, [level](const TableRow *r) { return RowJson(r, level); })},
                {"rowCount", t->rowCount}};
}

// ---- Definition records ----------------------------------------------------

const char *PayloadKind(const Relationship *r) {
    // strcmp needs a real string, so a missing type ends here even when there is a payload. Str
    // then turns the null result into JSON null.
    if (!r->payload || !r->type) return nullptr;
    if (!std::strcmp(r->type, ZD_WORD2_REL_OFFICE_DOCUMENT)) return "DocumentPart";
    if (!std::strcmp(r->type, ZD_WORD2_REL_STYLES)) return "StylesPart";
    if (!std::strcmp(r->type, ZD_WORD2_REL_NUMBERING)) return "NumberingPart";
    // A payload of some other type gets this general name, which tells it apart from a
    // relationship with no payload.
    return "record";
}

// Gives the payload by the name of its kind and does not follow the pointer, so a list of
// relationships stays flat and does not pull whole parts into the output.
Json RelationshipJson(const Relationship *r) {
    return Json{{"target", Str(r->target)}, {"type", Str(r->type)}, {"id", Str(r->id)}, {"payload", Str(PayloadKind(r))}};
}

// Needs a level that is not null. List ensures this for the levels of an abstract numbering, and
// Optional for the level of an override.
Json LevelJson(const NumberingLevel *l) {
    return Json{{"ilvl", l->ilvl},         {"start", l->start},   {"numFmt", Str(l->numFmt)},
                {"reserved", Str(l->reserved)}, {"lvlText", Str(l->lvlText)}, {"lvlJc", Str(l->lvlJc)},
                {"pPr", ParagraphPropertiesJson(l->pPr)}};
}

// basedOn and nextStyle are written as the strings in the record. Nothing is looked up or merged
// from another style, so pPr, rPr and tblPr show only what this style's own record holds.
Json StyleJson(const Style *s) {
    return Json{{"styleId", Str(s->styleId)}, {"defaultFlag", Str(s->defaultFlag)},
                {"type", Str(s->type)},       {"name", Str(s->name)},
                {"basedOn", Str(s->basedOn)}, {"nextStyle", Str(s->nextStyle)},
                {"pPr", ParagraphPropertiesJson(s->pPr)}, {"rPr", RunPropertiesJson(s->rPr)},
                {"tblPr", TablePropertiesJson(s->tblPr)}};
}

}  // namespace

Json BlockJson(const Block *block) {
    return Optional(block, [](const Block *b) {
        // Stays null when there is no content or the kind is neither paragraph nor table. The kind
        // must match the record, as it picks the cast. A paragraph starts at level 0, outside
        // tables, and a table at level 1; starting a table at 0 would let the nesting go one table
        // deeper than the limit.
        Json content = nullptr;
        if (b->content && b->kind == BlockKindParagraph) content = ParagraphJson(static_cast<const Paragraph *>(b->content), 0);
        if (b->content && b->kind == BlockKindTable) content = TableJson(static_cast<const Table *>(b->content), 1);
        return Json{{"ordinal", b->ordinal}, {"allocations", b->allocations}, {"kind", b->kind}, {"content", content}};
    });
}

Json SectionJson(const Section *section) {
    return Optional(section, [](const Section *s) {
        return Json{{"pageSize", Optional(s->pageSize, [](const PageSize *p) {
                         return Json{{"w", p->w}, {"h", p->h}, {"code", Str(p->code)}};
                     })},
                    {"pageMargins", Optional(s->pageMargins, [](const PageMargins *m) {
                         return Json{{"footer", m->footer}, {"header", m->header}, {"left", m->left},
                                     {"right", m->right},   {"bottom", m->bottom}, {"top", m->top}};
                     })},
                    {"blockOrdinal", s->blockOrdinal}};
    });
}

// Gives the parts by path, the main part also by folder, and the previous block by its ordinal
// alone. The current block and section are written in full, so the size of the result depends
// mainly on the block.
Json ViewJson(const DocumentView &view) {
    Json part = Optional(view.documentPart, [](const DocumentPart *p) {
        return Json{{"path", Str(p->path)}, {"folder", Str(p->folder)}};
    });
    // Takes the path and not the part, so that one lambda serves two part types. The null test on
    // the part therefore has to stand before the call, where the path is read.
    auto pathOf = [](const char *path) { return Json{{"path", Str(path)}}; };
    return Json{{"documentPart", part},
                {"numberingPart", view.numberingPart ? pathOf(view.numberingPart->path) : Json(nullptr)},
                {"stylesPart", view.stylesPart ? pathOf(view.stylesPart->path) : Json(nullptr)},
                {"block", BlockJson(view.block)},
                {"previousBlock", Optional(view.previousBlock, [](const Block *b) { return Json{{"ordinal", b->ordinal}}; })},
                {"blocksStarted", view.blocksStarted},
                {"section", SectionJson(view.section)},
                {"newSection", view.newSection}};
}

Json DocumentRelationshipsJson(const DocumentRelationships *relationships) {
    return Optional(relationships, [](const DocumentRelationships *r) {
        return Json{{"path", Str(r->path)},
                    {"relationships", List(r->firstRelationship, RelationshipJson)},
                    {"payloadCount", r->payloadCount}};
    });
}

// A null part gives an empty array here, not the null that Optional would give, so the result can
// be walked as a list in both cases.
Json SectionsJson(const DocumentPart *part) {
    return part ? List(part->firstSection, SectionJson) : Json::array();
}

// Writes the footnotes and endnotes in full, and NotesPartJson writes its own part through this
// function again. No level is counted on this path: it ends where the footnotes, endnotes or part
// pointers are null, so these records must not form a circle.
Json DocumentPartJson(const DocumentPart *part) {
    return Optional(part, [](const DocumentPart *p) {
        return Json{{"path", Str(p->path)},
                    {"folder", Str(p->folder)},
                    {"relationships", DocumentRelationshipsJson(p->relationships)},
                    {"sections", SectionsJson(p)},
                    {"footnotes", NotesPartJson(p->footnotes)},
                    {"endnotes", NotesPartJson(p->endnotes)}};
    });
}

Json NotesPartJson(const NotesPart *notes) {
    return Optional(notes, [](const NotesPart *n) {
        Json list = List(n->firstNote, [](const Note *note) {
            return Json{{"id", note->id},
                        {"kind", note->kind},
                        {"type", Str(note->type)},
                        {"contents", List(note->firstContent, [](const ContentItem *item) { return ItemJson(item, 0); })},
                        {"contentCount", note->contentCount}};
        });
        return Json{{"part", DocumentPartJson(n->part)}, {"kind", n->kind}, {"notes", list}, {"noteCount", n->noteCount}};
    });
}

Json NumberingPartJson(const NumberingPart *numbering) {
    return Optional(numbering, [](const NumberingPart *n) {
        Json abstracts = List(n->firstAbstractNum, [](const AbstractNumbering *a) {
            return Json{{"abstractNumId", a->abstractNumId},
                        {"multiLevelType", Str(a->multiLevelType)},
                        {"levels", List(a->firstLevel, LevelJson)},
                        {"levelCount", a->levelCount}};
        });
        // An instance names its abstract numbering by id and does not repeat the levels, so a
        // reader has to look up abstractNumId among the abstractNums.
        Json instances = List(n->firstNum, [](const NumberingInstance *i) {
            // startOverride is copied even when hasStartOverride is false, so the flag tells
            // whether the number counts. lvl is null or a full level with the same keys as the
            // levels of an abstract numbering.
            Json overrides = List(i->firstOverride, [](const NumberingOverride *o) {
                return Json{{"ilvl", o->ilvl},
                            {"startOverride", o->startOverride},
                            {"hasStartOverride", o->hasStartOverride},
                            {"lvl", Optional(o->lvl, LevelJson)}};
            });
            return Json{{"numId", i->numId}, {"abstractNumId", i->abstractNumId}, {"overrides", overrides},
                        {"overrideCount", i->overrideCount}};
        });
        return Json{{"path", Str(n->path)},          {"abstractNums", abstracts},
                    {"abstractNumCount", n->abstractNumCount}, {"nums", instances},
                    {"numCount", n->numCount}};
    });
}

Json StylesPartJson(const StylesPart *styles) {
    return Optional(styles, [](const StylesPart *s) {
        // The defaults, each default record in them and its properties can be missing separately,
        // and the null appears at the depth where the data ends: {"rPr": null} means that the run
        // default is there without properties, while a null rPrDefault means that the record
        // itself is missing.
        Json defaults = Optional(s->docDefaults, [](const DocDefaults *d) {
            return Json{{"rPrDefault", Optional(d->rPrDefault, [](const RunPropertiesDefault *r) {
                             return Json{{"rPr", RunPropertiesJson(r->rPr)}};
                         })},
                        {"pPrDefault", Optional(d->pPrDefault, [](const ParagraphPropertiesDefault *p) {
                             return Json{{"pPr", ParagraphPropertiesJson(p->pPr)}};
                         })}};
        });
        // No field of the record is read for the reserved key; it is a constant null.
        return Json{{"path", Str(s->path)},
                    {"styles", List(s->firstStyle, StyleJson)},
                    {"styleCount", s->styleCount},
                    {"docDefaults", defaults},
                    {"reserved", nullptr}};
    });
}

std::string JsonLine(const Json &value) {
    // The indent of -1 keeps the value on one line, and line breaks inside strings are escaped, so
    // one value makes one line; the result carries no line end of its own. Characters outside
    // ASCII stay as UTF-8. Bytes that are not valid UTF-8 are replaced by U+FFFD, where the
    // default handler would throw and one bad string would cost the whole line.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace word2tool
