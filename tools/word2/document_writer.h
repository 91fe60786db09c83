// A writer turns one document's callbacks into one output stream: Markdown,
// plain text or JSON Lines. The runner owns the stream and decides whether
// the output is kept (the document converted) or thrown away.
#ifndef WORD2_TOOL_DOCUMENT_WRITER_H
#define WORD2_TOOL_DOCUMENT_WRITER_H

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "ZD_Word2.h"

namespace word2tool {

enum class Command { Markdown, Text, Dump };

struct DocumentContext {
    Word2Service *service = nullptr;
    std::string documentPath;  // as given on the command line
    std::string markdownDir;   // folder of the Markdown file, for relative image links
    // The records come from the complete reading: a run's text stands before
    // the tab, break or drawing that ends it, and a drawing's alternative text
    // is in its drawing properties. The exact reading records neither order
    // nor split (a tab is taken to come before the text and a break after it,
    // as word processors usually write them), and only the picture's own
    // description.
    bool completeReading = false;
};

class DocumentWriter {
public:
    virtual ~DocumentWriter() = default;
    virtual void BeginDocument(const DocumentView &view) = 0;
    virtual void WriteBlock(const DocumentView &view) = 0;
    virtual void EndDocument(const DocumentView &view) = 0;
    // Every onProgress call, reports and polls alike.
    virtual void Progress(int32_t fileIndex, int32_t step, int32_t stepCount, int32_t last) {
        (void)fileIndex, (void)step, (void)stepCount, (void)last;
    }
    // Convert returned ResultOk; the definition records are still alive.
    virtual void Finish() {}
};

std::unique_ptr<DocumentWriter> MakeMarkdownWriter(const DocumentContext &context, std::ostream &out);
std::unique_ptr<DocumentWriter> MakeTextWriter(const DocumentContext &context, std::ostream &out);
std::unique_ptr<DocumentWriter> MakeDumpWriter(const DocumentContext &context, std::ostream &out);

}  // namespace word2tool

#endif
