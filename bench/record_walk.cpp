/*
 * Runs a conversion through the library and reads the records it hands to the callbacks, as a
 * thorough host would. ConvertAndWalk registers OnBegin, OnBlock and OnEnd, which pass their view
 * to the Walk functions; these follow the linked records, count them and mix their fields into one
 * digest. All of them share a WalkTotals, reached through the Walker passed as callback data. The
 * digest depends on the order of the fields, so two runs can be compared by it only if the walk
 * itself is the same.
 */
#include "record_walk.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {

namespace {

// Holds two borrowed pointers. The object lives on the stack of ConvertAndWalk and is valid for
// the length of the Convert call.
struct Walker {
    Word2Service *service;
    WalkTotals *totals;
};

// FNV-1a over everything read; a null string and an empty one differ.
void Mix(WalkTotals *t, const void *bytes, size_t length) {
    const unsigned char *p = static_cast<const unsigned char *>(bytes);
    // The byte is mixed in before the multiplication, which is what makes this the 1a variant; the
    // product wraps at 64 bits by design.
    for (size_t i = 0; i < length; ++i) t->digest = (t->digest ^ p[i]) * 1099511628211ull;
}
// The fixed-size overloads hash the value as it lies in memory, so the digest depends on the byte
// order of the machine.
void Mix(WalkTotals *t, uint64_t value) { Mix(t, &value, sizeof value); }
void Mix(WalkTotals *t, int32_t value) { Mix(t, &value, sizeof value); }
// Hashes the bits and not the number, so 0.0 and -0.0 give different digests.
void Mix(WalkTotals *t, float value) { Mix(t, &value, sizeof value); }
void Mix(WalkTotals *t, const char *text) {
    if (!text) {
        // A null string goes in as four bytes of 0xFF, while an empty one goes in as its single
        // terminating zero.
        Mix(t, static_cast<int32_t>(-1));
        return;
    }
    size_t length = std::strlen(text);
    // The terminator is included so that neighbouring strings keep their border: "ab", "c" and
    // "a", "bc" hash differently.
    Mix(t, text, length + 1);
}
// Mixes whether a record was found and not its address, which may change from run to run. lookups
// counts the successful searches, not the attempts.
void Found(WalkTotals *t, const void *record) {
    Mix(t, static_cast<int32_t>(record != nullptr));
    if (record) t->lookups += 1;
}

// The flag for a null record goes in first, so absent properties still leave a trace. The color
// adds its fields just when it is present.
void WalkRunProperties(WalkTotals *t, const RunProperties *p) {
    Mix(t, static_cast<int32_t>(p != nullptr));
    if (!p) return;
    Mix(t, p->b);
    Mix(t, p->sz);
    Mix(t, p->reserved);
    Mix(t, p->rStyle);
    if (p->color) {
        Mix(t, p->color->val);
        Mix(t, p->color->themeShade);
        Mix(t, p->color->themeColor);
    }
    Mix(t, p->i);
    Mix(t, p->strike);
    Mix(t, p->u);
    Mix(t, p->vertAlign);
}

// Used for paragraphs, styles, document defaults and numbering levels. The nested records are
// optional, and each is read only after its pointer has been tested.
void WalkParagraphProperties(WalkTotals *t, const ParagraphProperties *p) {
    Mix(t, static_cast<int32_t>(p != nullptr));
    if (!p) return;
    Mix(t, p->outlineLvl);
    Mix(t, p->hasOutlineLvl);
    Mix(t, p->contextualSpacing);
    Mix(t, p->pStyle);
    if (p->spacing) {
        Mix(t, p->spacing->before);
        Mix(t, p->spacing->after);
        Mix(t, p->spacing->line);
        Mix(t, p->spacing->lineRule);
    }
    if (p->tabs && p->tabs->tab) {
        Mix(t, p->tabs->tab->val);
        Mix(t, p->tabs->tab->pos);
    }
    if (p->ind) {
        Mix(t, p->ind->left);
        Mix(t, p->ind->start);
    }
    if (p->numPr) {
        Mix(t, p->numPr->numId);
        Mix(t, p->numPr->ilvl);
    }
}

void WalkTableProperties(WalkTotals *t, const TableProperties *p) {
    Mix(t, static_cast<int32_t>(p != nullptr));
    if (!p) return;
    // The style record gets a flag of its own, so a missing record differs from a record whose
    // value is null.
    Mix(t, static_cast<int32_t>(p->tblStyle != nullptr));
    if (p->tblStyle) Mix(t, p->tblStyle->val);
    if (p->tblW) {
        Mix(t, p->tblW->w);
        Mix(t, p->tblW->type);
    }
    if (const CellMargins *m = p->tblCellMar) {
        Mix(t, m->topW);
        Mix(t, m->topType);
        Mix(t, m->leftW);
        Mix(t, m->leftType);
        Mix(t, m->bottomW);
        Mix(t, m->bottomType);
        Mix(t, m->rightW);
        Mix(t, m->rightType);
    }
}

// WalkDrawing calls this for the inline and for the anchored placement; the one that is null adds
// just a flag.
void WalkPlacement(WalkTotals *t, const DrawingPlacement *p) {
    Mix(t, static_cast<int32_t>(p != nullptr));
    if (!p) return;
    Mix(t, p->distR);
    Mix(t, p->distL);
    Mix(t, p->distB);
    Mix(t, p->distT);
    if (p->docPr) {
        Mix(t, p->docPr->id);
        Mix(t, p->docPr->name);
        Mix(t, p->docPr->descr);
        Mix(t, p->docPr->title);
    }
    if (p->extent) {
        Mix(t, p->extent->cx);
        Mix(t, p->extent->cy);
    }
    // The picture lies behind three optional records. Each step passes null on, so one test at the
    // end covers a gap anywhere in the chain.
    const GraphicData *data = p->graphic ? p->graphic->graphicData : nullptr;
    const Picture *picture = data ? data->picture : nullptr;
    if (!picture) return;
    if (picture->nvPicPr && picture->nvPicPr->cNvPr) {
        Mix(t, picture->nvPicPr->cNvPr->id);
        Mix(t, picture->nvPicPr->cNvPr->name);
        Mix(t, picture->nvPicPr->cNvPr->descr);
    }
    if (picture->blipFill && picture->blipFill->blip) Mix(t, picture->blipFill->blip->embed);
}

void WalkDrawing(const Walker *w, const DocumentView *view, Drawing *drawing) {
    WalkTotals *t = w->totals;
    t->drawings += 1;
    WalkPlacement(t, drawing->inlinePlacement);
    WalkPlacement(t, drawing->anchorPlacement);
    Mix(t, drawing->embed);
    if (drawing->extent) {
        Mix(t, drawing->extent->cx);
        Mix(t, drawing->extent->cy);
    }
    // What a host does to show the picture: its relationship, then the extracted file.
    Mix(t, w->service->GetInlineImageId(drawing));
    // Without a relationship id there is no image to look up; the placement and size have been
    // read by then.
    if (!drawing->embed) return;
    Relationship *image = w->service->FindRelationshipById(view->documentPart, drawing->embed);
    Found(t, image);
    // The path is asked for only when the relationship was found and has a target.
    if (image && image->target) {
        char *path = w->service->GetOutputPath(w->service, image->target);
        Mix(t, static_cast<int32_t>(path != nullptr));
        // The returned path belongs to the caller and is released with free, which accepts null.
        // Only its presence was mixed in, not its text.
        std::free(path);
    }
}

// Handles the runs of paragraphs and those inside hyperlinks, so runs and textBytes cover both.
void WalkRun(const Walker *w, const DocumentView *view, Run *run) {
    WalkTotals *t = w->totals;
    t->runs += 1;
    WalkRunProperties(t, run->rPr);
    Mix(t, run->text);
    // Counts bytes of the encoded text, not characters.
    if (run->text) t->textBytes += std::strlen(run->text);
    Mix(t, run->space);
    Mix(t, run->br);
    Mix(t, run->tab);
    Mix(t, run->brType);
    Mix(t, run->noteKind);
    Mix(t, run->noteId);
    // Does the search a host would do to format the run, and only when the run names a style and
    // there is a styles part to search.
    if (run->rPr && run->rPr->rStyle && view->stylesPart)
        Found(t, w->service->FindStyleById(view->stylesPart, run->rPr->rStyle));
    // A noteKind of zero means there is no note to look up.
    if (run->noteKind && view->documentPart)
        Found(t, w->service->FindNote(view->documentPart, run->noteKind, run->noteId));
    if (run->drawing) WalkDrawing(w, view, run->drawing);
}

void WalkParagraph(const Walker *w, const DocumentView *view, const Paragraph *paragraph) {
    WalkTotals *t = w->totals;
    t->paragraphs += 1;
    const ParagraphProperties *p = paragraph->pPr;
    WalkParagraphProperties(t, p);
    // The style is looked up again for each paragraph that names one, so the cost of the search is
    // part of what is measured.
    if (p && p->pStyle && view->stylesPart) Found(t, w->service->FindStyleById(view->stylesPart, p->pStyle));
    // Both searches take the paragraph's numId; the abstract list is also asked for by that
    // number, not by its own id.
    if (p && p->numPr && view->numberingPart) {
        Found(t, w->service->FindAbstractNumbering(view->numberingPart, p->numPr->numId));
        Found(t, w->service->FindNumberingInstance(view->numberingPart, p->numPr->numId));
    }
    Mix(t, paragraph->itemCount);
    for (const ContentItem *item = paragraph->firstItem; item; item = item->next) {
        Mix(t, item->kind);
        // The kind decides the type behind payload, so the cast is made only after the kind has
        // been tested.
        if (item->kind == ContentItemRun) {
            WalkRun(w, view, static_cast<Run *>(item->payload));
            continue;
        }
        // Bookmarks of the complete reading carry no runs.
        if (item->kind == ContentItemBookmark) Mix(t, static_cast<const Bookmark *>(item->payload)->name);
        // Kinds other than runs and hyperlinks end here, with their kind, and for bookmarks the
        // name, already mixed in.
        if (item->kind != ContentItemHyperlink) continue;
        const Hyperlink *link = static_cast<const Hyperlink *>(item->payload);
        t->hyperlinks += 1;
        Mix(t, link->rId);
        Mix(t, link->anchor);
        Mix(t, link->runCount);
        // A link may have an anchor and no relationship id; then nothing is looked up.
        if (link->rId) Found(t, w->service->FindRelationshipById(view->documentPart, link->rId));
        for (Run *run = link->firstRun; run; run = run->next) WalkRun(w, view, run);
    }
}

// A table and the tables nested in its cells, walked without recursion (a
// document may nest them thousands deep); cells with a content list (the
// complete reading) are walked through it.
void WalkTable(const Walker *w, const DocumentView *view, const Table *top) {
    WalkTotals *t = w->totals;
    // Tables still to be walked. The last one added is taken first, so an outer table that holds A
    // and then B is finished first, then B is walked, then A.
    std::vector<const Table *> pending{top};
    while (!pending.empty()) {
        const Table *table = pending.back();
        pending.pop_back();
        // Counted when taken from the list, so nested tables are included.
        t->tables += 1;
        WalkTableProperties(t, table->tblPr);
        if (table->tblGrid) {
            Mix(t, table->tblGrid->colCount);
            for (const GridColumn *c = table->tblGrid->firstCol; c; c = c->next) Mix(t, c->w);
        }
        Mix(t, table->rowCount);
        for (const TableRow *row = table->firstRow; row; row = row->next) {
            Mix(t, row->cellCount);
            Mix(t, row->header);
            Mix(t, row->gridBefore);
            Mix(t, row->gridAfter);
            for (const TableCell *cell = row->firstCell; cell; cell = cell->next) {
                t->cells += 1;
                Mix(t, static_cast<int32_t>(cell->tcPr != nullptr));
                if (cell->tcPr) {
                    Mix(t, static_cast<int32_t>(cell->tcPr->tcW != nullptr));
                    Mix(t, static_cast<int32_t>(cell->tcPr->shd != nullptr));
                    Mix(t, cell->tcPr->gridSpan);
                    Mix(t, cell->tcPr->vMerge);
                }
                Mix(t, cell->paragraphCount);
                Mix(t, cell->contentCount);
                // Without a content list the cell's paragraphs are reached through their own
                // chain. Walking both lists would count the paragraphs twice.
                if (!cell->firstContent) {
                    for (const Paragraph *p = cell->firstParagraph; p; p = p->next) WalkParagraph(w, view, p);
                    continue;
                }
                for (const ContentItem *item = cell->firstContent; item; item = item->next) {
                    // Paragraphs are walked at once, while a nested table is put aside until the
                    // current table is done.
                    if (item->kind == ContentItemParagraph && item->payload)
                        WalkParagraph(w, view, static_cast<const Paragraph *>(item->payload));
                    else if (item->kind == ContentItemTable && item->payload)
                        pending.push_back(static_cast<const Table *>(item->payload));
                }
            }
        }
    }
}

// Declared ahead because WalkNotes uses it before its definition.
void WalkRelationships(WalkTotals *t, const Relationship *r);

// The notes of a notes part, their content walked as the body's.
void WalkNotes(const Walker *w, const DocumentView *view, const NotesPart *notes) {
    WalkTotals *t = w->totals;
    Mix(t, static_cast<int32_t>(notes != nullptr));
    if (!notes) return;
    Mix(t, notes->kind);
    Mix(t, notes->noteCount);
    // A notes part can have relationships of its own, separate from those of the main part.
    if (notes->part && notes->part->relationships) WalkRelationships(t, notes->part->relationships->firstRelationship);
    for (const Note *note = notes->firstNote; note; note = note->next) {
        Mix(t, note->id);
        Mix(t, note->kind);
        Mix(t, note->type);
        // Searches for the note by the kind and id just read, as a host does when it meets a
        // reference in a run.
        Found(t, w->service->FindNote(view->documentPart, note->kind, note->id));
        for (const ContentItem *item = note->firstContent; item; item = item->next) {
            if (item->kind == ContentItemParagraph && item->payload)
                WalkParagraph(w, view, static_cast<const Paragraph *>(item->payload));
            else if (item->kind == ContentItemTable && item->payload)
                WalkTable(w, view, static_cast<const Table *>(item->payload));
        }
    }
}

// Called for the section list at the start and again with the section of each block. The sections
// total is raised in OnBegin and not here, or every block would add to it.
void WalkSection(WalkTotals *t, const Section *s) {
    Mix(t, static_cast<int32_t>(s != nullptr));
    if (!s) return;
    Mix(t, s->blockOrdinal);
    if (s->pageSize) {
        Mix(t, s->pageSize->w);
        Mix(t, s->pageSize->h);
        Mix(t, s->pageSize->code);
    }
    if (const PageMargins *m = s->pageMargins) {
        Mix(t, m->footer);
        Mix(t, m->header);
        Mix(t, m->left);
        Mix(t, m->right);
        Mix(t, m->bottom);
        Mix(t, m->top);
    }
}

// Takes the head of a list, which may be null; then nothing is mixed in.
void WalkRelationships(WalkTotals *t, const Relationship *r) {
    for (; r; r = r->next) {
        Mix(t, r->id);
        Mix(t, r->type);
        Mix(t, r->target);
        // Only the presence of the payload is mixed, since its address says nothing about the
        // document.
        Mix(t, static_cast<int32_t>(r->payload != nullptr));
    }
}

void WalkStyles(WalkTotals *t, const StylesPart *styles) {
    if (!styles) return;
    Mix(t, styles->path);
    // The defaults go through the same functions as the properties of the styles, with a missing
    // default group skipped.
    if (const DocDefaults *d = styles->docDefaults) {
        if (d->rPrDefault) WalkRunProperties(t, d->rPrDefault->rPr);
        if (d->pPrDefault) WalkParagraphProperties(t, d->pPrDefault->pPr);
    }
    Mix(t, styles->styleCount);
    for (const Style *s = styles->firstStyle; s; s = s->next) {
        t->styles += 1;
        Mix(t, s->styleId);
        Mix(t, s->defaultFlag);
        Mix(t, s->type);
        Mix(t, s->name);
        Mix(t, s->basedOn);
        Mix(t, s->nextStyle);
        WalkParagraphProperties(t, s->pPr);
        WalkRunProperties(t, s->rPr);
        WalkTableProperties(t, s->tblPr);
    }
}

// Serves the levels of abstract lists and those inside overrides, so the levels total holds both.
void WalkLevel(WalkTotals *t, const NumberingLevel *l) {
    t->levels += 1;
    Mix(t, l->ilvl);
    Mix(t, l->start);
    Mix(t, l->numFmt);
    Mix(t, l->reserved);
    Mix(t, l->lvlText);
    Mix(t, l->lvlJc);
    WalkParagraphProperties(t, l->pPr);
}

void WalkNumbering(WalkTotals *t, const NumberingPart *numbering) {
    if (!numbering) return;
    Mix(t, numbering->path);
    for (const AbstractNumbering *a = numbering->firstAbstractNum; a; a = a->next) {
        Mix(t, a->abstractNumId);
        Mix(t, a->multiLevelType);
        for (const NumberingLevel *l = a->firstLevel; l; l = l->next) WalkLevel(t, l);
    }
    for (const NumberingInstance *n = numbering->firstNum; n; n = n->next) {
        Mix(t, n->numId);
        Mix(t, n->abstractNumId);
        Mix(t, n->overrideCount);
        for (const NumberingOverride *o = n->firstOverride; o; o = o->next) {
            Mix(t, o->ilvl);
            Mix(t, o->startOverride);
            Mix(t, o->hasStartOverride);
            // An override may replace the whole level or just its start value, so the level is
            // flagged before it is walked.
            Mix(t, static_cast<int32_t>(o->lvl != nullptr));
            if (o->lvl) WalkLevel(t, o->lvl);
        }
    }
}

// Reads what belongs to the document as a whole: relationships, sections, numbering, styles and
// then the notes. Here data is the Walker that ConvertAndWalk passed in.
int32_t OnBegin(const DocumentView *view, void *data) {
    const Walker *w = static_cast<Walker *>(data);
    WalkTotals *t = w->totals;
    t->documents += 1;
    if (const DocumentPart *part = view->documentPart) {
        Mix(t, part->path);
        Mix(t, part->folder);
        if (part->relationships) WalkRelationships(t, part->relationships->firstRelationship);
        for (const Section *s = part->firstSection; s; s = s->next) {
            t->sections += 1;
            WalkSection(t, s);
        }
    }
    WalkNumbering(t, view->numberingPart);
    WalkStyles(t, view->stylesPart);
    // The notes come after numbering and styles, and their paragraphs go through the same path as
    // those of the body, adding to the same totals.
    if (const DocumentPart *part = view->documentPart) {
        WalkNotes(w, view, part->footnotes);
        WalkNotes(w, view, part->endnotes);
    }
    return 0;
}

// Reads one block with its section. Of the previous block only the presence is mixed, so its
// content is not counted twice.
int32_t OnBlock(const DocumentView *view, void *data) {
    const Walker *w = static_cast<Walker *>(data);
    WalkTotals *t = w->totals;
    const Block *block = view->block;
    t->blocks += 1;
    Mix(t, view->blocksStarted);
    Mix(t, view->newSection);
    WalkSection(t, view->section);
    Mix(t, static_cast<int32_t>(view->previousBlock != nullptr));
    // The view may come without a block; the position and section are recorded before this return.
    if (!block) return 0;
    Mix(t, block->ordinal);
    Mix(t, block->allocations);
    Mix(t, block->kind);
    // The block kind tells the type of content, which is tested for null before the cast.
    if (block->kind == BlockKindParagraph && block->content)
        WalkParagraph(w, view, static_cast<const Paragraph *>(block->content));
    else if (block->kind == BlockKindTable && block->content)
        WalkTable(w, view, static_cast<const Table *>(block->content));
    return 0;
}

// Records how the view looks at the end: the number of blocks started, and whether the current and
// previous block are still set.
int32_t OnEnd(const DocumentView *view, void *data) {
    WalkTotals *t = static_cast<Walker *>(data)->totals;
    Mix(t, view->blocksStarted);
    Mix(t, static_cast<int32_t>(view->block != nullptr));
    Mix(t, static_cast<int32_t>(view->previousBlock != nullptr));
    return 0;
}

// Ignores the progress values; ConvertAndWalk passes it with null as its data.
int32_t OnProgress(void *, int32_t, int32_t, int32_t, int32_t) { return 0; }

}  // namespace

// The arguments must keep the order of the labels, as nothing ties them together but position. The
// digest is padded to 16 hexadecimal digits, so its width is constant.
void WalkTotals::Print(std::FILE *out) const {
    std::fprintf(out,
                 "documents %" PRIu64 " blocks %" PRIu64 " paragraphs %" PRIu64 " runs %" PRIu64
                 " text-bytes %" PRIu64 " hyperlinks %" PRIu64 " tables %" PRIu64 " cells %" PRIu64
                 " drawings %" PRIu64 " sections %" PRIu64 " styles %" PRIu64 " levels %" PRIu64
                 " lookups %" PRIu64 " digest %016" PRIx64 "\n",
                 documents, blocks, paragraphs, runs, textBytes, hyperlinks, tables, cells, drawings, sections,
                 styles, levels, lookups, digest);
}

// Sets the reading and adds the file before converting. The counts are added to what totals
// already holds, so the caller passes a fresh object to measure a single document.
int32_t ConvertAndWalk(const char *document, const char *outputRoot, WalkTotals *totals, int32_t reading) {
    Word2Service *service = CreateWord2Service();
    service->SetReading(service, reading);
    service->AddFile(service, document);
    Walker walker{service, totals};
    int32_t result = service->Convert(service, outputRoot, OnBegin, OnBlock, OnEnd, &walker, OnProgress, nullptr);
    // Released only after Convert has returned, since the callbacks use the service for their
    // searches. The totals belong to the caller and stay valid.
    FreeWord2Service(service);
    return result;
}

}  // namespace bench
