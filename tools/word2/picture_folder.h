// The folder of a document's pictures, NAME/ beside its output. The tool
// marks the folders it fills (a small file listing the files written into
// it), so that converting the document again first removes its own earlier
// pictures: the library never writes over a file that is there, and a
// picture left from another document of the same name would be linked
// instead. A folder that holds files the tool did not write is refused
// unless forced, and nothing but the files a marker lists is ever removed.
#ifndef WORD2_TOOL_PICTURE_FOLDER_H
#define WORD2_TOOL_PICTURE_FOLDER_H

#include <set>
#include <string>

#include "platform.h"

namespace word2tool {

// The marker's file name inside a picture folder.
extern const char *const kPictureFolderMarker;

class PictureFolder {
public:
    // root: the output folder; name: the document's stem; shown: how messages name the folder.
    PictureFolder(const Folder &root, std::string name, std::string shown);

    // Before the conversion: removes the pictures of the tool's earlier
    // output there. Gives why the document must not be converted into the
    // folder (empty when it may be).
    std::string Prepare(bool force);
    // After the conversion: marks the pictures it left (a converted document)
    // or removes them (a failed one). Gives an error when the marker cannot be written.
    std::string Finish(bool converted);

private:
    const Folder &root_;
    std::string name_;
    std::string shown_;
    bool ours_ = false;                // the folder is the tool's: made now, or marked before
    std::set<std::string> foreign_;    // files there before that the tool did not write
};

}  // namespace word2tool

#endif
