// Relationship types of both conformance classes: a transitional type and its
// strict twin name the same type; nothing else does.
#include <gtest/gtest.h>

#include <string>

#include "ZD_Word2.h"
#include "package/relationship_types.h"

namespace {

TEST(SameRelationshipType, TwinsOfBothClasses) {
    constexpr char T[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    constexpr char S[] = "http://purl.oclc.org/ooxml/officeDocument/relationships/";
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {ZD_WORD2_REL_OFFICE_DOCUMENT, ZD_WORD2_REL_OFFICE_DOCUMENT_STRICT, true},
        {ZD_WORD2_REL_STYLES, ZD_WORD2_REL_STYLES_STRICT, true},
        {ZD_WORD2_REL_NUMBERING, ZD_WORD2_REL_NUMBERING_STRICT, true},
        {ZD_WORD2_REL_IMAGE, ZD_WORD2_REL_IMAGE_STRICT, true},
        {ZD_WORD2_REL_HYPERLINK, ZD_WORD2_REL_HYPERLINK_STRICT, true},
        {ZD_WORD2_REL_STYLES_STRICT, ZD_WORD2_REL_STYLES, true},  // either order
        {ZD_WORD2_REL_STYLES, ZD_WORD2_REL_STYLES, true},
        {ZD_WORD2_REL_STYLES_STRICT, ZD_WORD2_REL_STYLES_STRICT, true},
        // Every type of the office documents has its twin, also those the
        // library gives no macro; the extended properties lose their hyphen.
        {std::string(T) + "header", std::string(S) + "header", true},
        {std::string(T) + "extended-properties", std::string(S) + "extendedProperties", true},
        {std::string(T) + "extended-properties", std::string(S) + "extended-properties", false},
        // Different types, in one class or across them.
        {ZD_WORD2_REL_STYLES, ZD_WORD2_REL_NUMBERING_STRICT, false},
        {ZD_WORD2_REL_STYLES_STRICT, ZD_WORD2_REL_NUMBERING_STRICT, false},
        {ZD_WORD2_REL_STYLES, ZD_WORD2_REL_NUMBERING, false},
        // Byte for byte otherwise: case, a trailing character, a bare segment.
        {ZD_WORD2_REL_STYLES, "http://purl.oclc.org/ooxml/officeDocument/relationships/Styles", false},
        {ZD_WORD2_REL_STYLES, std::string(ZD_WORD2_REL_STYLES_STRICT) + "/", false},
        {ZD_WORD2_REL_STYLES, "styles", false},
        {"", "", true},
        // The package's own types have one URI in both classes.
        {"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
         "http://purl.oclc.org/ooxml/package/relationships/metadata/core-properties", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(word2::SameRelationshipType(c.a.c_str(), c.b.c_str()), c.same) << c.a << " | " << c.b;
        EXPECT_EQ(word2::SameRelationshipType(c.b.c_str(), c.a.c_str()), c.same) << c.b << " | " << c.a;
    }
    EXPECT_FALSE(word2::SameRelationshipType(nullptr, ZD_WORD2_REL_STYLES));
    EXPECT_FALSE(word2::SameRelationshipType(ZD_WORD2_REL_STYLES, nullptr));
    EXPECT_FALSE(word2::SameRelationshipType(nullptr, nullptr));
}

}  // namespace
