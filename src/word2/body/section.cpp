// Section property sets: collected with their page size and margins in a
// pre-pass over the main part, then assigned to the blocks of the body pass.
#include "section.h"

#include <cstdlib>
#include <iterator>
#include <vector>

#include "../package/element_stack.h"
#include "../package/package.h"
#include "../records/attributes.h"
#include "../records/records.h"
#include "../records/sections.h"
#include "../rows/definitions_pass.h"
#include "../rows/row_table.h"
#include "alternate_content.h"

namespace word2 {

namespace {

constexpr int32_t BlockDepth = 3;

void StartSection(DocumentPart *part, uint64_t ordinal) {
    Section *section = NewRecord<Section>();
    if (!section) return;
    section->blockOrdinal = ordinal;
    if (part->firstSection == nullptr)
        part->firstSection = section;
    else
        part->lastSection->next = section;
    part->lastSection = section;
}

// A "w:pgSz" or "w:pgMar" before any "w:sectPr" has no section to go to.
void PageSizeElement(Section *section, Attributes attrs, bool complete) {
    if (!section) return;
    PageSize *size = NewRecord<PageSize>();
    if (!size) return;
    Release(section->pageSize);
    section->pageSize = size;
    for (; attrs[0]; attrs += 2) {
        if (NameIs(attrs[0], "w:w"))
            size->w = ParseNumber(attrs[1], MeasureUnit::Twips, complete);
        else if (NameIs(attrs[0], "w:h"))
            size->h = ParseNumber(attrs[1], MeasureUnit::Twips, complete);
        else if (NameIs(attrs[0], "w:code"))
            ReplaceString(size->code, attrs[1]);
    }
}

void PageMarginsElement(Section *section, Attributes attrs, bool complete) {
    if (!section) return;
    PageMargins *margins = NewRecord<PageMargins>();
    if (!margins) return;
    Release(section->pageMargins);
    section->pageMargins = margins;
    struct Field {
        const char *name;
        int32_t PageMargins::*field;
    };
    static const Field fields[] = {
        {"w:top", &PageMargins::top},       {"w:right", &PageMargins::right},
        {"w:bottom", &PageMargins::bottom}, {"w:left", &PageMargins::left},
        {"w:header", &PageMargins::header}, {"w:footer", &PageMargins::footer},
    };
    for (; attrs[0]; attrs += 2)
        for (const Field &f : fields)
            if (NameIs(attrs[0], f.name)) margins->*f.field = ParseNumber(attrs[1], MeasureUnit::Twips, complete);
}

// A4 portrait with the default margins, for a document without section properties.
// Null when its memory is refused.
Section *DefaultPage() {
    Section *section = NewRecord<Section>();
    if (!section) return nullptr;
    section->pageSize = NewRecord<PageSize>();
    section->pageMargins = NewRecord<PageMargins>();
    if (!section->pageSize || !section->pageMargins) {
        Release(section);
        return nullptr;
    }
    section->pageSize->w = 11907;
    section->pageSize->h = 16839;
    section->pageMargins->left = 880;
    section->pageMargins->right = 880;
    section->pageMargins->top = 720;
    section->pageMargins->bottom = 720;
    return section;
}

// What the pre-pass keeps beyond streaming's own context (its userData): the
// part it fills and the blocks counted so far.
struct SectionScan {
    DocumentPart *part;
    uint64_t blockCount;  // elements of depth 3 started so far
};

SectionScan &Scan(PassContext *context) { return *static_cast<SectionScan *>(context->userData); }

// The pre-pass's own rows: section properties and their page size and margins
// are taken wherever they stand, and a "w:pgSz" or "w:pgMar" goes to the last
// section started.
void SectionProperties(PassContext *context, Attributes) {
    StartSection(Scan(context).part, Scan(context).blockCount);
}

void PageSizeRow(PassContext *context, Attributes attrs) {
    PageSizeElement(Scan(context).part->lastSection, attrs, CompleteReading(context));
}

void PageMarginsRow(PassContext *context, Attributes attrs) {
    PageMarginsElement(Scan(context).part->lastSection, attrs, CompleteReading(context));
}

struct SectionActions {
    void (*start)(PassContext *context, Attributes attrs);
};
using SectionRow = Row<SectionActions>;

constexpr Context Anywhere = PartContext + 1;
constexpr Context SectionContextCount = Anywhere + 1;

const SectionRow Rows[] = {
    {AnyContext, "w:sectPr", NoContext, {SectionProperties}},
    {AnyContext, "w:pgSz", NoContext, {PageSizeRow}},
    {AnyContext, "w:pgMar", NoContext, {PageMarginsRow}},
};

using SectionTable = RowTable<SectionActions>;

// Every element is looked up, wherever it stands.
const SectionTable &Table() {
    static const SectionTable table(std::vector<SectionRow>(std::begin(Rows), std::end(Rows)), SectionContextCount,
                                    nullptr, 0, Anywhere);
    return table;
}

// The pre-pass looks at nothing but an element's depth and name, so it keeps
// the depth alone instead of a frame per element. The blocks are counted as
// the body pass numbers them: each element two levels below the root is one,
// whatever the names are; the section properties among them take the
// ordinal of their own block.
void SectionStartElement(void *data, const char *name, const char **attrs) {
    auto *context = static_cast<PassContext *>(data);
    context->depth += 1;
    if (context->depth == BlockDepth) Scan(context).blockCount += 1;
    if (const SectionRow *row = Table().Find(Anywhere, name)) row->actions.start(context, attrs);
}

void SectionEndElement(void *data, const char * /*name*/) { static_cast<PassContext *>(data)->depth -= 1; }

// The complete reading numbers the blocks as the body pass reads them, with
// content controls and custom XML of the body transparent and one
// alternative of each alternate content, so it keeps frames and the body's
// structure: the contexts above the blocks are the body pass's, and inside a
// block every element is looked into.
enum CompleteSectionContext : Context {
    SPart = PartContext,
    SDocument,
    SOtherRoot,
    SBody,         // each child a block
    SOtherHolder,  // each child a block
    SBodyCustomXml,
    SBodyControl,  // only its "w:sdtContent" is read, as the body
    SInside,       // inside a block
    CompleteSectionContextCount
};

void CountBlock(PassContext *context, Attributes) { Scan(context).blockCount += 1; }

template <void (*Action)(PassContext *, Attributes)>
void CountBlockThen(PassContext *context, Attributes attrs) {
    Scan(context).blockCount += 1;
    Action(context, attrs);
}

const SectionTable &CompleteTable() {
    static const SectionTable table = [] {
        std::vector<SectionRow> rows = {
            {SPart, "w:document", SDocument, {}},
            {SPart, nullptr, SOtherRoot, {}},
            {SDocument, "w:body", SBody, {}},
            {SDocument, nullptr, SOtherHolder, {}},
            {SOtherRoot, nullptr, SOtherHolder, {}},
            {SInside, nullptr, SInside, {}},
            {SBodyControl, "w:sdtContent", SBody, {}},
            {SBodyCustomXml, "w:customXmlPr", NoContext, {}, Class::Skipped},
        };
        struct Named {
            const char *name;
            void (*act)(PassContext *, Attributes);
            void (*countThenAct)(PassContext *, Attributes);
        };
        const Named named[] = {
            {"w:sectPr", SectionProperties, CountBlockThen<SectionProperties>},
            {"w:pgSz", PageSizeRow, CountBlockThen<PageSizeRow>},
            {"w:pgMar", PageMarginsRow, CountBlockThen<PageMarginsRow>},
        };
        // Above the blocks the section properties open what any element there opens.
        const std::pair<Context, Context> above[] = {
            {SPart, SOtherRoot}, {SDocument, SOtherHolder}, {SOtherRoot, SOtherHolder}, {SInside, SInside}};
        for (const auto &[where, opens] : above)
            for (const Named &n : named) rows.push_back({where, n.name, opens, {n.act}});
        for (Context block : {SBody, SOtherHolder, SBodyCustomXml}) {
            rows.push_back({block, nullptr, SInside, {CountBlock}});
            for (const Named &n : named) rows.push_back({block, n.name, SInside, {n.countThenAct}});
        }
        for (Context body : {SBody, SBodyCustomXml}) {
            rows.push_back({body, "w:sdt", SBodyControl, {}});
            rows.push_back({body, "w:customXml", SBodyCustomXml, {}});
        }
        for (const char *name : {"mc:AlternateContent", "mc:Choice", "mc:Fallback"})
            rows.push_back({AnyContext, name, NoContext, {}, Class::Transparent});
        return SectionTable(std::move(rows), CompleteSectionContextCount);
    }();
    return table;
}

void CompleteSectionStartElement(void *data, const char *name, const char **attrs) {
    auto *context = static_cast<PassContext *>(data);
    const bool skipped = AlternativeSkipped(context, name, attrs);
    const ElementFrame *parent = context->topFrame;
    const SectionRow *row = CompleteTable().Start(context, name, Reading::Complete);
    if (skipped) {
        if (context->topFrame != parent) context->topFrame->context = NoContext;
        return;
    }
    if (row && row->actions.start) row->actions.start(context, attrs);
}

void CompleteSectionEndElement(void *data, const char *) { PopFrame(static_cast<PassContext *>(data)); }

}  // namespace

int32_t ScanSections(Package *package, DocumentPart *part, Word2ProgressCallback onProgress, Reading reading) {
    // The row tables are made before the XML reader calls any handler, which
    // must not throw; a failure to make them reaches the driver.
    Table();
    SectionScan scan{part, 0};
    DefinitionsPass pass(&scan, reading);
    pass.context.onProgress = onProgress;
    if (reading == Reading::Exact)
        return StreamPart(package, part->path, &pass.context, SectionStartElement, SectionEndElement, nullptr);
    CompleteTable();
    return StreamPart(package, part->path, &pass.context, CompleteSectionStartElement, CompleteSectionEndElement,
                      nullptr);
}

bool SelectSection(DocumentView *view, uint64_t ordinal) {
    if (view->section == nullptr) {
        view->section = view->documentPart->firstSection;
        if (view->section == nullptr) view->section = DefaultPage();
        view->newSection = 1;
        return view->section != nullptr;
    }
    Section *current = view->section;
    if (current->blockOrdinal >= ordinal || current->next == nullptr) {
        view->newSection = 0;
    } else {
        view->section = current->next;
        view->newSection = 1;
    }
    return true;
}

void ReleaseDefaultSection(DocumentView *view) {
    if (view->section && view->documentPart->firstSection == nullptr) Release(view->section);
    view->section = nullptr;
}

}  // namespace word2
