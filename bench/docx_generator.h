// Generates consistent .docx packages of any size for the benchmark and the
// fuzzing seeds: styles, numbering, relationships and an image part that the
// main part refers to, and a main part made by repeating a body unit of styled
// paragraphs, runs, hyperlinks, lists, tables, pictures and section breaks,
// with pseudo-random words so it compresses and inflates like real text.
#ifndef ZD_WORD2_BENCH_DOCX_GENERATOR_H
#define ZD_WORD2_BENCH_DOCX_GENERATOR_H

#include <cstdint>
#include <functional>
#include <string>

namespace bench {

enum class BodyKind {
    Plain,                // repeated body units up to the requested size
    CharacterReferences,  // one run holding `count` character references
    DeepNesting,          // unknown elements nested `count` deep
};

struct GeneratorOptions {
    BodyKind kind = BodyKind::Plain;
    uint64_t mainPartBytes = 1000000;  // Plain: the main part's size, to within one unit
    uint64_t count = 0;                // references or nesting depth
    uint32_t seed = 1;
};

// Receives the bytes of one part in order.
using PartSink = std::function<void(const char *bytes, size_t length)>;

// The parts other than the main part, each complete.
std::string ContentTypesPart();
std::string PackageRelationshipsPart();
std::string DocumentRelationshipsPart();
std::string StylesPart();
std::string NumberingPart();
std::string ImagePart();  // a small valid PNG

// Streams the main part to the sink; returns its size in bytes.
uint64_t WriteMainPart(const GeneratorOptions &options, const PartSink &sink);

// Writes the whole package; returns the main part's size, or 0 on failure.
uint64_t WritePackage(const std::string &path, const GeneratorOptions &options);

// Writes the parts as plain files under folder (which must exist):
// document.xml, styles.xml, numbering.xml, rels, image. Returns the main part's size.
uint64_t WriteParts(const std::string &folder, const GeneratorOptions &options);

}  // namespace bench

#endif
