// Paths of any Unicode character end to end: a document in a folder and under
// a name with accents, CJK or a character beyond the Basic Multilingual Plane
// (a surrogate pair in UTF-16), converted into an output root of such a name,
// opens, converts and gets its image extracted. On Windows the paths reach
// the file functions as UTF-16; elsewhere they are UTF-8 bytes.
#include <gtest/gtest.h>

#include <string>

#include "docx_builder.h"
#include "host.h"

namespace {

using fixtures::Docx;
using fixtures::Rel;

struct NameCase {
    const char *what;
    const char *name;  // UTF-8
};

TEST(UnicodePaths, DocumentAndOutputRootOfAnyCharacterConvertWithTheirImages) {
    const NameCase cases[] = {
        {"accents", "R\xC3\xA9sum\xC3\xA9 na\xC3\xAFve"},
        {"CJK", "\xE6\x96\x87\xE6\xA1\xA3"},
        {"beyond the BMP", "\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E"},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::TempDir dir;
        const std::string folder = dir / c.name;
        const std::string root = dir / (std::string("out ") + c.name);
        ASSERT_TRUE(fixtures::MakeFolder(folder));
        ASSERT_TRUE(fixtures::MakeFolder(root));
        Docx docx;
        docx.body = std::string("<w:p><w:r><w:t>") + c.name + "</w:t></w:r></w:p>";
        docx.documentRels = Rel("rId1", "image", std::string("media/") + c.name + ".png");
        docx.extra = {{std::string("word/media/") + c.name + ".png", "image bytes"}};
        const std::string document = folder + "/" + c.name + ".docx";
        docx.Write(document);

        fixtures::Host host;
        fixtures::Conversion conversion({document}, root, host);
        EXPECT_EQ(conversion.result(), ResultOk);
        EXPECT_EQ(host.blocks.size(), 1u);
        const std::string image = root + "/" + c.name + "/word/media/" + c.name + ".png";
        EXPECT_EQ(fixtures::ReadFile(image), "image bytes") << image;
        char *path = conversion.service()->GetOutputPath(conversion.service(),
                                                         (std::string("word/media/") + c.name + ".png").c_str());
        EXPECT_EQ(std::string(path ? path : ""), image);
        conversion.service()->ReleaseString(path);
    }
}

}  // namespace
