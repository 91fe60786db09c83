// JSON Lines: one object per callback as the library made it, then the
// document's definition records, then its result.
#include "document_writer.h"
#include "records_json.h"

namespace word2tool {

namespace {

// Writes each callback as one JSON object per line, at the moment it arrives, and keeps almost
// nothing in memory. BeginDocument stores only the pointers to the document's parts; Finish
// follows them to write the definitions, so those records must still be alive then. Every line
// repeats the document path, so it can be understood by itself.
class DumpWriter : public DocumentWriter {
public:
    DumpWriter(const DocumentContext &context, std::ostream &out) : out_(out), document_(context.documentPath) {}

    void Progress(int32_t fileIndex, int32_t step, int32_t stepCount, int32_t last) override {
        Write(Json{{"document", document_}, {"callback", "onProgress"}, {"fileIndex", fileIndex},
                   {"step", step}, {"stepCount", stepCount}, {"last", last}});
    }

    void BeginDocument(const DocumentView &view) override {
        documentPart_ = view.documentPart;
        numberingPart_ = view.numberingPart;
        stylesPart_ = view.stylesPart;
        Callback("onBeginDocument", view);
    }
    void WriteBlock(const DocumentView &view) override { Callback("onBlock", view); }
    void EndDocument(const DocumentView &view) override { Callback("onEndDocument", view); }

    // After Convert, the records of the document are still the library's and alive.
    void Finish() override {
        // The main part may be null, for instance when no BeginDocument came, so it is tested
        // before its members are read.
        Definitions("relationships", DocumentRelationshipsJson(documentPart_ ? documentPart_->relationships : nullptr));
        Definitions("styles", StylesPartJson(stylesPart_));
        Definitions("numbering", NumberingPartJson(numberingPart_));
        Definitions("sections", SectionsJson(documentPart_));
        Definitions("footnotes", NotesPartJson(documentPart_ ? documentPart_->footnotes : nullptr));
        Definitions("endnotes", NotesPartJson(documentPart_ ? documentPart_->endnotes : nullptr));
        // Written last, and Finish runs only after a successful conversion, so this line also
        // marks the dump as complete.
        Write(Json{{"document", document_}, {"result", 0}, {"resultName", "ResultOk"}});
    }

private:
    // The newline is the only separator between objects, so output should go through here.
    void Write(const Json &line) { out_ << JsonLine(line) << '\n'; }

    void Callback(const char *name, const DocumentView &view) {
        Write(Json{{"document", document_}, {"callback", name}, {"view", ViewJson(view)}});
    }

    void Definitions(const char *kind, Json record) {
        Write(Json{{"document", document_}, {"definitions", kind}, {"record", std::move(record)}});
    }

    // Held by reference: the stream must outlive the writer, while the document path below is a
    // copy.
    std::ostream &out_;
    std::string document_;
    const DocumentPart *documentPart_ = nullptr;
    const NumberingPart *numberingPart_ = nullptr;
    const StylesPart *stylesPart_ = nullptr;
};

}  // namespace

std::unique_ptr<DocumentWriter> MakeDumpWriter(const DocumentContext &context, std::ostream &out) {
    return std::make_unique<DumpWriter>(context, out);
}

}  // namespace word2tool
