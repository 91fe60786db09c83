// The package relationships and the main part's relationships as a host sees
// them after a conversion: the lists in document order, the payloads and their
// paths, which relationships part belongs to the main part, and the lookups of
// the operation table. The package relationships never reach a host: they are
// read from the same ZIP by the package layer alone.
#include <gtest/gtest.h>

#include <cstdlib>

#include <memory>
#include <string>
#include <vector>

#include "docx_builder.h"
#include "host.h"
#include "package/package.h"
#include "parts/relationships.h"
#include "record_checks.h"
#include "records/relationships.h"

namespace {

using fixtures::Entry;
using fixtures::Rel;
using fixtures::Relationships;
using fixtures::Str;

const std::string RelPrefix = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string MainXml = fixtures::Document("<w:p><w:r><w:t>text</w:t></w:r></w:p>");

// "Id type target", the type shortened to its last segment when it is one of
// the transitional relationship types, and "+" for a payload.
std::string Describe(const Relationship *r) {
    std::string type = Str(r->type);
    if (type.compare(0, RelPrefix.size(), RelPrefix) == 0) type = type.substr(RelPrefix.size());
    return Str(r->id) + " " + type + " " + Str(r->target) + (r->payload ? " +" : "");
}

template <class List>
std::vector<std::string> DescribeList(const List *list) {
    std::vector<std::string> out;
    const Relationship *last = nullptr;
    for (const Relationship *r = list->firstRelationship; r; r = r->next) {
        out.push_back(Describe(r));
        last = r;
    }
    EXPECT_EQ(list->lastRelationship, last) << "lastRelationship is not the end of the list";
    return out;
}

// The package read by the package layer alone, as the driver reads it up to
// the main part's relationships: a package object of its own on a copy of the
// ZIP, a handle, "_rels/.rels" and, when it names a main part, that part's
// relationships. What these passes write to standard error is dropped (the
// conversion's is checked).
class PackageReading {
public:
    explicit PackageReading(const std::vector<Entry> &entries) {
        fixtures::WriteZip(dir_ / "in.docx", entries);
        package_.zip = word2::OpenPackage((dir_ / "in.docx").c_str());
        if (!package_.zip) return;
        handle_ = word2::NewPackageHandle();
        testing::internal::CaptureStderr();
        if (word2::ReadPackageRelationships(&package_, handle_) == ResultOk) {
            if (DocumentPart *part = word2::GetDocumentPart(handle_, nullptr))
                word2::ReadDocumentRelationships(&package_, part);
        }
        testing::internal::GetCapturedStderr();
        word2::ClosePackage(&package_);
    }
    ~PackageReading() { word2::Release(handle_); }
    PackageReading(const PackageReading &) = delete;
    PackageReading &operator=(const PackageReading &) = delete;
    PackageHandle *handle() const { return handle_; }

private:
    fixtures::TempDir dir_;
    word2::Package package_;
    PackageHandle *handle_ = nullptr;
};

// One package converted alone; the service stays alive for the lookups. part()
// is the main part the host received in its views; the package relationships
// and, for a document stopped before onBeginDocument, its main part come from
// the package layer's own reading of the same ZIP.
class Converted : public fixtures::ConvertedPackage {
public:
    explicit Converted(const std::vector<Entry> &entries) : ConvertedPackage(entries, "in.docx"), reading_(entries) {}
    DocumentPart *part() const { return host().beginView.documentPart; }
    PackageHandle *handle() const { return reading_.handle(); }
    PackageRelationships *packageRels() const { return handle() ? handle()->packageRelationships : nullptr; }
    DocumentPart *readPart() const { return handle() ? word2::GetDocumentPart(handle(), nullptr) : nullptr; }

private:
    PackageReading reading_;
};

// The usual package: "_rels/.rels", the main part and its relationships at the given names.
std::vector<Entry> Package(const std::string &packageRels, const std::string &mainName,
                           const std::string &relsName, const std::string &mainRels,
                           std::vector<Entry> more = {}) {
    std::vector<Entry> entries = {{"_rels/.rels", packageRels}, {mainName, MainXml}};
    if (!relsName.empty()) entries.push_back({relsName, mainRels});
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
}

std::string MainAt(const std::string &target) { return Relationships(Rel("rId1", "officeDocument", target)); }

TEST(PackageRelationships, ListsEveryRelationshipInOrderWithOnePayload) {
    std::string rels = Relationships(
        Rel("rId3", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
            "/docProps/core.xml") +
        Rel("rId2", "extended-properties", "docProps/app.xml") + Rel("rId9", "custom", "//twice") +
        Rel("rId1", "officeDocument", "/word/document.xml"));
    Converted c(Package(rels, "word/document.xml", "word/_rels/document.xml.rels", Relationships("")));
    ASSERT_EQ(c.result(), ResultOk) << c.errors();
    PackageRelationships *list = c.packageRels();
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->path, "_rels/.rels");
    EXPECT_EQ(DescribeList(list), (std::vector<std::string>{
                                      "rId3 http://schemas.openxmlformats.org/package/2006/relationships/"
                                      "metadata/core-properties docProps/core.xml",
                                      "rId2 extended-properties docProps/app.xml",
                                      "rId9 custom /twice",  // one "/" at most is dropped
                                      "rId1 officeDocument word/document.xml +",
                                  }));
    EXPECT_EQ(list->payloadCount, 1);

    Relationship *found = nullptr;
    DocumentPart *read = c.service()->GetDocumentPart(c.handle(), &found);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(found, list->lastRelationship);
    EXPECT_EQ(read, found->payload);
    // The host's main part is that relationship's part.
    DocumentPart *part = c.part();
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part->path, read->path);
    EXPECT_STREQ(part->path, "word/document.xml");
    EXPECT_STREQ(part->folder, "word/");
    ASSERT_NE(part->relationships, nullptr);
    EXPECT_STREQ(part->relationships->path, "word/_rels/document.xml.rels");
}

TEST(PackageRelationships, TwoMainPartsGiveTwoPayloadsAndTheFirstIsUsed) {
    std::string rels = Relationships(Rel("rIdA", "officeDocument", "word/document.xml") +
                                     Rel("rIdB", "officeDocument", "/other/main.xml"));
    // The second main part and its relationships are malformed: the
    // conversion reads neither, so it says nothing about them.
    Converted c(Package(rels, "word/document.xml", "word/_rels/document.xml.rels",
                        Relationships(Rel("rIdS", "settings", "settings.xml")),
                        {{"other/main.xml", "<w:document>"}, {"other/_rels/main.xml.rels", "<Relationships>"}}));
    ASSERT_EQ(c.result(), ResultOk) << c.errors();
    EXPECT_EQ(c.errors(), "");
    PackageRelationships *list = c.packageRels();
    EXPECT_EQ(list->payloadCount, 2);
    Relationship *second = list->firstRelationship->next;
    ASSERT_NE(second->payload, nullptr);
    DocumentPart *other = static_cast<DocumentPart *>(second->payload);
    EXPECT_STREQ(other->path, "other/main.xml");
    EXPECT_STREQ(other->folder, "other/");
    EXPECT_EQ(c.service()->GetDocumentPart(c.handle(), nullptr), list->firstRelationship->payload);
    ASSERT_NE(c.part(), nullptr);
    EXPECT_STREQ(c.part()->path, "word/document.xml");
    // A main part whose relationships were never read has none to find.
    EXPECT_EQ(other->relationships, nullptr);
    EXPECT_EQ(c.service()->FindRelationshipById(other, "rIdS"), nullptr);
    Relationship *untouched = list->firstRelationship;
    EXPECT_EQ(c.service()->GetStylesPart(other, &untouched), nullptr);
    EXPECT_EQ(untouched, list->firstRelationship);
    EXPECT_NE(c.service()->FindRelationshipById(c.part(), "rIdS"), nullptr);
}

TEST(PackageRelationships, OnlyUnprefixedRelationshipElementsCountAtAnyDepth) {
    std::string rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\" "
        "xmlns:pr=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<pr:Relationship Id=\"rIdPrefixed\" Type=\"" + RelPrefix + "officeDocument\" Target=\"elsewhere.xml\"/>"
        "<Group><Deeper>" + Rel("rIdNested", "officeDocument", "word/document.xml") + "</Deeper></Group>"
        "<Relationships Id=\"rIdList\" Type=\"" + RelPrefix + "officeDocument\" Target=\"list.xml\">"
        + Rel("rIdInner", "custom", "inner.xml") + "</Relationships>"
        "<relationship Id=\"rIdLower\" Type=\"x\" Target=\"y\"/>"
        "</Relationships>";
    Converted c(Package(rels, "word/document.xml", "word/_rels/document.xml.rels", Relationships("")));
    ASSERT_EQ(c.result(), ResultOk) << c.errors();
    EXPECT_EQ(DescribeList(c.packageRels()),
              (std::vector<std::string>{"rIdNested officeDocument word/document.xml +", "rIdInner custom inner.xml"}));
}

struct MainTypeCase {
    const char *name;
    std::string relationship;
};

TEST(PackageRelationships, OnlyTheTransitionalMainPartTypeWithATargetNamesTheMainPart) {
    const MainTypeCase cases[] = {
        {"strict conformance type",
         "<Relationship Id=\"rId1\" Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/>"},
        {"other case", "<Relationship Id=\"rId1\" Type=\"" + RelPrefix + "OfficeDocument\" Target=\"word/document.xml\"/>"},
        {"trailing blank",
         "<Relationship Id=\"rId1\" Type=\"" + RelPrefix + "officeDocument \" Target=\"word/document.xml\"/>"},
        {"no Target", "<Relationship Id=\"rId1\" Type=\"" + RelPrefix + "officeDocument\"/>"},
        {"no Type", "<Relationship Id=\"rId1\" Target=\"word/document.xml\"/>"},
        {"nothing at all", ""},
    };
    for (const MainTypeCase &t : cases) {
        Converted c(Package(Relationships(t.relationship), "word/document.xml", "word/_rels/document.xml.rels",
                            Relationships("")));
        EXPECT_EQ(c.result(), ResultNoMainPart) << t.name;
        EXPECT_EQ(c.errors(), "") << t.name;
        ASSERT_NE(c.packageRels(), nullptr) << t.name;
        EXPECT_EQ(c.packageRels()->payloadCount, 0) << t.name;
        Relationship *found = nullptr;
        EXPECT_EQ(c.service()->GetDocumentPart(c.handle(), &found), nullptr) << t.name;
        // Only a relationship of the main part's type is found, payload or not.
        bool typeMatches = std::string(t.name) == "no Target";
        EXPECT_EQ(found != nullptr, typeMatches) << t.name;
    }
}

struct MainPartCase {
    const char *name;
    std::string target;                       // the main part's Target in "_rels/.rels"
    std::string mainName;                     // the entry holding the main part
    std::vector<std::string> relsEntries;     // relationships parts in the package
    int32_t result;
    const char *folder;                       // null: none
    const char *relsPath;                     // DocumentRelationships.path
};

// Each relationships part holds one relationship whose Id names the part, so
// the test sees which one was read.
TEST(DocumentRelationships, AreReadFromThePartNamedAfterTheMainPartOrTheFallback) {
    const MainPartCase cases[] = {
        {"usual", "word/document.xml", "word/document.xml", {"word/_rels/document.xml.rels"}, ResultOk, "word/",
         "word/_rels/document.xml.rels"},
        {"root-relative target", "/word/document.xml", "word/document.xml", {"word/_rels/document.xml.rels"},
         ResultOk, "word/", "word/_rels/document.xml.rels"},
        {"no folder", "document.xml", "document.xml", {"_rels/document.xml.rels"}, ResultOk, nullptr,
         "_rels/document.xml.rels"},
        {"own name", "word/document2.xml", "word/document2.xml",
         {"word/_rels/document.xml.rels", "word/_rels/document2.xml.rels"}, ResultOk, "word/",
         "word/_rels/document2.xml.rels"},
        {"fallback", "word/main.xml", "word/main.xml", {"word/_rels/document.xml.rels"}, ResultOk, "word/",
         "word/_rels/document.xml.rels"},
        {"own name without folder", "main.xml", "main.xml", {"_rels/document.xml.rels", "_rels/main.xml.rels"},
         ResultOk, nullptr, "_rels/main.xml.rels"},
        {"fallback without folder", "main.xml", "main.xml", {"_rels/document.xml.rels"}, ResultOk, nullptr,
         "_rels/document.xml.rels"},
        {"deeper folder", "a/b/doc.xml", "a/b/doc.xml", {"a/b/_rels/doc.xml.rels"}, ResultOk, "a/b/",
         "a/b/_rels/doc.xml.rels"},
        {"neither", "word/main.xml", "word/main.xml", {"_rels/document.xml.rels"}, ResultPartMissing, "word/",
         "word/_rels/document.xml.rels"},
    };
    for (const MainPartCase &t : cases) {
        std::vector<Entry> entries = {{"_rels/.rels", MainAt(t.target)}, {t.mainName, MainXml}};
        for (const std::string &rels : t.relsEntries)
            entries.push_back({rels, Relationships(Rel(rels, "settings", "settings.xml"))});
        Converted c(entries);
        EXPECT_EQ(c.result(), t.result) << t.name;
        EXPECT_EQ(c.errors(), "") << t.name;
        // A document stopped before its begin hands no part to the host: the
        // package layer's reading shows which relationships part it took.
        DocumentPart *part = t.result == ResultOk ? c.part() : c.readPart();
        ASSERT_NE(part, nullptr) << t.name;
        EXPECT_EQ(Str(part->path), t.target[0] == '/' ? t.target.substr(1) : t.target) << t.name;
        EXPECT_EQ(Str(part->folder), Str(t.folder)) << t.name;
        ASSERT_NE(part->relationships, nullptr) << t.name;
        EXPECT_EQ(Str(part->relationships->path), t.relsPath) << t.name;
        if (t.result == ResultOk) {
            EXPECT_EQ(DescribeList(part->relationships),
                      std::vector<std::string>{std::string(t.relsPath) + " settings settings.xml"})
                << t.name;
            EXPECT_EQ(c.host().blocks.size(), 1u) << t.name;
        } else {
            EXPECT_EQ(part->relationships->firstRelationship, nullptr) << t.name;
        }
    }
}

// A main part named by "/" or an empty Target names no part: the document
// stops when the main part is read, without a message and without a crash.
TEST(DocumentRelationships, AnEmptyMainPartNameFindsNoMainPart) {
    for (const char *target : {"/", ""}) {
        Converted c(Package(MainAt(target), "word/document.xml", "word/_rels/document.xml.rels",
                            Relationships(Rel("rIdS", "settings", "settings.xml"))));
        EXPECT_EQ(c.result(), ResultPartMissing) << '"' << target << '"';
        EXPECT_EQ(c.errors(), "") << '"' << target << '"';
        EXPECT_EQ(c.part(), nullptr) << "the document is not begun";
        ASSERT_NE(c.readPart(), nullptr);
        EXPECT_STREQ(c.readPart()->path, "");
        EXPECT_EQ(c.readPart()->folder, nullptr);
        EXPECT_TRUE(c.host().blocks.empty());
    }
}

struct TargetCase {
    const char *target;
    const char *resolved;
};

TEST(DocumentRelationships, ResolveStylesAndNumberingTargetsAgainstTheMainPartsFolder) {
    const TargetCase cases[] = {
        {"styles.xml", "word/styles.xml"},
        {"/word/styles.xml", "word/styles.xml"},
        {"../styles.xml", "word/../styles.xml"},  // not in the package: the document goes on
        {"sub/%20s.xml", "word/sub/%20s.xml"},
    };
    for (const TargetCase &t : cases) {
        std::string rels = Relationships(Rel("rIdS", "styles", t.target) + Rel("rIdN", "numbering", t.target));
        Converted c(Package(MainAt("word/document.xml"), "word/document.xml", "word/_rels/document.xml.rels", rels));
        EXPECT_EQ(c.result(), ResultOk) << t.target;
        ASSERT_NE(c.part(), nullptr);
        Relationship *found = nullptr;
        StylesPart *styles = c.service()->GetStylesPart(c.part(), &found);
        ASSERT_NE(styles, nullptr) << t.target;
        EXPECT_STREQ(styles->path, t.resolved);
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->target, t.target) << "the target stays as written";
        NumberingPart *numbering = c.service()->GetNumberingPart(c.part(), nullptr);
        ASSERT_NE(numbering, nullptr) << t.target;
        EXPECT_STREQ(numbering->path, t.resolved);
        EXPECT_EQ(c.part()->relationships->payloadCount, 2);
    }
    // Without a folder the target is the path.
    Converted c(Package(MainAt("document.xml"), "document.xml", "_rels/document.xml.rels",
                        Relationships(Rel("rIdS", "styles", "styles.xml"))));
    EXPECT_EQ(c.result(), ResultOk);
    ASSERT_NE(c.part(), nullptr);
    ASSERT_NE(c.service()->GetStylesPart(c.part(), nullptr), nullptr);
    EXPECT_STREQ(c.service()->GetStylesPart(c.part(), nullptr)->path, "styles.xml");
}

// The main part's relationships of a typical document, with the odd ones a
// hostile or careless producer writes.
class MainPartLookups : public testing::Test {
protected:
    static std::string MainRels() {
        return Relationships(
            Rel("rIdImg1", "image", "media/image1.png") + Rel("rIdStyles", "styles", "styles.xml") +
            Rel("rIdImg2", "image", "/word/media/image2.png") +
            Rel("rIdLink", "hyperlink", "https://example.com/a?b=1&amp;c=%20d", true) +
            Rel("rIdDup", "footer", "first.xml") + Rel("rIdDup", "header", "second.xml") +
            Rel("rIdStyles2", "styles", "styles2.xml") + Rel("rIdNum", "numbering", "numbering.xml") +
            Rel("rIdNum2", "numbering", "numbering2.xml") +
            "<Relationship Type=\"" + RelPrefix + "settings\" Target=\"noid.xml\"/>"
            "<Relationship Id=\"rIdNoType\" Target=\"notype.xml\"/>"
            "<Relationship Id=\"rIdNoTarget\" Type=\"" + RelPrefix + "styles\"/>"
            "<Wrapper><Relationship Id=\"r&#233;\" Type=\"" + RelPrefix + "theme\" Target=\"theme/theme1.xml\"/></Wrapper>"
            "<x:Relationship xmlns:x=\"urn:x\" Id=\"rIdPrefixed\" Type=\"t\" Target=\"p\"/>");
    }
    void SetUp() override {
        converted_.reset(new Converted(Package(MainAt("word/document.xml"), "word/document.xml",
                                               "word/_rels/document.xml.rels", MainRels())));
        ASSERT_NE(converted_->part(), nullptr);
        part_ = converted_->part();
        s_ = converted_->service();
    }
    std::unique_ptr<Converted> converted_;
    DocumentPart *part_ = nullptr;
    Word2Service *s_ = nullptr;
};

TEST_F(MainPartLookups, TheListKeepsEveryRelationshipAsWritten) {
    EXPECT_EQ(converted_->result(), ResultOk) << converted_->errors();
    EXPECT_EQ(DescribeList(part_->relationships), (std::vector<std::string>{
                                                      "rIdImg1 image media/image1.png",
                                                      "rIdStyles styles styles.xml +",
                                                      "rIdImg2 image /word/media/image2.png",
                                                      "rIdLink hyperlink https://example.com/a?b=1&c=%20d",
                                                      "rIdDup footer first.xml",
                                                      "rIdDup header second.xml",
                                                      "rIdStyles2 styles styles2.xml +",
                                                      "rIdNum numbering numbering.xml +",
                                                      "rIdNum2 numbering numbering2.xml +",
                                                      "<null> settings noid.xml",
                                                      "rIdNoType <null> notype.xml",
                                                      "rIdNoTarget styles <null>",
                                                      "r\xC3\xA9 theme theme/theme1.xml",
                                                  }));
    // Two styles and two numbering relationships carry payloads; the one without Target does not.
    EXPECT_EQ(part_->relationships->payloadCount, 4);
}

TEST_F(MainPartLookups, TypeLookupsReturnTheFirstMatchsPayload) {
    Relationship *found = nullptr;
    StylesPart *styles = s_->GetStylesPart(part_, &found);
    ASSERT_NE(styles, nullptr);
    EXPECT_STREQ(found->id, "rIdStyles");
    EXPECT_EQ(found->payload, styles);
    EXPECT_STREQ(styles->path, "word/styles.xml");
    EXPECT_EQ(converted_->host().beginView.stylesPart, styles);

    NumberingPart *numbering = s_->GetNumberingPart(part_, &found);
    ASSERT_NE(numbering, nullptr);
    EXPECT_STREQ(found->id, "rIdNum");
    EXPECT_STREQ(numbering->path, "word/numbering.xml");
    EXPECT_EQ(converted_->host().beginView.numberingPart, numbering);
    EXPECT_EQ(s_->FindRelationshipByType(part_, ZD_WORD2_REL_NUMBERING, nullptr), numbering);
}

TEST_F(MainPartLookups, ATypeWithoutPayloadIsFoundButGivesNull) {
    Relationship *found = nullptr;
    EXPECT_EQ(s_->FindRelationshipByType(part_, ZD_WORD2_REL_IMAGE, &found), nullptr);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->id, "rIdImg1");
    EXPECT_EQ(found, part_->relationships->firstRelationship);
    EXPECT_EQ(s_->FindRelationshipByType(part_, (RelPrefix + "hyperlink").c_str(), &found), nullptr);
    EXPECT_STREQ(found->id, "rIdLink");
}

// The lookups by type take a strict type for its transitional twin (and the
// other way round), whatever the reading.
TEST_F(MainPartLookups, AStrictTypeFindsItsTransitionalTwin) {
    Relationship *found = nullptr;
    EXPECT_EQ(s_->FindRelationshipByType(part_, ZD_WORD2_REL_IMAGE_STRICT, &found), nullptr);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->id, "rIdImg1");
    EXPECT_EQ(s_->FindRelationshipByType(part_, ZD_WORD2_REL_STYLES_STRICT, &found), s_->GetStylesPart(part_, nullptr));
    EXPECT_STREQ(found->id, "rIdStyles");
    EXPECT_EQ(s_->FindRelationshipByType(part_, ZD_WORD2_REL_NUMBERING_STRICT, nullptr),
              s_->GetNumberingPart(part_, nullptr));
}

TEST_F(MainPartLookups, AnUnknownTypeLeavesFoundUntouched) {
    Relationship sentinel{};
    const std::string types[] = {"urn:unknown", RelPrefix + "Image", RelPrefix, "",
                                 "http://purl.oclc.org/ooxml/officeDocument/relationships/imag"};
    for (const std::string &type : types) {
        Relationship *found = &sentinel;
        EXPECT_EQ(s_->FindRelationshipByType(part_, type.c_str(), &found), nullptr) << type;
        EXPECT_EQ(found, &sentinel) << type;
    }
    EXPECT_EQ(s_->FindRelationshipByType(part_, "urn:unknown", nullptr), nullptr);
}

TEST_F(MainPartLookups, IdLookupsReturnTheFirstRelationshipWithThatId) {
    Relationship *dup = s_->FindRelationshipById(part_, "rIdDup");
    ASSERT_NE(dup, nullptr);
    EXPECT_STREQ(dup->target, "first.xml");
    Relationship *link = s_->FindRelationshipById(part_, "rIdLink");
    ASSERT_NE(link, nullptr);
    EXPECT_STREQ(link->target, "https://example.com/a?b=1&c=%20d");
    EXPECT_EQ(link->payload, nullptr);
    Relationship *styles = s_->FindRelationshipById(part_, "rIdStyles");
    ASSERT_NE(styles, nullptr);
    EXPECT_EQ(styles->payload, s_->GetStylesPart(part_, nullptr)) << "the record itself, not its payload";
    EXPECT_NE(s_->FindRelationshipById(part_, "r\xC3\xA9"), nullptr);
    // A relationship without Id matches no Id; comparisons are exact.
    EXPECT_EQ(s_->FindRelationshipById(part_, ""), nullptr);
    EXPECT_EQ(s_->FindRelationshipById(part_, "ridimg1"), nullptr);
    EXPECT_EQ(s_->FindRelationshipById(part_, "rIdImg"), nullptr);
    EXPECT_EQ(s_->FindRelationshipById(part_, "rIdPrefixed"), nullptr);
    EXPECT_EQ(s_->FindRelationshipById(part_, nullptr), nullptr);
}

TEST_F(MainPartLookups, GetDocumentPartFillsFoundOnlyWhenAsked) {
    PackageHandle *handle = converted_->handle();
    ASSERT_NE(handle, nullptr);
    Relationship *main = handle->packageRelationships->firstRelationship;
    ASSERT_NE(main, nullptr);
    DocumentPart *part = s_->GetDocumentPart(handle, nullptr);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part, main->payload);
    EXPECT_STREQ(part->path, part_->path) << "the part the host received";
    Relationship *found = nullptr;
    EXPECT_EQ(s_->GetDocumentPart(handle, &found), part);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, main);
    EXPECT_STREQ(found->id, "rId1");
}

TEST(DocumentRelationships, NestedAndPrefixedElements) {
    std::string rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<a><b><c>" + Rel("rIdDeep", "styles", "styles.xml") + "</c></b></a>"
        "<Relationships>" + Rel("rIdInner", "settings", "settings.xml") + "</Relationships>"
        "<q:Relationship xmlns:q=\"urn:q\" Id=\"rIdQ\" Type=\"" + RelPrefix + "numbering\" Target=\"n.xml\"/>"
        "</Relationships>";
    Converted c(Package(MainAt("word/document.xml"), "word/document.xml", "word/_rels/document.xml.rels", rels));
    ASSERT_EQ(c.result(), ResultOk) << c.errors();
    EXPECT_EQ(DescribeList(c.part()->relationships),
              (std::vector<std::string>{"rIdDeep styles styles.xml +", "rIdInner settings settings.xml"}));
    EXPECT_EQ(c.service()->GetNumberingPart(c.part(), nullptr), nullptr);
}

TEST(DocumentRelationships, PartNamesAreFoundWhateverTheirAsciiCase) {
    std::vector<Entry> entries = {
        {"_RELS/.RELS", MainAt("word/document.xml")},
        {"Word/Document.XML", MainXml},
        {"WORD/_rels/DOCUMENT.xml.RELS", Relationships(Rel("rIdS", "settings", "settings.xml"))},
    };
    Converted c(entries);
    EXPECT_EQ(c.result(), ResultOk) << c.errors();
    ASSERT_NE(c.part(), nullptr);
    EXPECT_NE(c.service()->FindRelationshipById(c.part(), "rIdS"), nullptr);
    EXPECT_EQ(c.host().blocks.size(), 1u);
}

using Strings = std::vector<std::string>;

// The current document's output folder, as the host asks for it.
std::string OutputFolder(const fixtures::ConvertedPackage &c) {
    char *folder = c.service()->GetOutputPath(c.service(), "");
    std::string s = Str(folder);
    std::free(folder);
    return s;
}

Strings Steps(const fixtures::Host &host) {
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
        Converted c(entries);
        // The main part "" is not in the package: the section pre-pass stops the document.
        EXPECT_EQ(c.result(), ResultPartMissing);
        EXPECT_EQ(c.errors(), "");
        EXPECT_EQ(Steps(c.host()), (Strings{"step 0 1", "step 0 2", "step 0 3", "step 0 4", "step 0 5"}));
        DocumentPart *part = c.readPart();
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
    fixtures::Docx docx;
    docx.body = "<w:p><w:r><w:t>text</w:t></w:r></w:p>";
    docx.documentRels = Rel("rIdImg", "image", "media/image1.png");
    docx.styles = std::string("<w:styles ") + fixtures::WordNamespaces +
                  "><w:style w:type=\"paragraph\" w:styleId=\"S\"/></w:styles>";
    docx.extra = {{"word/media/image1.png", "png bytes"}};
    std::vector<Entry> entries = docx.Entries();
    for (Entry &e : entries)
        if (e.name == "_rels/.rels") e.data = Relationships(Rel("rId1", "officeDocument", "//word/document.xml"));
    Converted c(entries);
    ASSERT_EQ(c.result(), ResultOk) << c.errors();
    DocumentPart *part = c.part();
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

}  // namespace
