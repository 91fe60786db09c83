#include "convert.h"

#include <cstdio>
#include <new>
#include <string>

#include "body/body_pass.h"
#include "body/notes_pass.h"
#include "body/section.h"
#include "package/image_extraction.h"
#include "package/output_tree.h"
#include "package/package.h"
#include "package/relationship_types.h"
#include "parts/numbering.h"
#include "parts/relationships.h"
#include "parts/styles.h"
#include "records/relationships.h"
#include "word2_process.h"

namespace word2 {

namespace {

constexpr int32_t StepCount = 9;

// Removes trailing blanks (" ") and tabs in place.
std::string &TrimTrailingBlanks(std::string &text) {
    size_t end = text.find_last_not_of(" \t");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// The folder name for a document path: the file name without its extension,
// trailing blanks and tabs removed; ".." becomes "__" so no folder leaves the root.
std::string OutputFolderStem(const std::string &path) {
#if defined(_WIN32)
    size_t slash = path.find_last_of("/\\");  // a backslash separates folders on Windows too
#else
    size_t slash = path.rfind('/');
#endif
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    size_t end = (dot == std::string::npos || dot < start) ? path.size() : dot;
    std::string stem = path.substr(start, end - start);
    TrimTrailingBlanks(stem);
    // A stem of ".." would name the output root's parent.
    if (stem == "..") stem = "__";
    return stem;
}

// The document's folder, in the process's list and as the package's, made in
// the root; the document becomes the current one.
void MakeOutputFolder(Word2Process *process, int32_t fileIndex) {
    const std::string &root = process->package.outputRoot;
    std::string stem = OutputFolderStem(process->files[static_cast<size_t>(fileIndex)]);
    std::string folder = root + stem + "/";
    // An empty root with an empty stem would name the filesystem root.
    if (folder == "/") folder = "./";
    process->outputFolders.push_back(folder);
    process->package.outputFolder = folder;
    // Made in the root without following a link at its name: a link there
    // refuses every image of the document.
    MakeDocumentFolder(root, stem);
    process->currentDocument = fileIndex;
}

// Memory refused outside the reading of a part (a path, a list, a handle)
// stops the document as a part stopped for its memory does.
int32_t OutOfMemory(const char *what) {
    std::fprintf(stderr, "out of memory ->%s\n", what);
    std::fflush(stderr);
    return ResultXmlError;
}

int32_t ConvertDocument(Word2Process *process, int32_t fileIndex, Word2DocumentCallback onBeginDocument,
                        Word2DocumentCallback onBlock, Word2DocumentCallback onEndDocument, void *userData,
                        Word2ProgressCallback onProgress, void *progressData);

int32_t ConvertQueue(Word2Process *process, const char *outputRoot, Word2DocumentCallback onBeginDocument,
                     Word2DocumentCallback onBlock, Word2DocumentCallback onEndDocument, void *userData,
                     Word2ProgressCallback onProgress, void *progressData) {
    std::string &root = process->package.outputRoot;
    root += outputRoot;
    if (!root.empty() && root.back() != '/') root += '/';

    const int32_t count = static_cast<int32_t>(process->files.size());
    for (int32_t i = 0; i < count; ++i) {
        try {
            MakeOutputFolder(process, i);
        } catch (const std::bad_alloc &) {
            return OutOfMemory(process->files[static_cast<size_t>(i)].c_str());
        }
        onProgress(progressData, i, 1, StepCount, 1);
        int32_t r = ConvertDocument(process, i, onBeginDocument, onBlock, onEndDocument, userData, onProgress,
                                    progressData);
        if (r != ResultOk) return r;
        onProgress(progressData, i, 9, StepCount, 1);
    }
    return ResultOk;
}

}  // namespace

int32_t Convert(Word2Service *service, const char *outputRoot, Word2DocumentCallback onBeginDocument,
                Word2DocumentCallback onBlock, Word2DocumentCallback onEndDocument, void *userData,
                Word2ProgressCallback onProgress, void *progressData) {
    Word2Process *process = service->process;
    process->convertBegun = true;
    if (process->queueFailed) return ResultXmlError;
    try {
        return ConvertQueue(process, outputRoot, onBeginDocument, onBlock, onEndDocument, userData, onProgress,
                            progressData);
    } catch (const std::bad_alloc &) {
        return OutOfMemory(outputRoot);
    }
}

namespace {

// A document's handle, kept in the process's list until the service is
// released; throws std::bad_alloc when refused.
PackageHandle *MakePackageHandle(Word2Process *process) {
    PackageHandle *handle = NewPackageHandle();
    try {
        process->packageRelationships.push_back(handle);
    } catch (...) {
        Release(handle);
        throw;
    }
    return handle;
}

// The image parts of a part, copied out in relationship order with a poll
// before each.
int32_t ExtractPartImages(Package *package, DocumentPart *part, Word2ProgressCallback onProgress) {
    for (Relationship *r = part->relationships->firstRelationship; r; r = r->next) {
        int32_t answer = onProgress(nullptr, 0, 0, 0, 0);
        if (answer != 0) return answer;
        if (r->target && SameRelationshipType(r->type, ZD_WORD2_REL_IMAGE)) {
            char *path = ResolveTarget(part, r->target);
            if (!path) throw std::bad_alloc();
            ExtractImage(package, path);
            std::free(path);
        }
    }
    return ResultOk;
}

// The main part's images, then its notes parts'.
int32_t ExtractImages(Package *package, DocumentPart *part, Word2ProgressCallback onProgress) {
    int32_t r = ExtractPartImages(package, part, onProgress);
    for (NotesPart *notes : {part->footnotes, part->endnotes})
        if (r == ResultOk && notes && notes->part->relationships)
            r = ExtractPartImages(package, notes->part, onProgress);
    return r;
}

// The passes of one document over its package, each followed by its report step.
int32_t RunPasses(Word2Process *process, int32_t i, PackageHandle *handle, Word2DocumentCallback onBeginDocument,
                  Word2DocumentCallback onBlock, Word2DocumentCallback onEndDocument, void *userData,
                  Word2ProgressCallback onProgress, void *progressData) {
    auto report = [&](int32_t step) { return onProgress(progressData, i, step, StepCount, 1); };
    Package *package = &process->package;
    const Reading reading = process->completeReading ? Reading::Complete : Reading::Exact;
    int32_t r = ReadPackageRelationships(package, handle, reading);
    if (r != ResultOk) return r;
    if ((r = report(2)) != 0) return r;

    DocumentPart *part = GetDocumentPart(handle, nullptr);
    if (part == nullptr) return ResultNoMainPart;
    if ((r = ReadDocumentRelationships(package, part, reading)) != ResultOk) return r;
    if ((r = report(3)) != 0) return r;

    // A missing or malformed definition part does not stop the document.
    if (NumberingPart *numbering = GetNumberingPart(part, nullptr)) ReadNumbering(package, numbering, reading);
    if ((r = report(4)) != 0) return r;
    if (StylesPart *styles = GetStylesPart(part, nullptr)) ReadStyles(package, styles, reading);
    // The notes, read completely before the body that refers to them.
    if (reading == Reading::Complete && (r = ReadNotes(package, part, onProgress)) != ResultOk) return r;
    if ((r = report(5)) != 0) return r;

    if ((r = ScanSections(package, part, onProgress, reading)) != ResultOk) return r;
    if ((r = report(6)) != 0) return r;

    if ((r = ExtractImages(package, part, onProgress)) != ResultOk) return r;
    if ((r = report(7)) != 0) return r;

    r = ReadBody(package, part, onBeginDocument, onBlock, onEndDocument, userData, onProgress, reading);
    if (r != ResultOk) return r;
    return report(8);
}

int32_t ConvertDocument(Word2Process *process, int32_t fileIndex, Word2DocumentCallback onBeginDocument,
                        Word2DocumentCallback onBlock, Word2DocumentCallback onEndDocument, void *userData,
                        Word2ProgressCallback onProgress, void *progressData) {
    const std::string &path = process->files[static_cast<size_t>(fileIndex)];
    uint64_t packageSize = 0;
    Package *package = &process->package;
    package->zip = OpenPackage(path.c_str(), &packageSize);
    if (package->zip == nullptr) {
        std::fprintf(stderr, "Cannot open %s\n", path.c_str());
        std::fflush(stderr);
        return ResultPackageNotOpened;
    }
    BeginImages(&package->imageWrites, packageSize);
    int32_t r;
    try {
        PackageHandle *handle = MakePackageHandle(process);
        r = RunPasses(process, fileIndex, handle, onBeginDocument, onBlock, onEndDocument, userData, onProgress,
                      progressData);
    } catch (const std::bad_alloc &) {
        r = OutOfMemory(path.c_str());
    }
    ClosePackage(package);
    return r;
}

}  // namespace

}  // namespace word2
