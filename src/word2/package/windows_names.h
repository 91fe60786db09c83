// Which paths Windows can hold as file names. On Windows an image is copied
// only when every segment of its path is such a name: the file functions
// would otherwise strip a trailing dot or blank (so that "a.png." writes
// "a.png"), open a device ("CON.png" is the console), write an alternate
// data stream ("a.png:b") or fail.
#ifndef ZD_WORD2_WINDOWS_NAMES_H
#define ZD_WORD2_WINDOWS_NAMES_H

#include <cstddef>

namespace word2 {

// One segment: not empty, no character 1..31 nor any of < > : " | ? * / \,
// not ending in "." or " ", not a device name (CON, PRN, AUX, NUL, COM1..9,
// LPT1..9, in any case, alone or before an extension or blanks). "." and ".."
// are not file names either.
bool IsWindowsFileName(const char *name, std::size_t length);

// Every segment of the path between "/" or "\" separators is a Windows file name.
bool WindowsCanHold(const char *path);

}  // namespace word2

#endif
