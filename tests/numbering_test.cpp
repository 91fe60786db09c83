// The numbering definitions part, read through a real conversion: abstract
// definitions with their levels, numbering instances with the level overrides
// of the complete reading, the FindAbstractNumbering and FindNumberingInstance
// lookups of the operation table, and parts that are missing, malformed or odd.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ZD_Word2.h"
#include "docx_builder.h"
#include "host.h"
#include "record_checks.h"

namespace {

// A single paragraph makes a single block, which is how the tests see that the body was still
// converted after the numbering part was read.
const char *const OneParagraph = "<w:p><w:r><w:t>item</w:t></w:r></w:p>";

std::string NumberingXml(const std::string &inner) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:numbering ") +
           fixtures::WordNamespaces + ">" + inner + "</w:numbering>";
}

// Converts one document and keeps the service, so the numbering records and
// the table's lookups stay usable after Convert.
class Converted : public fixtures::ConvertedPackage {
public:
    // The callback sets the reading on the service before the document is converted. The default
    // is the exact reading, so a test that expects level overrides has to ask for the complete
    // one.
    explicit Converted(const fixtures::Docx &docx, int32_t reading = Word2ReadingExact)
        : ConvertedPackage(docx.Entries(), "list.docx", [reading](Word2Service *service) {
              service->SetReading(service, reading);
          }) {}
    // The part comes from the view of the begin callback. It is null when the document has no
    // numbering relationship, and the lookups below pass that null on.
    NumberingPart *numbering() const { return host().beginView.numberingPart; }
    // Takes the id of an instance and not that of a definition: the lookup goes from the instance
    // to the definition it names.
    AbstractNumbering *Find(int32_t numId) const { return service()->FindAbstractNumbering(numbering(), numId); }
    NumberingInstance *FindInstance(int32_t numId) const {
        return service()->FindNumberingInstance(numbering(), numId);
    }
};

fixtures::Docx WithNumbering(const std::string &inner) {
    fixtures::Docx docx;
    docx.body = OneParagraph;
    docx.numbering = NumberingXml(inner);
    return docx;
}

// Counts positions in the list and ignores the ilvl values, so a test can check ilvl against the
// position. A null definition or an index past the end gives null.
const NumberingLevel *LevelAt(const AbstractNumbering *definition, int index) {
    const NumberingLevel *level = definition ? definition->firstLevel : nullptr;
    for (; level && index > 0; --index) level = level->next;
    return level;
}

const AbstractNumbering *DefinitionAt(const NumberingPart *numbering, int index) {
    const AbstractNumbering *definition = numbering ? numbering->firstAbstractNum : nullptr;
    for (; definition && index > 0; --index) definition = definition->next;
    return definition;
}

// Every list's links agree with its first, last and count fields.
void ExpectListsWhole(const NumberingPart *numbering) {
    // The part is dereferenced at once, so callers first assert that it is not null. Running this
    // before walks by index means that a broken link shows up here first.
    for (const AbstractNumbering *d = numbering->firstAbstractNum; d; d = d->next)
        fixtures::ExpectListWhole(d->firstLevel, d->lastLevel, d->levelCount);
    fixtures::ExpectListWhole(numbering->firstAbstractNum, numbering->lastAbstractNum, numbering->abstractNumCount);
    fixtures::ExpectListWhole(numbering->firstNum, numbering->lastNum, numbering->numCount);
}

// A bulleted definition as word processors write it: identifiers, template
// codes, nine levels each with indentation and run fonts.
std::string BulletDefinition() {
    const char *bullets[] = {"\xEF\x82\xB7", "o", "\xEF\x82\xA7"};
    std::string xml =
        "<w:abstractNum w:abstractNumId=\"0\" w15:restartNumberingAfterBreak=\"0\">"
        "<w:nsid w:val=\"2AD56F21\"/><w:multiLevelType w:val=\"hybridMultilevel\"/><w:tmpl w:val=\"0316C2E4\"/>";
    // The three bullet texts repeat, so level 4 takes the second one again. Only level 0 is
    // written without "w:tentative". The indentation grows by 720 for each level, from 720 at
    // level 0 to 6480 at level 8.
    for (int i = 0; i < 9; ++i) {
        std::string indent = std::to_string(720 * (i + 1));
        xml += "<w:lvl w:ilvl=\"" + std::to_string(i) + "\" w:tplc=\"08090001\"" + (i ? " w:tentative=\"1\"" : "") +
               "><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"" + bullets[i % 3] +
               "\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"" + indent +
               "\" w:hanging=\"360\"/></w:pPr><w:rPr><w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\" "
               "w:hint=\"default\"/></w:rPr></w:lvl>";
    }
    return xml + "</w:abstractNum>";
}

// A numbered outline in the older style that writes a tab stop per level,
// with a picture bullet, a style link and a suffix that are not read.
const char *const OutlineDefinition =
    "<w:abstractNum w:abstractNumId=\"1\"><w:nsid w:val=\"5C8F1A02\"/>"
    "<w:multiLevelType w:val=\"multilevel\"/><w:styleLink w:val=\"Headings\"/>"
    "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:pStyle w:val=\"Heading1\"/>"
    "<w:suff w:val=\"tab\"/><w:lvlText w:val=\"%1.\"/><w:lvlJc w:val=\"left\"/>"
    "<w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"720\"/></w:tabs><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>"
    "</w:lvl>"
    "<w:lvl w:ilvl=\"1\"><w:start w:val=\"3\"/><w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%1.%2)\"/>"
    "<w:lvlJc w:val=\"right\"/><w:isLgl/><w:lvlRestart w:val=\"0\"/>"
    "<w:pPr><w:ind w:start=\"1440\" w:left=\"99\" w:hanging=\"360\"/></w:pPr></w:lvl>"
    "</w:abstractNum>";

// Reads two definitions and two instances in the exact reading. Both definitions carry elements
// that have no field to go to, and these must not disturb the values around them.
TEST(NumberingPart, RealisticPartIsReadFieldByField) {
    Converted doc(WithNumbering(
        BulletDefinition() + OutlineDefinition +
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
        "<w:num w:numId=\"2\" w16cid:durableId=\"1\"><w:abstractNumId w:val=\"1\"/>"
        "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"5\"/></w:lvlOverride></w:num>"
        "<w:numIdMacAtCleanup w:val=\"2\"/>"));
    ASSERT_EQ(doc.result(), ResultOk);
    EXPECT_EQ(doc.blocks(), 1u);
    const NumberingPart *numbering = doc.numbering();
    ASSERT_NE(numbering, nullptr);
    EXPECT_STREQ(numbering->path, "word/numbering.xml");
    ASSERT_EQ(numbering->abstractNumCount, 2);
    ASSERT_EQ(numbering->numCount, 2);
    ExpectListsWhole(numbering);

    // Definitions keep the order of the document, so the position tells them apart before any id
    // is checked.
    const AbstractNumbering *bullets = DefinitionAt(numbering, 0);
    EXPECT_EQ(bullets->abstractNumId, 0);
    EXPECT_STREQ(bullets->multiLevelType, "hybridMultilevel");
    ASSERT_EQ(bullets->levelCount, 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const NumberingLevel *level = LevelAt(bullets, i);
        EXPECT_EQ(level->ilvl, i);
        EXPECT_EQ(level->start, 1);
        EXPECT_STREQ(level->numFmt, "bullet");
        EXPECT_EQ(level->reserved, nullptr);
        // The remainder by three picks the text as the builder did: level 4 leaves 1 and gives
        // "o", level 5 leaves 2 and gives the third text, level 6 leaves 0 and gives the first.
        EXPECT_STREQ(level->lvlText, i % 3 == 1 ? "o" : i % 3 ? "\xEF\x82\xA7" : "\xEF\x82\xB7");
        EXPECT_STREQ(level->lvlJc, "left");
        ASSERT_NE(level->pPr, nullptr);
        ASSERT_NE(level->pPr->ind, nullptr);
        EXPECT_EQ(level->pPr->ind->left, 720 * (i + 1));
        // Left and start are separate fields, and only the one that was written is filled. These
        // levels use "w:left", so start keeps its zero.
        EXPECT_EQ(level->pPr->ind->start, 0);
        EXPECT_EQ(level->pPr->tabs, nullptr);
    }

    const AbstractNumbering *outline = DefinitionAt(numbering, 1);
    EXPECT_EQ(outline->abstractNumId, 1);
    EXPECT_STREQ(outline->multiLevelType, "multilevel");
    ASSERT_EQ(outline->levelCount, 2);
    const NumberingLevel *first = LevelAt(outline, 0);
    EXPECT_EQ(first->ilvl, 0);
    // Instance 2 overrides this start with 5. The definition is shared by its instances, so the
    // override must not be written into it, and the 1 remains.
    EXPECT_EQ(first->start, 1);
    EXPECT_STREQ(first->numFmt, "decimal");
    EXPECT_STREQ(first->lvlText, "%1.");
    EXPECT_STREQ(first->lvlJc, "left");
    const ParagraphProperties *pPr = first->pPr;
    ASSERT_NE(pPr, nullptr);
    ASSERT_NE(pPr->tabs, nullptr);
    ASSERT_NE(pPr->tabs->tab, nullptr);
    EXPECT_STREQ(pPr->tabs->tab->val, "num");
    // Tab positions are kept as the text that was written, unlike the indentation, which is
    // converted to a number.
    EXPECT_STREQ(pPr->tabs->tab->pos, "720");
    ASSERT_NE(pPr->ind, nullptr);
    EXPECT_EQ(pPr->ind->left, 720);
    EXPECT_EQ(pPr->ind->start, 0);
    // Nothing else of a level's paragraph properties is filled.
    EXPECT_EQ(pPr->outlineLvl, 0);
    // A level number of 0 is also a valid outline level, so this flag is what shows that none was
    // given.
    EXPECT_EQ(pPr->hasOutlineLvl, 0);
    EXPECT_EQ(pPr->contextualSpacing, 0);
    EXPECT_EQ(pPr->spacing, nullptr);
    EXPECT_EQ(pPr->pStyle, nullptr);
    EXPECT_EQ(pPr->numPr, nullptr);

    const NumberingLevel *second = LevelAt(outline, 1);
    EXPECT_EQ(second->ilvl, 1);
    EXPECT_EQ(second->start, 3);
    EXPECT_STREQ(second->numFmt, "lowerLetter");
    EXPECT_STREQ(second->lvlText, "%1.%2)");
    EXPECT_STREQ(second->lvlJc, "right");
    ASSERT_NE(second->pPr->ind, nullptr);
    EXPECT_EQ(second->pPr->ind->start, 1440);  // "w:start" came first
    // The element names both sides, with 1440 for start and 99 for left. The first in document
    // order is taken and the other is dropped, so the 99 appears nowhere.
    EXPECT_EQ(second->pPr->ind->left, 0);

    EXPECT_EQ(numbering->firstNum->numId, 1);
    EXPECT_EQ(numbering->firstNum->abstractNumId, 0);
    EXPECT_EQ(numbering->lastNum->numId, 2);
    EXPECT_EQ(numbering->lastNum->abstractNumId, 1);
    // Comparing pointers shows that the lookup returns the record from the part's own list and not
    // a copy of it.
    EXPECT_EQ(doc.Find(1), bullets);
    EXPECT_EQ(doc.Find(2), outline);
    EXPECT_EQ(doc.Find(3), nullptr);
}

// One numbering part and what it must give.
struct NumberingCase {
    // Becomes part of the test's name, so it has to be unique in its table and made of letters and
    // digits.
    const char *name;
    std::string inner;  // children of w:numbering
    std::function<void(const Converted &)> check;
};

// The second argument is placed as it is, so a case can also pass children that are not levels,
// such as a stray "w:pPr".
std::string Definition(int id, const std::string &levels = "") {
    return "<w:abstractNum w:abstractNumId=\"" + std::to_string(id) + "\">" + levels + "</w:abstractNum>";
}

// Nothing checks that the named definition exists. The lookup cases use this to make an instance
// that leads nowhere.
std::string Instance(int numId, int abstractNumId) {
    return "<w:num w:numId=\"" + std::to_string(numId) + "\"><w:abstractNumId w:val=\"" +
           std::to_string(abstractNumId) + "\"/></w:num>";
}

// The one level of the last definition, which the case's check looks at.
const NumberingLevel *OnlyLevel(const Converted &doc) {
    // The last definition is taken, so a case can place others before it.
    const AbstractNumbering *definition = doc.numbering()->lastAbstractNum;
    // A gtest ASSERT returns without a value and cannot be used in a function that has a result.
    // The null case is therefore reported with EXPECT and left by hand.
    EXPECT_NE(definition, nullptr);
    if (!definition) return nullptr;
    EXPECT_EQ(definition->levelCount, 1);
    return definition->firstLevel;
}

// Serves as a guard next to content that must not reach it. The override in
// LevelOverridesAreLeftAlone uses other values throughout, such as start 9 against 1 and left 5
// against 720, so a value stored in the wrong record is noticed.
const char *const PlainLevel =
    "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/>"
    "<w:lvlJc w:val=\"left\"/><w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"720\"/></w:tabs>"
    "<w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>";

// The plain level is untouched by whatever followed it.
void ExpectPlainLevel(const NumberingLevel *level) {
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->ilvl, 0);
    EXPECT_EQ(level->start, 1);
    EXPECT_STREQ(level->numFmt, "decimal");
    EXPECT_STREQ(level->lvlText, "%1.");
    EXPECT_STREQ(level->lvlJc, "left");
    ASSERT_NE(level->pPr, nullptr);
    ASSERT_NE(level->pPr->tabs, nullptr);
    ASSERT_NE(level->pPr->tabs->tab, nullptr);
    EXPECT_STREQ(level->pPr->tabs->tab->val, "num");
    EXPECT_STREQ(level->pPr->tabs->tab->pos, "720");
    ASSERT_NE(level->pPr->ind, nullptr);
    EXPECT_EQ(level->pPr->ind->left, 720);
}

// gtest finds this function through the namespace of its argument, so it has to stay beside the
// type. Without it a failing case would be shown as raw bytes and not by name.
void PrintTo(const NumberingCase &c, std::ostream *os) { *os << c.name; }

class NumberingCases : public ::testing::TestWithParam<NumberingCase> {};

TEST_P(NumberingCases, Read) {
    const NumberingCase &c = GetParam();
    Converted doc(WithNumbering(c.inner));
    ASSERT_EQ(doc.result(), ResultOk);
    EXPECT_EQ(doc.blocks(), 1u);
    ASSERT_NE(doc.numbering(), nullptr);
    ExpectListsWhole(doc.numbering());
    c.check(doc);
}

const NumberingCase Cases[] = {
    {"IndentStartBeforeLeft",
     Definition(0, "<w:lvl w:ilvl=\"0\"><w:pPr><w:ind w:hanging=\"1\" w:start=\"720\" w:left=\"360\"/></w:pPr></w:lvl>"),
     [](const Converted &doc) {
         const NumberingLevel *level = OnlyLevel(doc);
         ASSERT_NE(level->pPr->ind, nullptr);
         // Although "w:hanging" comes first, it is no side and does not count. The start of 720 is
         // the first side found, so the left of 360 is passed over.
         EXPECT_EQ(level->pPr->ind->start, 720);
         EXPECT_EQ(level->pPr->ind->left, 0);
     }},
    {"IndentWithNeitherSide",
     Definition(0, "<w:lvl w:ilvl=\"0\"><w:pPr><w:ind w:firstLine=\"360\" w:right=\"20\"/></w:pPr></w:lvl>"),
     [](const Converted &doc) {
         const NumberingLevel *level = OnlyLevel(doc);
         // The record is made for the element itself, even when neither of the two sides it stores
         // is present.
         ASSERT_NE(level->pPr->ind, nullptr);
         EXPECT_EQ(level->pPr->ind->start, 0);
         EXPECT_EQ(level->pPr->ind->left, 0);
     }},
    {"SecondTabStopWins",
     Definition(0, "<w:lvl w:ilvl=\"0\"><w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"720\"/>"
                   "<w:tab w:val=\"left\" w:pos=\"1080\"/></w:tabs></w:pPr></w:lvl>"),
     [](const Converted &doc) {
         // There is one slot for a tab stop and not a list. The stop at 720 is stored first and
         // then replaced by the one at 1080.
         const TabStop *tab = OnlyLevel(doc)->pPr->tabs->tab;
         ASSERT_NE(tab, nullptr);
         EXPECT_STREQ(tab->val, "left");
         EXPECT_STREQ(tab->pos, "1080");
     }},
    {"RepeatedLevelPropertiesTakeTheSlot",
     // Each repeat displaces (and releases) the record before it.
     Definition(0, "<w:lvl w:ilvl=\"0\"><w:pPr><w:ind w:left=\"100\"/><w:tabs><w:tab w:val=\"num\" w:pos=\"1\"/></w:tabs>"
                   "</w:pPr><w:pPr><w:tabs><w:tab w:val=\"a\" w:pos=\"2\"/></w:tabs><w:tabs/><w:ind w:left=\"200\"/>"
                   "<w:ind w:left=\"300\"/></w:pPr></w:lvl>"),
     [](const Converted &doc) {
         // The second "w:pPr" takes the place of the first with its 100. Within it the tab "a"
         // goes when the empty "w:tabs" arrives, which leaves a tabs record without a stop. The
         // indentation passes through 200 and ends at 300.
         const ParagraphProperties *pPr = OnlyLevel(doc)->pPr;
         ASSERT_NE(pPr->tabs, nullptr);
         EXPECT_EQ(pPr->tabs->tab, nullptr);
         ASSERT_NE(pPr->ind, nullptr);
         EXPECT_EQ(pPr->ind->left, 300);
     }},
    {"RepeatedTextValuesReplaceEachOther",
     Definition(0, "<w:multiLevelType w:val=\"singleLevel\"/><w:multiLevelType w:val=\"multilevel\"/>"
                   "<w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/><w:numFmt w:val=\"upperRoman\"/>"
                   "<w:lvlText w:val=\"%1.\"/><w:lvlText/></w:lvl>"),
     [](const Converted &doc) {
         EXPECT_STREQ(doc.numbering()->firstAbstractNum->multiLevelType, "multilevel");
         const NumberingLevel *level = OnlyLevel(doc);
         EXPECT_STREQ(level->numFmt, "upperRoman");
         EXPECT_STREQ(level->lvlText, "%1.");  // a "w:lvlText" without "w:val" sets nothing
     }},
    {"LevelOverridesAreLeftAlone",
     Definition(0, PlainLevel) +
         "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\">"
         "<w:startOverride w:val=\"4\"/><w:lvl w:ilvl=\"0\"><w:start w:val=\"9\"/><w:numFmt w:val=\"bullet\"/>"
         "<w:lvlText w:val=\"*\"/><w:lvlJc w:val=\"right\"/><w:pPr><w:tabs><w:tab w:val=\"clear\" w:pos=\"5\"/>"
         "</w:tabs><w:ind w:left=\"5\"/></w:pPr></w:lvl></w:lvlOverride></w:num>",
     [](const Converted &doc) {
         // The override holds a full level with other values. In this reading none of them may
         // reach the level before it, which is the last one read at that point.
         ExpectPlainLevel(OnlyLevel(doc));
         EXPECT_EQ(doc.numbering()->numCount, 1);
         EXPECT_EQ(doc.Find(1), doc.numbering()->firstAbstractNum);
     }},
    {"OverrideLevelWithoutPropertiesMakesNoLevel",
     Definition(0, PlainLevel) +
         "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"1\">"
         "<w:lvl w:ilvl=\"1\"><w:pPr/></w:lvl></w:lvlOverride></w:num>",
     [](const Converted &doc) { ExpectPlainLevel(OnlyLevel(doc)); }},
    {"LevelOutsideADefinitionChangesNothing",
     // A "w:lvl" directly under the root is no level, and neither are its children.
     Definition(0, PlainLevel) + "<w:lvl w:ilvl=\"3\"><w:start w:val=\"9\"/><w:pPr><w:ind w:left=\"5\"/></w:pPr></w:lvl>",
     [](const Converted &doc) { ExpectPlainLevel(OnlyLevel(doc)); }},
    {"LevelRowsBeforeAnyLevelStoreNothing",
     "<w:lvl w:ilvl=\"0\"><w:start w:val=\"2\"/></w:lvl>" + Definition(4, "<w:pPr><w:ind w:left=\"1\"/></w:pPr>"),
     [](const Converted &doc) {
         // The first level stands under the root before any definition exists, and the properties
         // in definition 4 have no level to belong to. Both are dropped, and no level is made to
         // hold them.
         EXPECT_EQ(doc.numbering()->abstractNumCount, 1);
         EXPECT_EQ(doc.numbering()->firstAbstractNum->abstractNumId, 4);
         EXPECT_EQ(doc.numbering()->firstAbstractNum->levelCount, 0);
     }},
    {"LookupWalksInstancesThenDefinitions",
     Definition(0) + Definition(1) + Instance(1, 0) + Instance(2, 1) + Instance(3, 7),
     [](const Converted &doc) {
         // For 2 the walk finds the instance with that numId, takes its abstractNumId of 1 and
         // then finds the second definition. Either step may fail: instance 3 names definition 7,
         // which is not there, and numId 4 has no instance.
         const AbstractNumbering *second = doc.numbering()->lastAbstractNum;
         EXPECT_EQ(doc.Find(2), second);
         EXPECT_EQ(second->abstractNumId, 1);
         EXPECT_EQ(doc.Find(1), doc.numbering()->firstAbstractNum);
         EXPECT_EQ(doc.Find(3), nullptr);  // names a definition that does not exist
         EXPECT_EQ(doc.Find(4), nullptr);  // no such instance
     }},
    {"FirstOfDuplicateNumIdsDecides",
     Definition(0) + Definition(1) + Instance(5, 1) + Instance(5, 0),
     [](const Converted &doc) {
         // Both instances stay in the list, as duplicates are not merged. The lookup stops at the
         // first, which names definition 1, the last in the list.
         EXPECT_EQ(doc.numbering()->numCount, 2);
         EXPECT_EQ(doc.Find(5), doc.numbering()->lastAbstractNum);
     }},
    {"InstanceWithoutAbstractNumIdNamesZero",
     Definition(3) + Definition(0) + "<w:num w:numId=\"8\"/>",
     [](const Converted &doc) {
         // The id stays at zero when the child is missing, and zero is an ordinary definition id.
         // The instance thus resolves to the second definition, whose id is 0, and not to the
         // first.
         EXPECT_EQ(doc.numbering()->firstNum->abstractNumId, 0);
         EXPECT_EQ(doc.Find(8), doc.numbering()->lastAbstractNum);
     }},
    {"NumbersReadAsAtoiDoes",
     "<w:abstractNum w:abstractNumId=\"x1\"><w:lvl w:ilvl=\" 2nd\"><w:start w:val=\"-3\"/></w:lvl></w:abstractNum>"
     "<w:num w:numId=\"99999999999\"><w:abstractNumId w:val=\"+0\"/></w:num><w:num/>",
     [](const Converted &doc) {
         // Reading starts after leading blanks and stops at the first character that is no digit:
         // "x1" gives 0, " 2nd" gives 2 and "-3" gives -3.
         EXPECT_EQ(doc.numbering()->firstAbstractNum->abstractNumId, 0);
         const NumberingLevel *level = OnlyLevel(doc);
         EXPECT_EQ(level->ilvl, 2);
         EXPECT_EQ(level->start, -3);
         // The number does not fit in 32 bits and is held at the largest value. It still works as
         // a key: the lookup with INT32_MAX finds this instance, whose "+0" reads as 0 and names
         // the only definition.
         EXPECT_EQ(doc.numbering()->firstNum->numId, INT32_MAX);
         EXPECT_EQ(doc.numbering()->lastNum->numId, 0);
         EXPECT_EQ(doc.Find(INT32_MAX), doc.numbering()->firstAbstractNum);
     }},
    {"InstanceChildBeforeAnyInstanceStoresNothing",
     "<w:abstractNumId w:val=\"3\"/><w:num><w:abstractNumId w:val=\"1\"/></w:num>",
     [](const Converted &doc) {
         // The stray id of 3 has no instance to go to and is lost. It must not be kept back for
         // the instance that follows, which gets its own 1.
         EXPECT_EQ(doc.numbering()->numCount, 1);
         EXPECT_EQ(doc.numbering()->firstNum->abstractNumId, 1);
     }},
};

// Uses the case names in place of running numbers, so a single case can be picked with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Numbering, NumberingCases, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<NumberingCase> &info) { return info.param.name; });

// ---- level overrides of the instances, read in the complete reading ----

// One override of instance 1 as a case expects it.
struct ExpectedOverride {
    int32_t ilvl;
    // Separates a start of 0 that was written from no start at all, as startOverride is 0 in both
    // cases.
    int32_t hasStartOverride;
    int32_t startOverride;
    const char *levelFormat;  // numFmt of its level ("" for a level without one); null when it has no level
};

// A case supplies the inside of instance 1 and what follows that instance. The test builds the
// rest of the part around them, with a plain level before and another after.
struct OverrideCase {
    const char *name;
    std::string overrides;  // children of instance 1 besides its "w:abstractNumId"
    std::string after;      // further children of the root
    int32_t reading;
    // Listed in the order of the document. It is empty where the reading gives no overrides.
    std::vector<ExpectedOverride> expected;
    // The default lets a row leave the check out. The test asks whether there is one before
    // calling it, since calling an empty std::function throws.
    std::function<void(const Converted &)> check = {};
};

void PrintTo(const OverrideCase &c, std::ostream *os) { *os << c.name; }

class LevelOverrides : public ::testing::TestWithParam<OverrideCase> {};

// The level is text and not a number, so that a case can write an odd value such as " 0th".
std::string Override(const std::string &ilvl, const std::string &inner) {
    return "<w:lvlOverride w:ilvl=\"" + ilvl + "\">" + inner + "</w:lvlOverride>";
}

std::string StartOverride(const std::string &value) { return "<w:startOverride w:val=\"" + value + "\"/>"; }

std::string OverrideLevelOf(int ilvl, const std::string &numFmt) {
    return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\"><w:numFmt w:val=\"" + numFmt + "\"/></w:lvl>";
}

// The definition's level before the instance and the levels of a definition
// after it stay as written, whatever the overrides hold.
TEST_P(LevelOverrides, Read) {
    const OverrideCase &c = GetParam();
    // The order matters: definition 0 comes before the instance and definition 9 after everything
    // else. A value stored in the last level read would damage the first guard, and state left
    // over from an override would show in the second.
    Converted doc(WithNumbering(Definition(0, PlainLevel) + "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/>" +
                                c.overrides + "</w:num>" + c.after + Definition(9, PlainLevel)),
                  c.reading);
    ASSERT_EQ(doc.result(), ResultOk);
    ASSERT_NE(doc.numbering(), nullptr);
    ExpectListsWhole(doc.numbering());
    ExpectPlainLevel(doc.numbering()->firstAbstractNum->firstLevel);
    ExpectPlainLevel(doc.numbering()->lastAbstractNum->firstLevel);
    // An override's level belongs to the override. If it were added to a definition, that
    // definition's count would change.
    EXPECT_EQ(doc.numbering()->lastAbstractNum->levelCount, 1);
    const NumberingInstance *instance = doc.FindInstance(1);
    ASSERT_EQ(instance, doc.numbering()->firstNum);
    EXPECT_EQ(instance->abstractNumId, 0);
    fixtures::ExpectListWhole(instance->firstOverride, instance->lastOverride, instance->overrideCount);
    // This has to be an assertion: the loop below takes one record for each expected entry, and a
    // shorter list would lead it to a null pointer.
    ASSERT_EQ(instance->overrideCount, static_cast<int32_t>(c.expected.size()));
    // The word override is special only after a member function's declarator, so it is a valid
    // name for a variable.
    const NumberingOverride *override = instance->firstOverride;
    for (const ExpectedOverride &expected : c.expected) {
        SCOPED_TRACE(expected.ilvl);
        EXPECT_EQ(override->ilvl, expected.ilvl);
        EXPECT_EQ(override->hasStartOverride, expected.hasStartOverride);
        EXPECT_EQ(override->startOverride, expected.startOverride);
        // Three outcomes are told apart: null expects no level, an empty string expects a level
        // without a format, and other text expects a level with that format.
        if (expected.levelFormat) {
            ASSERT_NE(override->lvl, nullptr);
            if (*expected.levelFormat)
                EXPECT_STREQ(override->lvl->numFmt, expected.levelFormat);
            else
                EXPECT_EQ(override->lvl->numFmt, nullptr);
            // The level stands alone in its override and is not linked to the levels of a
            // definition or of the next override.
            EXPECT_EQ(override->lvl->next, nullptr);
        } else {
            EXPECT_EQ(override->lvl, nullptr);
        }
        override = override->next;
    }
    if (c.check) c.check(doc);
}

// Namespace-scope objects in one source file are initialized in the order of their definition, so
// this string has to come before the table that copies it.
const std::string FullOverrideLevel =
    "<w:lvl w:ilvl=\"1\" w:tplc=\"04090019\"><w:start w:val=\"4\"/><w:numFmt w:val=\"upperRoman\"/>"
    "<w:lvlText w:val=\"%2)\"/><w:lvlJc w:val=\"right\"/><w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"1080\"/>"
    "</w:tabs><w:ind w:left=\"0.75in\" w:hanging=\"360\"/></w:pPr><w:rPr><w:b/></w:rPr></w:lvl>";

// The rows cover where an override may stand, what it may hold and which value remains after a
// repeat. Two starts of 4 and 6 in one override leave 6, and the second of two levels likewise
// remains.
const OverrideCase OverrideCases[] = {
    {"StartOverrideOnly", Override("2", StartOverride("5")), "", Word2ReadingComplete, {{2, 1, 5, nullptr}}},
    // 0 is a start like any other; an element without a value gives none.
    {"StartOverrideOfZero", Override("0", StartOverride("0")) + Override("1", "<w:startOverride/>"), "",
     Word2ReadingComplete, {{0, 1, 0, nullptr}, {1, 0, 0, nullptr}}},
    {"OverrideWithALevel", Override("1", FullOverrideLevel), "", Word2ReadingComplete, {{1, 0, 0, "upperRoman"}},
     [](const Converted &doc) {
         const NumberingLevel *level = doc.FindInstance(1)->firstOverride->lvl;
         // The ilvl is written on the override and again on the level inside it, and each is read
         // into its own record.
         EXPECT_EQ(level->ilvl, 1);
         EXPECT_EQ(level->start, 4);
         EXPECT_STREQ(level->lvlText, "%2)");
         EXPECT_STREQ(level->lvlJc, "right");
         ASSERT_NE(level->pPr, nullptr);
         ASSERT_NE(level->pPr->tabs, nullptr);
         ASSERT_NE(level->pPr->tabs->tab, nullptr);
         EXPECT_STREQ(level->pPr->tabs->tab->pos, "1080");
         ASSERT_NE(level->pPr->ind, nullptr);
         // An inch is 1440 twentieths of a point, so 0.75in becomes 1080.
         EXPECT_EQ(level->pPr->ind->left, 1080);  // units convert as in a definition's level
     }},
    {"SeveralOverridesInDocumentOrder",
     Override("3", StartOverride("2")) + Override(" 0th", OverrideLevelOf(0, "bullet") + StartOverride("99999999999")) +
         Override("8", OverrideLevelOf(8, "decimal")) + "<w:lvlOverride/>",
     Instance(2, 0) + "<w:num w:numId=\"3\"><w:lvlOverride w:ilvl=\"4\">" + StartOverride("-2") +
         "</w:lvlOverride></w:num>",
     Word2ReadingComplete,
     {{3, 1, 2, nullptr}, {0, 1, INT32_MAX, "bullet"}, {8, 0, 0, "decimal"}, {0, 0, 0, nullptr}},
     [](const Converted &doc) {
         // The second override is written with " 0th", which reads as 0, and its start is too
         // large and is held at INT32_MAX. The level inside it keeps an ilvl of its own.
         EXPECT_EQ(doc.FindInstance(1)->firstOverride->next->lvl->ilvl, 0);
         // Instance 2 follows an instance with four overrides and has none, which shows that each
         // instance has its own list.
         EXPECT_EQ(doc.FindInstance(2)->overrideCount, 0);
         const NumberingInstance *third = doc.FindInstance(3);
         ASSERT_NE(third, nullptr);
         ASSERT_EQ(third->overrideCount, 1);
         // The overrides of instance 3 go to instance 3 although it names no definition. Its start
         // of -2 is kept, as the sign is not checked.
         EXPECT_EQ(third->firstOverride->ilvl, 4);
         EXPECT_EQ(third->firstOverride->startOverride, -2);
     }},
    // One override holds one start and one level: a repeat replaces it.
    {"RepeatsWithinAnOverrideReplace",
     Override("0", StartOverride("4") + OverrideLevelOf(0, "bullet") + StartOverride("6") +
                       OverrideLevelOf(0, "lowerLetter")),
     "", Word2ReadingComplete, {{0, 1, 6, "lowerLetter"}}},
    {"ExactReadingIgnoresOverrides",
     Override("3", StartOverride("2")) + Override("1", FullOverrideLevel) + "<w:lvlOverride/>",
     "<w:num w:numId=\"3\">" + Override("4", StartOverride("1")) + "</w:num>", Word2ReadingExact, {},
     [](const Converted &doc) { EXPECT_EQ(doc.FindInstance(3)->overrideCount, 0); }},
    // An override or its children anywhere but where an instance holds them
    // would land in the last instance or the last level read.
    {"OverridesOutOfPlaceReadNothing",
     StartOverride("3") + OverrideLevelOf(0, "bullet") +
         Override("1", Override("2", StartOverride("3") + OverrideLevelOf(2, "bullet")) +
                           "<w:pPr><w:ind w:left=\"5\"/><w:tabs><w:tab w:pos=\"5\"/></w:tabs></w:pPr>"
                           "<w:lvl><w:rPr><w:start w:val=\"8\"/></w:rPr><w:lvl><w:numFmt w:val=\"bullet\"/></w:lvl>"
                           "</w:lvl>"),
     Override("0", StartOverride("3") + FullOverrideLevel) + "<w:wrap><w:num w:numId=\"4\">" +
         Override("0", StartOverride("3") + FullOverrideLevel) + "</w:num></w:wrap><w:abstractNum>" +
         Override("0", StartOverride("3") + FullOverrideLevel) + "</w:abstractNum>" +
         // Level properties outside a level fill no level in this reading.
         Definition(5, "<w:lvl w:ilvl=\"0\"><w:pPr/></w:lvl><w:pPr><w:ind w:left=\"5\"/><w:tabs/></w:pPr>"),
     Word2ReadingComplete, {{1, 0, 0, ""}},
     [](const Converted &doc) {
         // The override of level 1 holds one bare "w:lvl" as its direct child, and that makes the
         // level. The start stands under "w:rPr" and the format in a level within the level, so
         // neither has the right parent and the level stays without values.
         const NumberingLevel *level = doc.FindInstance(1)->firstOverride->lvl;
         EXPECT_EQ(level->start, 0);
         EXPECT_EQ(level->pPr, nullptr);
         // The instance with numId 4 sits in an unknown element and is not made, so its override
         // has no instance of its own and must not fall to instance 1.
         EXPECT_EQ(doc.numbering()->numCount, 1);
         // The four are definition 0, the one written without an id, definition 5 and the closing
         // definition 9.
         ASSERT_EQ(doc.numbering()->abstractNumCount, 4);
         // This definition holds only an override with a full level inside. An override counts
         // only within an instance, so no level comes of it.
         EXPECT_EQ(DefinitionAt(doc.numbering(), 1)->levelCount, 0);
         ASSERT_EQ(DefinitionAt(doc.numbering(), 2)->levelCount, 1);
         // The level's own empty "w:pPr" makes this record. The second "w:pPr" is a child of the
         // definition, and its indentation and tabs must not slip into the level that was just
         // closed.
         const ParagraphProperties *pPr = DefinitionAt(doc.numbering(), 2)->firstLevel->pPr;
         ASSERT_NE(pPr, nullptr);
         EXPECT_EQ(pPr->ind, nullptr);
         EXPECT_EQ(pPr->tabs, nullptr);
     }},
};

INSTANTIATE_TEST_SUITE_P(Numbering, LevelOverrides, ::testing::ValuesIn(OverrideCases),
                         [](const ::testing::TestParamInfo<OverrideCase> &info) { return info.param.name; });

// The relationship is there but the part it names is not. The record is made with its path and
// stays empty, whereas a document without the relationship gets no record.
TEST(NumberingPart, MissingPartKeepsItsPathAndTheDocumentConverts) {
    fixtures::Docx docx;
    docx.body = OneParagraph;
    docx.documentRels = fixtures::Rel("rIdNumbering", "numbering", "numbering.xml");
    Converted doc(docx);
    ASSERT_EQ(doc.result(), ResultOk);
    EXPECT_EQ(doc.blocks(), 1u);
    const NumberingPart *numbering = doc.numbering();
    ASSERT_NE(numbering, nullptr);
    EXPECT_STREQ(numbering->path, "word/numbering.xml");
    EXPECT_EQ(numbering->abstractNumCount, 0);
    EXPECT_EQ(numbering->numCount, 0);
    EXPECT_EQ(numbering->firstAbstractNum, nullptr);
    EXPECT_EQ(numbering->firstNum, nullptr);
    // Ids default to zero, but no instance was made, so even a lookup of 0 finds nothing.
    EXPECT_EQ(doc.Find(0), nullptr);
    EXPECT_EQ(doc.Find(1), nullptr);
}

TEST(NumberingPart, DocumentWithoutNumberingHasNone) {
    fixtures::Docx docx;
    docx.body = OneParagraph;
    Converted doc(docx);
    ASSERT_EQ(doc.result(), ResultOk);
    EXPECT_EQ(doc.numbering(), nullptr);
    EXPECT_EQ(doc.Find(1), nullptr);  // a null part finds nothing
}

TEST(NumberingPart, MalformedPartKeepsWhatWasReadBeforeTheError) {
    fixtures::Docx docx;
    docx.body = OneParagraph;
    // The second definition ends while its level is still open, which is where the parser stops.
    // Instance 2 comes after that point and is never read.
    docx.numbering = NumberingXml(Definition(0, PlainLevel) + Instance(1, 0) +
                                  "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"></w:abstractNum>" +
                                  Instance(2, 1));
    Converted doc(docx);
    ASSERT_EQ(doc.result(), ResultOk);
    EXPECT_EQ(doc.blocks(), 1u);
    const NumberingPart *numbering = doc.numbering();
    ASSERT_NE(numbering, nullptr);
    ExpectListsWhole(numbering);
    ASSERT_EQ(numbering->abstractNumCount, 2);  // the second began before the bad end tag
    ExpectPlainLevel(numbering->firstAbstractNum->firstLevel);
    // The level was opened before the error, so it is already in the list and is kept as well.
    EXPECT_EQ(numbering->lastAbstractNum->levelCount, 1);
    EXPECT_EQ(numbering->numCount, 1);
    EXPECT_EQ(doc.Find(1), numbering->firstAbstractNum);
    EXPECT_EQ(doc.Find(2), nullptr);
}

// Parts whose root is not "w:numbering", or that use it again below the root,
// must neither crash nor leak (the sanitizer build checks the latter), and the
// document still converts.
struct OddPart {
    const char *name;
    std::string xml;
    // The number of definitions that the part still yields. It is above zero only where
    // "w:numbering" encloses a definition directly, at the root or further down.
    int32_t definitions;
};

void PrintTo(const OddPart &c, std::ostream *os) { *os << c.name; }

class OddNumberingParts : public ::testing::TestWithParam<OddPart> {};

TEST_P(OddNumberingParts, ConvertWithoutHarm) {
    fixtures::Docx docx;
    docx.body = OneParagraph;
    // The XML is used as the whole part and is not wrapped by NumberingXml, since the root is the
    // very thing that varies.
    docx.numbering = GetParam().xml;
    Converted doc(docx);
    ASSERT_EQ(doc.result(), ResultOk);
    EXPECT_EQ(doc.blocks(), 1u);
    ASSERT_NE(doc.numbering(), nullptr);
    ExpectListsWhole(doc.numbering());
    EXPECT_EQ(doc.numbering()->abstractNumCount, GetParam().definitions);
}

// Begins with a space, so it can be put directly behind a tag name.
const std::string Ns = std::string(" ") + fixtures::WordNamespaces;

// The match goes by the parent's name, wherever that parent stands. In RootNameBelowTheRoot
// definition 0 lies under the root and definition 1 under the inner "w:numbering", which makes
// two. In OtherRoot the parent is "w:document", so there are none.
const OddPart OddParts[] = {
    // The root has no enclosing frame and is not acted on; its children find
    // no definition to store into.
    {"DefinitionAsRoot",
     "<w:abstractNum" + Ns + " w:abstractNumId=\"3\"><w:multiLevelType w:val=\"x\"/>" + PlainLevel + "</w:abstractNum>",
     0},
    {"OtherRoot", "<w:document" + Ns + "><w:abstractNum w:abstractNumId=\"3\">" + PlainLevel + "</w:abstractNum>" +
                      Instance(1, 3) + "</w:document>",
     0},
    {"RootNameBelowTheRoot",
     "<w:numbering" + Ns + ">" + Definition(0, "<w:numbering>" + Definition(1) + "</w:numbering>" + PlainLevel) +
         "<w:lvl><w:numbering><w:start w:val=\"2\"/></w:numbering></w:lvl></w:numbering>",
     2},
    {"RootNameBelowAnotherRoot",
     "<w:other" + Ns + "><w:numbering>" + Definition(0, PlainLevel) + "</w:numbering></w:other>", 1},
    {"EmptyRoot", "<w:numbering" + Ns + "/>", 0},
};

INSTANTIATE_TEST_SUITE_P(Numbering, OddNumberingParts, ::testing::ValuesIn(OddParts),
                         [](const ::testing::TestParamInfo<OddPart> &info) { return info.param.name; });

// A bulleted list saved by a word processor.
TEST(NumberingPart, CorpusBulletList) {
    const std::string path = std::string(WORD2_CORPUS_DIR) + "/mammoth/simple-list.docx";
    // The sample documents may not be present where the tests run. The test is then skipped and
    // does not fail.
    if (!fixtures::FileExists(path)) GTEST_SKIP() << "no corpus at " << WORD2_CORPUS_DIR;
    fixtures::TempDir out;
    fixtures::Host host;
    // The file exists already, so the conversion is started on its path directly and not through
    // Converted, which builds a package first.
    fixtures::Conversion conversion({path}, out.path() + "/", host);
    ASSERT_EQ(conversion.result(), ResultOk);
    const NumberingPart *numbering = host.beginView.numberingPart;
    ASSERT_NE(numbering, nullptr);
    ExpectListsWhole(numbering);
    ASSERT_EQ(numbering->abstractNumCount, 1);
    ASSERT_EQ(numbering->numCount, 1);
    const AbstractNumbering *definition =
        conversion.service()->FindAbstractNumbering(host.beginView.numberingPart, 1);
    ASSERT_EQ(definition, numbering->firstAbstractNum);
    EXPECT_STREQ(definition->multiLevelType, "hybridMultilevel");
    ASSERT_EQ(definition->levelCount, 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const NumberingLevel *level = LevelAt(definition, i);
        EXPECT_EQ(level->ilvl, i);
        EXPECT_EQ(level->start, 1);
        EXPECT_STREQ(level->numFmt, "bullet");
        EXPECT_STREQ(level->lvlJc, "left");
        ASSERT_NE(level->pPr, nullptr);
        ASSERT_NE(level->pPr->ind, nullptr);
        EXPECT_EQ(level->pPr->ind->left, 720 * (i + 1));
    }
}

// The part's root element with the usual namespaces around inner.
std::string PartRoot(const char *name, const std::string &inner) {
    // Works like NumberingXml, but the caller chooses the root element.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + name + " " + fixtures::WordNamespaces +
           ">" + inner + "</" + name + ">";
}

// A definition or an instance wrapped in an unknown element is not made, but
// the children of the wrapped elements still match their rows by their parent
// and so fill the last definition and the last instance made before.
TEST(NumberingRows, OnlyTheParentDecides) {
    fixtures::Docx docx;
    docx.body = OneParagraph;
    docx.numbering = PartRoot("w:numbering",
                          "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/></w:lvl>"
                          "</w:abstractNum>"
                          "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
                          "<w:wrap><w:abstractNum w:abstractNumId=\"9\"><w:multiLevelType w:val=\"singleLevel\"/>"
                          "<w:lvl w:ilvl=\"4\"><w:start w:val=\"7\"/><w:numFmt w:val=\"upperRoman\"/></w:lvl>"
                          "</w:abstractNum>"
                          "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"5\"/></w:num></w:wrap>");
    // No callback is passed here, so the service keeps its default reading.
    fixtures::ConvertedPackage doc(docx.Entries(), "list.docx");
    ASSERT_EQ(doc.result(), ResultOk);
    const NumberingPart *numbering = doc.host().beginView.numberingPart;
    ASSERT_NE(numbering, nullptr);
    // The wrapped definition 9 and instance 2 do not count, as their parent is "w:wrap" and not
    // "w:numbering".
    ASSERT_EQ(numbering->abstractNumCount, 1);
    ASSERT_EQ(numbering->numCount, 1);
    const AbstractNumbering *definition = numbering->firstAbstractNum;
    // An id is an attribute of the element that was not acted on, so the 9 is lost and the 1
    // stays. The children, in contrast, are stored.
    EXPECT_EQ(definition->abstractNumId, 1);
    EXPECT_STREQ(definition->multiLevelType, "singleLevel");
    // The wrapped level has a definition as its parent and is therefore added to definition 1,
    // behind the level that was there. It brings its own values and leaves the first level's start
    // at 1.
    ASSERT_EQ(definition->levelCount, 2);
    const NumberingLevel *added = definition->lastLevel;
    EXPECT_EQ(added->ilvl, 4);
    EXPECT_EQ(added->start, 7);
    EXPECT_STREQ(added->numFmt, "upperRoman");
    EXPECT_EQ(definition->firstLevel->start, 1);
    EXPECT_EQ(numbering->firstNum->numId, 1);
    // The child of the wrapped instance writes over the 1 read before it. Instance 1 now names
    // definition 5, although the part holds only definition 1.
    EXPECT_EQ(numbering->firstNum->abstractNumId, 5);
}

}  // namespace
