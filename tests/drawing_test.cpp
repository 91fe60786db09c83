// Drawings as the host receives them: the record tree under a run's Drawing,
// its shared image id and extent, and the block's allocation count.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include <cstring>
#include <string>
#include <vector>

#include "records/drawings.h"
#include "docx_builder.h"
#include "host.h"
#include "package/element_stack.h"
#include "package/pass_context.h"
#include "parts/relationships.h"
#include "record_checks.h"

namespace {

using fixtures::Docx;
using fixtures::FirstRun;
using fixtures::Host;
using fixtures::Str;

const std::string Null = "<null>";  // Str of a missing string

// A picture's graphic: pic:pic with its non-visual properties and blip fill.
std::string PictureGraphic(const std::string &cNvPrAttrs, const std::string &blipAttrs) {
    return "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
           "<pic:pic><pic:nvPicPr><pic:cNvPr " + cNvPrAttrs + "/><pic:cNvPicPr/></pic:nvPicPr>"
           "<pic:blipFill><a:blip " + blipAttrs + "><a:extLst/></a:blip><a:stretch><a:fillRect/></a:stretch>"
           "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1\" cy=\"1\"/></a:xfrm>"
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>";
}

// A placement element ("wp:inline" or "wp:anchor") around its children.
std::string Placement(const std::string &tag, const std::string &attrs, const std::string &children) {
    std::string anchorOnly = tag == "wp:anchor"
                                 ? "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\">"
                                   "<wp:posOffset>0</wp:posOffset></wp:positionH><wp:wrapSquare wrapText=\"bothSides\"/>"
                                 : "";
    return "<" + tag + " " + attrs + ">" + anchorOnly + children + "</" + tag + ">";
}

std::string TypicalChildren(const std::string &cNvPrAttrs = "id=\"0\" name=\"image1.png\"",
                            const std::string &blipAttrs = "r:embed=\"rId5\"") {
    return "<wp:extent cx=\"5943600\" cy=\"3962400\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
           "<wp:docPr id=\"1\" name=\"Picture 1\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/>"
           "</wp:cNvGraphicFramePr>" +
           PictureGraphic(cNvPrAttrs, blipAttrs);
}

std::string DrawingXml(const std::string &placement) { return "<w:drawing>" + placement + "</w:drawing>"; }
std::string ParagraphXml(const std::string &runInner) { return "<w:p><w:r>" + runInner + "</w:r></w:p>"; }

// What the host saw of one placement, copied while the block was alive.
struct PlacementSeen {
    bool present = false;
    int32_t distR = 0, distL = 0, distB = 0, distT = 0;
    bool extent = false;
    float cy = 0, cx = 0;
    std::string docPrId = Null, docPrName = Null;
    bool graphic = false, graphicData = false, picture = false, nvPicPr = false, blipFill = false, blip = false;
    std::string cNvPrId = Null, cNvPrName = Null, cNvPrDescr = Null, embed = Null;
};

struct DrawingSeen {
    bool present = false;
    bool anyDrawing = false;           // anywhere in the block
    PlacementSeen inlinePlacement, anchorPlacement;
    std::string embed = Null;          // through the Drawing's shortcut
    bool embedIsTreeString = false;    // the very string of a live Blip
    bool extentIsTreeRecord = false;   // the very extent of a live placement
    bool extentNull = true;
    std::string inlineImageId = Null;  // GetInlineImageId
    std::string embedTarget = Null;    // the relationship the embed names
    int32_t blockAllocations = 0;
};

PlacementSeen SeePlacement(const DrawingPlacement *p) {
    PlacementSeen s;
    if (!p) return s;
    s.present = true;
    s.distR = p->distR;
    s.distL = p->distL;
    s.distB = p->distB;
    s.distT = p->distT;
    if (p->extent) {
        s.extent = true;
        s.cy = p->extent->cy;
        s.cx = p->extent->cx;
    }
    if (p->docPr) {
        s.docPrId = Str(p->docPr->id);
        s.docPrName = Str(p->docPr->name);
    }
    const Graphic *g = p->graphic;
    s.graphic = g != nullptr;
    const GraphicData *d = g ? g->graphicData : nullptr;
    s.graphicData = d != nullptr;
    const Picture *pic = d ? d->picture : nullptr;
    s.picture = pic != nullptr;
    if (!pic) return s;
    s.nvPicPr = pic->nvPicPr != nullptr;
    if (pic->nvPicPr && pic->nvPicPr->cNvPr) {
        s.cNvPrId = Str(pic->nvPicPr->cNvPr->id);
        s.cNvPrName = Str(pic->nvPicPr->cNvPr->name);
        s.cNvPrDescr = Str(pic->nvPicPr->cNvPr->descr);
    }
    s.blipFill = pic->blipFill != nullptr;
    if (pic->blipFill && pic->blipFill->blip) {
        s.blip = true;
        s.embed = Str(pic->blipFill->blip->embed);
    }
    return s;
}

const char *BlipEmbed(const DrawingPlacement *p) {
    if (!p || !p->graphic || !p->graphic->graphicData || !p->graphic->graphicData->picture) return nullptr;
    const Picture *pic = p->graphic->graphicData->picture;
    return pic->blipFill && pic->blipFill->blip ? pic->blipFill->blip->embed : nullptr;
}

DrawingSeen See(const DocumentView *view, const Drawing *d) {
    DrawingSeen s;
    s.blockAllocations = view->block->allocations;
    if (!d) return s;
    s.present = true;
    s.inlinePlacement = SeePlacement(d->inlinePlacement);
    s.anchorPlacement = SeePlacement(d->anchorPlacement);
    // Reading the shortcut's text would trip the sanitizer if it dangled.
    s.embed = Str(d->embed);
    s.embedIsTreeString = d->embed && (d->embed == BlipEmbed(d->inlinePlacement) ||
                                       d->embed == BlipEmbed(d->anchorPlacement));
    s.extentNull = d->extent == nullptr;
    s.extentIsTreeRecord = d->extent && ((d->inlinePlacement && d->extent == d->inlinePlacement->extent) ||
                                         (d->anchorPlacement && d->extent == d->anchorPlacement->extent));
    s.inlineImageId = Str(word2::GetInlineImageId(const_cast<Drawing *>(d)));
    if (d->embed)
        if (Relationship *r = word2::FindRelationshipById(view->documentPart, d->embed)) s.embedTarget = Str(r->target);
    return s;
}

bool AnyDrawingIn(const Paragraph *p) {
    for (; p; p = p->next)
        for (const ContentItem *item = p->firstItem; item; item = item->next) {
            const Run *run = item->kind == ContentItemRun ? static_cast<const Run *>(item->payload)
                                                          : static_cast<const Hyperlink *>(item->payload)->firstRun;
            for (; run; run = run->next)
                if (run->drawing) return true;
        }
    return false;
}

// Any drawing in a paragraph block, its hyperlinks included, or in a table's cells.
bool AnyDrawing(const Block *block) {
    if (block->kind == BlockKindParagraph) return AnyDrawingIn(static_cast<const Paragraph *>(block->content));
    if (block->kind != BlockKindTable) return false;
    for (const TableRow *row = static_cast<const Table *>(block->content)->firstRow; row; row = row->next)
        for (const TableCell *cell = row->firstCell; cell; cell = cell->next)
            if (AnyDrawingIn(cell->firstParagraph)) return true;
    return false;
}

// Converts a body and returns what the host saw of the first run's drawing of
// every block, with the block's count.
std::vector<DrawingSeen> ConvertBody(const std::string &body) {
    Docx docx;
    docx.body = body;
    docx.documentRels = fixtures::Rel("rId5", "image", "media/image1.png") +
                        fixtures::Rel("rId6", "image", "media/image2.jpeg");
    Host host;
    std::vector<DrawingSeen> seen;
    host.inspectBlock = [&](const DocumentView *view) {
        const Run *run = FirstRun(view->block);
        seen.push_back(See(view, run ? run->drawing : nullptr));
        seen.back().anyDrawing = AnyDrawing(view->block);
    };
    EXPECT_EQ(fixtures::ConvertPackage(docx, host), ResultOk);
    return seen;
}

DrawingSeen ConvertOne(const std::string &body) {
    std::vector<DrawingSeen> seen = ConvertBody(body);
    EXPECT_EQ(seen.size(), 1u);
    return seen.empty() ? DrawingSeen{} : seen[0];
}

// Paragraph block 2, run with its item 2: what a paragraph adds around its drawing.
constexpr int32_t ParagraphAndRun = 4;

TEST(Drawings, InlinePictureTree) {
    DrawingSeen s = ConvertOne(ParagraphXml(
        DrawingXml(Placement("wp:inline", "distT=\"1\" distB=\"2\" distL=\"3\" distR=\"4\"", TypicalChildren()))));
    ASSERT_TRUE(s.present);
    EXPECT_TRUE(s.anyDrawing);
    EXPECT_EQ(s.blockAllocations, ParagraphAndRun + 16);
    const PlacementSeen &p = s.inlinePlacement;
    ASSERT_TRUE(p.present);
    EXPECT_FALSE(s.anchorPlacement.present);
    EXPECT_EQ(p.distR, 4);
    EXPECT_EQ(p.distL, 3);
    EXPECT_EQ(p.distB, 2);
    EXPECT_EQ(p.distT, 1);
    ASSERT_TRUE(p.extent);
    EXPECT_EQ(p.cx, 5943600.0f);
    EXPECT_EQ(p.cy, 3962400.0f);
    EXPECT_EQ(p.docPrId, "1");
    EXPECT_EQ(p.docPrName, "Picture 1");
    EXPECT_TRUE(p.graphic && p.graphicData && p.picture && p.nvPicPr && p.blipFill && p.blip);
    EXPECT_EQ(p.cNvPrId, "0");
    EXPECT_EQ(p.cNvPrName, "image1.png");
    EXPECT_EQ(p.cNvPrDescr, Null);
    EXPECT_EQ(p.embed, "rId5");
    EXPECT_EQ(s.embed, "rId5");
    EXPECT_TRUE(s.embedIsTreeString);
    EXPECT_TRUE(s.extentIsTreeRecord);
    EXPECT_EQ(s.inlineImageId, "rId5");
    EXPECT_EQ(s.embedTarget, "media/image1.png");
}

TEST(Drawings, DescriptionAddsOne) {
    DrawingSeen s = ConvertOne(ParagraphXml(DrawingXml(Placement(
        "wp:inline", "", TypicalChildren("id=\"7\" name=\"logo\" descr=\"A red circle\"", "r:embed=\"rId6\"")))));
    EXPECT_EQ(s.blockAllocations, ParagraphAndRun + 17);
    EXPECT_EQ(s.inlinePlacement.cNvPrDescr, "A red circle");
    EXPECT_EQ(s.inlineImageId, "rId6");
    EXPECT_EQ(s.embedTarget, "media/image2.jpeg");
}

TEST(Drawings, AnchoredPictureHangsOffTheAnchor) {
    DrawingSeen s = ConvertOne(ParagraphXml(DrawingXml(Placement(
        "wp:anchor", "distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" simplePos=\"0\" behindDoc=\"0\"",
        TypicalChildren()))));
    EXPECT_EQ(s.blockAllocations, ParagraphAndRun + 16);
    EXPECT_FALSE(s.inlinePlacement.present);
    const PlacementSeen &p = s.anchorPlacement;
    ASSERT_TRUE(p.present);
    EXPECT_EQ(p.distL, 114300);
    EXPECT_EQ(p.distR, 114300);
    EXPECT_EQ(p.docPrName, "Picture 1");
    EXPECT_EQ(p.embed, "rId5");
    // The shortcuts are set alike; only the inline picture has an inline image id.
    EXPECT_EQ(s.embed, "rId5");
    EXPECT_TRUE(s.embedIsTreeString);
    EXPECT_TRUE(s.extentIsTreeRecord);
    EXPECT_EQ(s.inlineImageId, Null);
}

TEST(Drawings, ChartHasNoPicture) {
    DrawingSeen s = ConvertOne(ParagraphXml(DrawingXml(Placement(
        "wp:inline", "",
        "<wp:extent cx=\"100\" cy=\"200\"/><wp:docPr id=\"3\" name=\"Chart 3\"/>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
        "<c:chart r:id=\"rId9\"/></a:graphicData></a:graphic>"))));
    // Drawing, placement, extent, docPr with id and name, graphic, graphic data.
    EXPECT_EQ(s.blockAllocations, ParagraphAndRun + 8);
    const PlacementSeen &p = s.inlinePlacement;
    EXPECT_TRUE(p.graphic && p.graphicData);
    EXPECT_FALSE(p.picture);
    EXPECT_EQ(p.docPrName, "Chart 3");
    EXPECT_EQ(s.embed, Null);
    EXPECT_EQ(s.inlineImageId, Null);
}

TEST(Drawings, LinkedImageHasNoEmbed) {
    DrawingSeen s = ConvertOne(ParagraphXml(
        DrawingXml(Placement("wp:inline", "", TypicalChildren("id=\"0\" name=\"x\"", "r:link=\"rId7\"")))));
    EXPECT_EQ(s.blockAllocations, ParagraphAndRun + 15);
    EXPECT_TRUE(s.inlinePlacement.blip);
    EXPECT_EQ(s.inlinePlacement.embed, Null);
    EXPECT_EQ(s.embed, Null);
    EXPECT_EQ(s.inlineImageId, Null);
}

// An empty name or description is skipped and not counted; an empty id is copied.
TEST(Drawings, EmptyAttributeValues) {
    DrawingSeen s = ConvertOne(ParagraphXml(DrawingXml(Placement(
        "wp:inline", "",
        "<wp:extent cx=\"1\" cy=\"1\"/><wp:docPr id=\"4\" name=\"\"/>" +
            PictureGraphic("id=\"\" name=\"\" descr=\"\"", "r:embed=\"rId5\"")))));
    // 1 + placement 1 + extent 1 + docPr 2 + 4 + cNvPr 2 + blipFill 1 + blip 2.
    EXPECT_EQ(s.blockAllocations, ParagraphAndRun + 14);
    const PlacementSeen &p = s.inlinePlacement;
    EXPECT_EQ(p.docPrId, "4");
    EXPECT_EQ(p.docPrName, Null);
    EXPECT_EQ(p.cNvPrId, "");
    EXPECT_EQ(p.cNvPrName, Null);
    EXPECT_EQ(p.cNvPrDescr, Null);
}

// Distances as atoi reads them; extents as atof reads them, in single precision.
TEST(Drawings, NumberConversions) {
    DrawingSeen s = ConvertOne(ParagraphXml(DrawingXml(Placement(
        "wp:inline", "distR=\"12abc\" distL=\"-5\" distB=\"x\" distT=\" 7\"",
        "<wp:extent cx=\"16777217\" cy=\"16777215\"/>"))));
    const PlacementSeen &p = s.inlinePlacement;
    EXPECT_EQ(p.distR, 12);
    EXPECT_EQ(p.distL, -5);
    EXPECT_EQ(p.distB, 0);
    EXPECT_EQ(p.distT, 7);
    EXPECT_EQ(p.cx, 16777216.0f);  // 2^24 + 1 rounds to 2^24
    EXPECT_EQ(p.cy, 16777215.0f);

    s = ConvertOne(ParagraphXml(DrawingXml(Placement("wp:inline", "", "<wp:extent cx=\"abc\" cy=\"1.5e3\"/>"))));
    EXPECT_EQ(s.inlinePlacement.cx, 0.0f);
    EXPECT_EQ(s.inlinePlacement.cy, 1500.0f);
    EXPECT_EQ(s.blockAllocations, ParagraphAndRun + 3);
}

// Only runs directly in top-level paragraphs carry drawings.
TEST(Drawings, DrawingsElsewhereIgnored) {
    std::string picture = DrawingXml(Placement("wp:inline", "", TypicalChildren()));
    std::vector<DrawingSeen> seen = ConvertBody(
        "<w:p><w:hyperlink r:id=\"rId5\"><w:r>" + picture + "</w:r></w:hyperlink></w:p>" +
        "<w:tbl><w:tr><w:tc><w:p><w:r>" + picture + "</w:r></w:p></w:tc></w:tr></w:tbl>" +
        "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\">" + picture +
        "</mc:Choice></mc:AlternateContent></w:r></w:p>" + "<w:p><w:ins><w:r>" + picture + "</w:r></w:ins></w:p>");
    ASSERT_EQ(seen.size(), 4u);
    for (const DrawingSeen &s : seen) EXPECT_FALSE(s.anyDrawing);
    EXPECT_EQ(seen[0].blockAllocations, 2 + 2 + 1 + 1);  // block, hyperlink and item, its id, its run
    EXPECT_EQ(seen[1].blockAllocations, 2 + 1 + 1 + 1 + 2);  // table, row, cell, paragraph, run
    EXPECT_EQ(seen[2].blockAllocations, ParagraphAndRun);
    EXPECT_EQ(seen[3].blockAllocations, 2);
}

TEST(Drawings, SecondDrawingInARunTakesTheSlot) {
    DrawingSeen s = ConvertOne(ParagraphXml(DrawingXml(Placement("wp:inline", "", TypicalChildren())) +
                                         DrawingXml(Placement("wp:anchor", "", TypicalChildren("id=\"2\" name=\"b\"",
                                                                                            "r:embed=\"rId6\"")))));
    EXPECT_EQ(s.blockAllocations, ParagraphAndRun + 16 + 16);
    EXPECT_FALSE(s.inlinePlacement.present);
    EXPECT_EQ(s.anchorPlacement.cNvPrName, "b");
    EXPECT_EQ(s.embed, "rId6");
    EXPECT_TRUE(s.embedIsTreeString);
    EXPECT_TRUE(s.extentIsTreeRecord);
}

// Records that take an occupied slot within one drawing: the shortcuts never
// point into a record that went with the one displaced.
TEST(Drawings, DisplacedRecordsClearTheShortcuts) {
    // A second placement without extent or picture.
    DrawingSeen s = ConvertOne(ParagraphXml(DrawingXml(Placement("wp:inline", "", TypicalChildren()) +
                                                 Placement("wp:inline", "distT=\"9\"",
                                                           "<wp:docPr id=\"5\" name=\"second\"/>"))));
    EXPECT_EQ(s.blockAllocations, ParagraphAndRun + 16 + 1 + 3);
    EXPECT_EQ(s.inlinePlacement.distT, 9);
    EXPECT_EQ(s.inlinePlacement.docPrName, "second");
    EXPECT_EQ(s.embed, Null);
    EXPECT_TRUE(s.extentNull);

    // A second extent and a second blip without "r:embed".
    std::string children = "<wp:extent cx=\"1\" cy=\"2\"/><wp:extent cx=\"3\" cy=\"4\"/>"
                           "<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rId5\"/>"
                           "<a:blip r:link=\"rId7\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>";
    s = ConvertOne(ParagraphXml(DrawingXml(Placement("wp:inline", "", children))));
    // Drawing, placement, 2 extents, graphic, data, picture, fill, blip with id, blip.
    EXPECT_EQ(s.blockAllocations, ParagraphAndRun + 1 + 1 + 2 + 3 + 1 + 2 + 1);
    EXPECT_EQ(s.inlinePlacement.cx, 3.0f);
    EXPECT_EQ(s.inlinePlacement.cy, 4.0f);
    EXPECT_TRUE(s.extentIsTreeRecord);
    EXPECT_EQ(s.inlinePlacement.embed, Null);
    EXPECT_EQ(s.embed, Null);

    // A second graphic without a picture, beside an anchor whose picture stays.
    s = ConvertOne(ParagraphXml(DrawingXml(Placement("wp:anchor", "", TypicalChildren()) +
                                     Placement("wp:inline", "", PictureGraphic("id=\"1\"", "r:embed=\"rId6\"") +
                                                                    "<a:graphic/>"))));
    EXPECT_FALSE(s.inlinePlacement.graphicData);
    EXPECT_EQ(s.anchorPlacement.embed, "rId5");
    // The inline picture's id went with its graphic; the anchor's is still held.
    EXPECT_EQ(s.embed, Null);
    EXPECT_TRUE(s.extentIsTreeRecord);
}

// Names that merely begin like a placement's, and an element below the extent
// named like a picture's child: none of them is one of the drawing's rows.
TEST(Drawings, ForeignElementsAreNotRead) {
    DrawingSeen s = ConvertOne(ParagraphXml(DrawingXml(
        "<wp:inlineX><wp:extent cx=\"1\" cy=\"1\"/></wp:inlineX><wp:anchor2/>" +
        Placement("wp:inline", "", "<wp:extent cx=\"5\" cy=\"6\"><a:graphic/><wp:docPr id=\"9\"/></wp:extent>"))));
    ASSERT_TRUE(s.present);
    EXPECT_FALSE(s.anchorPlacement.present);
    ASSERT_TRUE(s.inlinePlacement.present);
    EXPECT_TRUE(s.inlinePlacement.extent);
    EXPECT_EQ(s.inlinePlacement.cx, 5.0f);
    EXPECT_FALSE(s.inlinePlacement.graphic);
    EXPECT_EQ(s.inlinePlacement.docPrId, Null);
    // The Drawing, the placement and its extent.
    EXPECT_EQ(s.blockAllocations, ParagraphAndRun + 3);
}

// The operation table's entry follows the inline chain and returns the Blip's own string.
TEST(Drawings, GetInlineImageIdThroughTheTable) {
    Word2Service *service = CreateWord2Service();
    char embed[] = "rId3";
    Blip blip{embed};
    BlipFill fill{&blip};
    Picture picture{nullptr, &fill};
    GraphicData data{&picture};
    Graphic graphic{&data};
    DrawingPlacement placement{};
    placement.graphic = &graphic;
    Drawing drawing{};
    drawing.inlinePlacement = &placement;
    EXPECT_EQ(service->GetInlineImageId(&drawing), embed);

    fill.blip = nullptr;
    EXPECT_EQ(service->GetInlineImageId(&drawing), nullptr);
    data.picture = nullptr;
    EXPECT_EQ(service->GetInlineImageId(&drawing), nullptr);
    drawing.inlinePlacement = nullptr;
    drawing.anchorPlacement = &placement;
    EXPECT_EQ(service->GetInlineImageId(&drawing), nullptr);
    EXPECT_EQ(service->GetInlineImageId(nullptr), nullptr);
    FreeWord2Service(service);
}

// Extents are read as atof reads them and then rounded to the nearest single
// precision value; the largest finite float printed with its usual nine, or
// eight, significant digits is that float, not infinity.
TEST(DrawingExtents, ValuesNextToTheLargestFloatRoundToIt) {
    struct Case {
        const char *text;
        float expected;
    };
    const Case cases[] = {
        {"3.40282347e38", FLT_MAX},
        {"3.4028235e38", FLT_MAX},    // above FLT_MAX, below the halfway point to 2^128
        {"-3.4028235e38", -FLT_MAX},
        {"3.4028236e38", HUGE_VALF},  // beyond the halfway point
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.text);
        Docx docx;
        docx.body = std::string("<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"") + t.text +
                    "\" cy=\"1\"/></wp:inline></w:drawing></w:r></w:p>";
        Host host;
        bool seen = false;
        float cx = 0;
        host.inspectBlock = [&](const DocumentView *view) {
            const ::Run *run = fixtures::FirstRun(view->block);
            if (run && run->drawing && run->drawing->extent) {
                seen = true;
                cx = run->drawing->extent->cx;
            }
        };
        EXPECT_EQ(fixtures::ConvertPackage(docx, host), ResultOk);
        ASSERT_TRUE(seen);
        EXPECT_EQ(cx, t.expected);
    }
}

}  // namespace
