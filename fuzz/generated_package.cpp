#include "generated_package.h"

#include <minizip/zip.h>
#include <zlib.h>

namespace fuzz {

std::string GeneratedMainPart(const bench::GeneratorOptions &options) {
    std::string main;
    bench::WriteMainPart(options, [&](const char *bytes, size_t length) { main.append(bytes, length); });
    return main;
}

std::vector<Part> GeneratedPackage(const std::string &main) {
    return {
        {"[Content_Types].xml", bench::ContentTypesPart()},
        {"_rels/.rels", bench::PackageRelationshipsPart()},
        {"word/document.xml", main},
        {"word/_rels/document.xml.rels", bench::DocumentRelationshipsPart()},
        {"word/styles.xml", bench::StylesPart()},
        {"word/numbering.xml", bench::NumberingPart()},
        {"word/media/image1.png", bench::ImagePart()},
    };
}

bool WritePackage(const std::string &path, const std::vector<Part> &parts, bool stored) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    for (const Part &part : parts) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, part.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED,
                              stored ? 0 : Z_DEFAULT_COMPRESSION, 0);
        if (!part.data.empty()) zipWriteInFileInZip(zip, part.data.data(), static_cast<unsigned>(part.data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return true;
}

}  // namespace fuzz
