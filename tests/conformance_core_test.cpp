// Cases at the edges of the service, the driver, the part streaming, the image
// copy and the relationships that the other test programs leave out: main
// part names with an empty file name or two leading "/", linked (external)
// image relationships, and single-precision extents at the top of the range.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "docx_builder.h"
#include "host.h"
#include "record_checks.h"
#include "word2_process.h"

namespace {

using fixtures::ConvertedPackage;
using fixtures::Docx;
using fixtures::Entry;
using fixtures::Host;
using fixtures::Rel;
using fixtures::Relationships;
using fixtures::Str;
using Strings = std::vector<std::string>;

const std::string MainXml = fixtures::Document("<w:p><w:r><w:t>text</w:t></w:r></w:p>");

DocumentPart *MainPart(const ConvertedPackage &c) {
    auto &handles = c.service()->process->packageRelationships;
    return handles.empty() ? nullptr : c.service()->GetDocumentPart(handles[0], nullptr);
}

// The current document's output folder, as the host asks for it.
std::string OutputFolder(const ConvertedPackage &c) {
    char *folder = c.service()->GetOutputPath(c.service(), "");
    std::string s = Str(folder);
    std::free(folder);
    return s;
}

Strings Steps(const Host &host) {
    Strings steps;
    host.StepsOnly(&steps);
    return steps;
}

// A main part whose name has no file name ("" or "/") has no folder, so its
// relationships are "_rels/document.xml.rels". The relationships part named
// after the main part would be "_rels/" + "" + ".rels", which is the package
// relationships part itself: it must not be read as the main part's.
TEST(MainPartNames, AnEmptyFileNameReadsTheFixedRelationshipsName) {
    for (const char *target : {"", "/"}) {
        SCOPED_TRACE(std::string("Target \"") + target + "\"");
        std::vector<Entry> entries = {
            {"_rels/.rels", Relationships(Rel("rId1", "officeDocument", target))},
            {"_rels/document.xml.rels", Relationships(Rel("rIdS", "settings", "settings.xml"))},
            {"word/document.xml", MainXml},
        };
        ConvertedPackage c(entries, "in.docx");
        // The main part "" is not in the package: the section pre-pass stops the document.
        EXPECT_EQ(c.result(), ResultPartMissing);
        EXPECT_EQ(c.errors(), "");
        EXPECT_EQ(Steps(c.host()), (Strings{"step 0 1", "step 0 2", "step 0 3", "step 0 4", "step 0 5"}));
        DocumentPart *part = MainPart(c);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->folder, nullptr);
        ASSERT_NE(part->relationships, nullptr);
        EXPECT_STREQ(part->relationships->path, "_rels/document.xml.rels");
        EXPECT_NE(c.service()->FindRelationshipById(part, "rIdS"), nullptr);
        EXPECT_EQ(c.service()->FindRelationshipById(part, "rId1"), nullptr)
            << "the package relationships were read as the main part's";
    }
}

// A Target with two leading "/" loses one in the package relationships, so the
// main part's path keeps the other. Every part read from it then still names
// the usual entries, since the streaming and the image copy drop one "/" too.
TEST(MainPartNames, TwoLeadingSlashesStillNameTheUsualParts) {
    Docx docx;
    docx.body = "<w:p><w:r><w:t>text</w:t></w:r></w:p>";
    docx.documentRels = Rel("rIdImg", "image", "media/image1.png");
    docx.styles = std::string("<w:styles ") + fixtures::WordNamespaces +
                  "><w:style w:type=\"paragraph\" w:styleId=\"S\"/></w:styles>";
    docx.extra = {{"word/media/image1.png", "png bytes"}};
    std::vector<Entry> entries = docx.Entries();
    for (Entry &e : entries)
        if (e.name == "_rels/.rels") e.data = Relationships(Rel("rId1", "officeDocument", "//word/document.xml"));
    ConvertedPackage c(entries, "in.docx");
    ASSERT_EQ(c.result(), ResultOk) << c.errors();
    DocumentPart *part = MainPart(c);
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part->path, "/word/document.xml");
    EXPECT_STREQ(part->folder, "/word/");
    EXPECT_STREQ(part->relationships->path, "/word/_rels/document.xml.rels");
    StylesPart *styles = c.service()->GetStylesPart(part, nullptr);
    ASSERT_NE(styles, nullptr);
    EXPECT_STREQ(styles->path, "/word/styles.xml");
    EXPECT_NE(c.service()->FindStyleById(styles, "S"), nullptr) << "the styles part was read";
    EXPECT_EQ(c.blocks(), 1u);
    EXPECT_EQ(fixtures::ListFiles(OutputFolder(c)), Strings{"word/media/image1.png"});
}

// A linked picture is an image relationship whose target is a URL outside the
// package. Its part path names no entry, so nothing is written, nothing is
// read from the file system, and the conversion goes on.
TEST(ImageRelationships, ExternalTargetsWriteNoFile) {
    Docx docx;
    docx.body = "<w:p><w:r><w:t>text</w:t></w:r></w:p>";
    docx.documentRels = Rel("rIdWeb", "image", "http://example.com/a.png", true) +
                        Rel("rIdFile", "image", "file:///etc/hostname", true) +
                        Rel("rIdImg", "image", "media/image1.png");
    docx.extra = {{"word/media/image1.png", "png bytes"}};
    ConvertedPackage c(docx.Entries(), "in.docx");
    EXPECT_EQ(c.result(), ResultOk) << c.errors();
    EXPECT_EQ(c.errors(), "");
    EXPECT_EQ(c.blocks(), 1u);
    EXPECT_EQ(fixtures::ListFiles(OutputFolder(c)), Strings{"word/media/image1.png"});
    Relationship *web = c.service()->FindRelationshipById(MainPart(c), "rIdWeb");
    ASSERT_NE(web, nullptr);
    EXPECT_STREQ(web->target, "http://example.com/a.png");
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
