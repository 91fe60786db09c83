// The shared library's dynamic interface: exactly the two entry points are
// exported, and the SONAME carries the major version. The library file is
// read as ELF directly (32- or 64-bit, whichever was built), so nothing
// outside the test is needed to inspect it. On Windows the DLL's PE export
// and import tables are read the same way: the two entry points under their
// plain names, and only system DLLs imported.
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <elf.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ZD_Word2.h"

namespace {

// A narrow or, on Windows, a wide path.
template <typename Char>
std::vector<unsigned char> ReadBytes(const Char *path) {
    // Binary mode keeps Windows from translating line ends, which would shift offsets. A file that
    // cannot be opened gives an empty vector; the first Get on it then fails, and the reader
    // reports that as its error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bounds-checked view of a file's bytes.
class Image {
public:
    // Keeps a reference and no copy, so the vector must outlive the Image.
    explicit Image(const std::vector<unsigned char> &bytes) : bytes_(bytes) {}

    // Copies a T out of the file; T must be trivially copyable. On failure *out is left as it was.
    template <typename T>
    bool Get(std::size_t offset, T *out) const {
        // The offset is compared first so that the subtraction cannot wrap, as offset + sizeof(T)
        // could with a huge offset from the file. With 100 bytes, offset 98 and a 4-byte T, 2
        // bytes remain and the read is refused.
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) return false;
        // Copied and not cast, because an offset from the file need not be aligned for T.
        std::memcpy(out, bytes_.data() + offset, sizeof(T));
        return true;
    }

    // NUL-terminated string at table + index, within the table's size.
    bool String(std::size_t table, std::size_t size, std::size_t index, std::string *out) const {
        // The whole table must lie in the file and the index in the table before a pointer is
        // formed.
        if (index >= size || table > bytes_.size() || bytes_.size() - table < size) return false;
        const char *begin = reinterpret_cast<const char *>(bytes_.data() + table + index);
        // The search ends with the table: for size 10 and index 7 it looks at 3 bytes. A string
        // that runs past the end is refused, even if a NUL follows later in the file.
        const void *end = std::memchr(begin, '\0', size - index);
        if (end == nullptr) return false;
        out->assign(begin, static_cast<const char *>(end));
        return true;
    }

    // NUL-terminated string at offset, within the file.
    bool String(std::size_t offset, std::string *out) const { return String(0, bytes_.size(), offset, out); }

private:
    const std::vector<unsigned char> &bytes_;
};

#if defined(_WIN32)

// The DLL beside the test program (the runtime output folder of the build).
std::wstring LibraryPath() {
    wchar_t self[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    // The + 1 keeps the separator, so C:\out\test.exe gives C:\out\ZD_Word2.dll. Without a
    // separator npos + 1 wraps to 0 and the bare DLL name remains.
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"ZD_Word2.dll";
}

// The early returns of ReadPe fill this by position, so error has to stay the first member and the
// order of the others has to hold.
struct PeInterface {
    std::string error;  // empty when the file was read
    std::string dllName;
    std::vector<std::string> exports;
    std::vector<std::string> imports;  // the DLLs it imports from
};

// Reads the export directory (the names) and the import directory (the DLL
// names) of a 32-bit PE file through its section table.
PeInterface ReadPe(const Image &image) {
    PeInterface result;
    IMAGE_DOS_HEADER dos;
    if (!image.Get(0, &dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return {"not a PE file", "", {}, {}};
    IMAGE_NT_HEADERS32 nt;
    if (!image.Get(static_cast<std::size_t>(dos.e_lfanew), &nt) || nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        return {"not a 32-bit PE image", "", {}, {}};
    // The section table follows the optional header, whose size is taken from the file header.
    // With e_lfanew 128, 24 bytes of signature and file header and an optional header of 224, it
    // starts at 376.
    std::size_t sectionAt = static_cast<std::size_t>(dos.e_lfanew) + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                            nt.FileHeader.SizeOfOptionalHeader;
    std::vector<IMAGE_SECTION_HEADER> sections(nt.FileHeader.NumberOfSections);
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (!image.Get(sectionAt + i * sizeof(IMAGE_SECTION_HEADER), &sections[i]))
            return {"truncated section table", "", {}, {}};
    // Turns an address in the loaded image into a file offset. For a section at 0x1000 with 0x600
    // raw bytes stored at 0x400, address 0x1234 becomes 0x634, while 0x1700 lies past the raw data
    // and fails. The >= test comes first so that the subtraction cannot wrap.
    auto offset = [&](DWORD rva, std::size_t *out) {
        for (const auto &section : sections) {
            if (rva >= section.VirtualAddress && rva - section.VirtualAddress < section.SizeOfRawData) {
                *out = section.PointerToRawData + (rva - section.VirtualAddress);
                return true;
            }
        }
        return false;
    };

    const IMAGE_DATA_DIRECTORY &exportTable = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    IMAGE_EXPORT_DIRECTORY directory;
    std::size_t at = 0, names = 0;
    // The offset in at is reused, first for the directory and then for the DLL name, so the order
    // of these conditions matters. The name table is looked up only when there are names, since
    // its address may be 0 otherwise.
    if (!offset(exportTable.VirtualAddress, &at) || !image.Get(at, &directory) ||
        !offset(directory.Name, &at) || !image.String(at, &result.dllName) ||
        (directory.NumberOfNames && !offset(directory.AddressOfNames, &names)))
        return {"bad export directory", "", {}, {}};
    // The table holds 4-byte addresses of the names, not the names, so each one takes two lookups.
    for (DWORD i = 0; i < directory.NumberOfNames; ++i) {
        DWORD nameRva;
        std::string name;
        if (!image.Get(names + 4 * i, &nameRva) || !offset(nameRva, &at) || !image.String(at, &name))
            return {"bad export name", "", {}, {}};
        result.exports.push_back(name);
    }
    // A function exported by ordinal alone has no name and would slip past a check of names; the
    // differing counts reveal it.
    if (directory.NumberOfFunctions != directory.NumberOfNames) result.error = "exports without names";

    const IMAGE_DATA_DIRECTORY &importTable = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::size_t importAt = 0;
    // An address of 0 means that there is no import directory. That is no error here: the loop
    // below does not run and the list stays empty.
    if (importTable.VirtualAddress && !offset(importTable.VirtualAddress, &importAt))
        return {"bad import directory", "", {}, {}};
    for (std::size_t i = 0; importTable.VirtualAddress; ++i) {
        IMAGE_IMPORT_DESCRIPTOR descriptor;
        if (!image.Get(importAt + i * sizeof descriptor, &descriptor)) return {"truncated imports", "", {}, {}};
        // The array carries no count; a descriptor with a zero name ends it. If that end is
        // missing, the reads run on until one fails.
        if (descriptor.Name == 0) break;
        std::string name;
        if (!offset(descriptor.Name, &at) || !image.String(at, &name)) return {"bad import name", "", {}, {}};
        // Windows ignores case in DLL names, so they are compared in upper case. The unsigned char
        // parameter matters because toupper is undefined for negative values.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        result.imports.push_back(name);
    }
    return result;
}

class Exports : public ::testing::Test {
protected:
    void SetUp() override {
        bytes_ = ReadBytes(LibraryPath().c_str());
        library_ = ReadPe(Image(bytes_));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on a
        // library that was read in full.
        ASSERT_EQ(library_.error, "");
    }
    std::set<std::string> Exported() const { return {library_.exports.begin(), library_.exports.end()}; }
    std::vector<unsigned char> bytes_;
    PeInterface library_;
};

// Plain names: a stdcall export would read _CreateWord2Service@0, a C++ one ?Create...
TEST_F(Exports, EntryPointsAreUndecoratedAndTheDllIsNamedZD_Word2) {
    // Compared as a vector, so an extra, missing or repeated name fails. The order holds because a
    // PE name table is sorted.
    EXPECT_EQ(library_.exports, (std::vector<std::string>{"CreateWord2Service", "FreeWord2Service"}));
    EXPECT_EQ(library_.dllName, "ZD_Word2.dll");
}

// Linked statically: no C++ runtime, thread library or zlib DLL has to travel with it.
TEST_F(Exports, ImportsOnlySystemLibraries) {
    const std::set<std::string> system{"KERNEL32.DLL", "MSVCRT.DLL", "USER32.DLL", "ADVAPI32.DLL"};
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(library_.imports.empty());
    for (const std::string &name : library_.imports)
        EXPECT_TRUE(system.count(name) == 1 || name.rfind("API-MS-WIN-", 0) == 0) << name;
}

// Loads on construction and unloads at the end of the scope, so pointers obtained through Symbol
// are valid just as long as the object lives.
struct LoadedLibrary {
    HMODULE handle = LoadLibraryW(LibraryPath().c_str());
    ~LoadedLibrary() {
        if (handle) FreeLibrary(handle);
    }
    void *Symbol(const char *name) const { return reinterpret_cast<void *>(GetProcAddress(handle, name)); }
    static std::string Error() { return "LoadLibrary failed with " + std::to_string(GetLastError()); }
};

#else

// Common form for symbols of both ELF classes, so that the tests need not know which one was
// built.
struct DynamicSymbol {
    std::string name;
    unsigned binding;
    unsigned type;
    bool defined;
};

// Filled by position in the early returns of ReadDynamic and ReadLibrary, so the member order
// matters.
struct DynamicInterface {
    std::string error;  // empty when the file was read
    std::string soname;
    std::vector<DynamicSymbol> symbols;
};

// Elf32 and Elf64 offer the same names, which lets ReadDynamic be written once although the record
// layouts differ.
struct Elf32 {
    using Ehdr = Elf32_Ehdr;
    using Shdr = Elf32_Shdr;
    using Sym = Elf32_Sym;
    using Dyn = Elf32_Dyn;
    // The info byte packs the binding in its high four bits and the type in the low four: 0x12 is
    // binding 1, STB_GLOBAL, and type 2, STT_FUNC.
    static unsigned Binding(unsigned char info) { return ELF32_ST_BIND(info); }
    static unsigned Type(unsigned char info) { return ELF32_ST_TYPE(info); }
};

struct Elf64 {
    using Ehdr = Elf64_Ehdr;
    using Shdr = Elf64_Shdr;
    using Sym = Elf64_Sym;
    using Dyn = Elf64_Dyn;
    static unsigned Binding(unsigned char info) { return ELF64_ST_BIND(info); }
    static unsigned Type(unsigned char info) { return ELF64_ST_TYPE(info); }
};

// Reads .dynsym (with its string table) and DT_SONAME from the section
// headers of a file in the host's byte order.
template <typename E>
DynamicInterface ReadDynamic(const Image &image) {
    DynamicInterface result;
    typename E::Ehdr header;
    if (!image.Get(0, &header)) return {"truncated ELF header", {}, {}};
    // The headers are read below as an array with this stride; another entry size would misplace
    // every header after the first.
    if (header.e_shentsize != sizeof(typename E::Shdr)) return {"unexpected section header size", {}, {}};
    std::vector<typename E::Shdr> sections(header.e_shnum);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (!image.Get(header.e_shoff + i * sizeof(typename E::Shdr), &sections[i]))
            return {"truncated section headers", {}, {}};
    }
    bool sawSymbols = false;
    for (const auto &section : sections) {
        if (section.sh_type != SHT_DYNSYM && section.sh_type != SHT_DYNAMIC) continue;
        // For both section types sh_link is the index of the string table that their names point
        // into, so it is checked before it is used.
        if (section.sh_link >= sections.size()) return {"dynamic section without string table", {}, {}};
        const auto &strings = sections[section.sh_link];
        if (section.sh_type == SHT_DYNSYM) {
            sawSymbols = true;
            // A partial entry at the end is ignored: with 24-byte symbols and a size of 50, those
            // at 0 and 24 are read.
            for (std::size_t at = 0; at + sizeof(typename E::Sym) <= section.sh_size;
                 at += sizeof(typename E::Sym)) {
                typename E::Sym symbol;
                if (!image.Get(section.sh_offset + at, &symbol)) return {"truncated .dynsym", {}, {}};
                // The null symbol at the start of the table is kept as well, with an empty name;
                // IsExported drops it later.
                DynamicSymbol entry{"", E::Binding(symbol.st_info), E::Type(symbol.st_info),
                                    symbol.st_shndx != SHN_UNDEF};
                if (!image.String(strings.sh_offset, strings.sh_size, symbol.st_name, &entry.name))
                    return {"bad symbol name", {}, {}};
                result.symbols.push_back(entry);
            }
        } else {
            for (std::size_t at = 0; at + sizeof(typename E::Dyn) <= section.sh_size;
                 at += sizeof(typename E::Dyn)) {
                typename E::Dyn entry;
                if (!image.Get(section.sh_offset + at, &entry)) return {"truncated .dynamic", {}, {}};
                // DT_NULL ends the array, and the section may hold unused entries after it.
                if (entry.d_tag == DT_NULL) break;
                if (entry.d_tag == DT_SONAME &&
                    !image.String(strings.sh_offset, strings.sh_size, entry.d_un.d_val, &result.soname))
                    return {"bad SONAME", {}, {}};
            }
        }
    }
    // Reported as an error, since an empty symbol list would otherwise look like a library that
    // exports nothing. A missing SONAME is not an error here; it leaves soname empty.
    if (!sawSymbols) result.error = "no .dynsym section";
    return result;
}

DynamicInterface ReadLibrary(const char *path) {
    const std::vector<unsigned char> bytes = ReadBytes(path);
    const Image image(bytes);
    unsigned char ident[EI_NIDENT];
    // The identification bytes are laid out alike in both classes, so they can be read before the
    // class is known.
    if (!image.Get(0, &ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return {std::string("not an ELF file: ") + path, {}, {}};
    // The 16-bit value 1 has its 1 in the first byte on a little-endian host and a 0 there on a
    // big-endian one.
    const bool littleEndianHost = [] {
        const uint16_t one = 1;
        unsigned char first;
        std::memcpy(&first, &one, 1);
        return first == 1;
    }();
    // Fields are copied from the file without swapping bytes, so the orders must agree.
    if (ident[EI_DATA] != (littleEndianHost ? ELFDATA2LSB : ELFDATA2MSB))
        return {"ELF byte order differs from the test's", {}, {}};
    if (ident[EI_CLASS] == ELFCLASS32) return ReadDynamic<Elf32>(image);
    if (ident[EI_CLASS] == ELFCLASS64) return ReadDynamic<Elf64>(image);
    return {"unknown ELF class", {}, {}};
}

// What a host could bind to: defined symbols that are not local.
bool IsExported(const DynamicSymbol &symbol) {
    // Undefined entries are what the library itself needs from others.
    if (!symbol.defined || symbol.name.empty()) return false;
    // Weak and unique symbols count too: C++ inline functions and templates usually come out as
    // such, and a host could bind to them as well.
    if (symbol.binding != STB_GLOBAL && symbol.binding != STB_WEAK && symbol.binding != STB_GNU_UNIQUE)
        return false;
    return symbol.type != STT_SECTION && symbol.type != STT_FILE;
}

class Exports : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = ReadLibrary(WORD2_SHARED_LIBRARY);
        ASSERT_EQ(library_.error, "") << WORD2_SHARED_LIBRARY;
    }
    std::set<std::string> Exported() const {
        std::set<std::string> exported;
        for (const auto &symbol : library_.symbols) {
            if (IsExported(symbol)) exported.insert(symbol.name);
        }
        return exported;
    }
    DynamicInterface library_;
};

// Stricter than IsExported, which would also accept a weak symbol or a data object under these
// names.
TEST_F(Exports, EntryPointsAreGlobalFunctionsUnderPlainNames) {
    for (const char *name : {"CreateWord2Service", "FreeWord2Service"}) {
        bool found = false;
        for (const auto &symbol : library_.symbols) {
            if (symbol.name != name || !symbol.defined) continue;
            found = true;
            EXPECT_EQ(symbol.binding, static_cast<unsigned>(STB_GLOBAL)) << name;
            EXPECT_EQ(symbol.type, static_cast<unsigned>(STT_FUNC)) << name;
        }
        EXPECT_TRUE(found) << name << " is not defined in the dynamic symbol table";
    }
}

TEST_F(Exports, SonameCarriesTheMajorVersion) {
    // The whole name is compared, so a new major version needs a change here.
    EXPECT_EQ(library_.soname, "libZD_Word2.so.1");
}

struct LoadedLibrary {
    // RTLD_NOW resolves every symbol during the load, so a missing one gives a null handle here
    // and not a failure at some later call. RTLD_LOCAL keeps the library's symbols out of the
    // global scope.
    void *handle = dlopen(WORD2_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ~LoadedLibrary() {
        if (handle) dlclose(handle);
    }
    void *Symbol(const char *name) const { return dlsym(handle, name); }
    // Meant for use right after a failed dlopen: dlerror returns null when no error is pending,
    // and a string cannot be built from that.
    static std::string Error() { return dlerror(); }
};

#endif

TEST_F(Exports, OnlyTheTwoEntryPointsAreExported) {
    const std::set<std::string> expected{"CreateWord2Service", "FreeWord2Service"};
    // Gathers all the surplus names so that one failure message lists them; the comparison at the
    // end also catches a missing entry point.
    std::string unexpected;
    for (const auto &name : Exported()) {
        if (expected.count(name) == 0) unexpected += "\n  " + name;
    }
    EXPECT_EQ(unexpected, "") << "symbols exported besides the entry points";
    EXPECT_EQ(Exported(), expected);
}

// The library loads on its own (every symbol it needs is resolved by its
// dependencies) and its entry points work when found by name.
TEST(SharedLibrary, LoadsAndServesThroughItsEntryPointsFoundByName) {
    // Declared first, so it is destroyed last and the library is still loaded when the service is
    // released.
    LoadedLibrary library;
    ASSERT_NE(library.handle, nullptr) << LoadedLibrary::Error();
    using Create = Word2Service *(ZD_WORD2_CALL *)();
    using Free = void (ZD_WORD2_CALL *)(Word2Service *);
    // The cast is unchecked: the pointer types above must repeat the signature and the calling
    // convention of the exported functions.
    auto create = reinterpret_cast<Create>(library.Symbol("CreateWord2Service"));
    auto release = reinterpret_cast<Free>(library.Symbol("FreeWord2Service"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(release, nullptr);
    Word2Service *service = create();
    ASSERT_NE(service, nullptr);
    EXPECT_NE(service->process, nullptr);
    EXPECT_NE(service->FindAbstractNumbering, nullptr);
    EXPECT_NE(service->ReleaseString, nullptr);
    // Passing null must be harmless; with no result to compare, the check is that the call
    // returns.
    service->ReleaseString(nullptr);
    release(service);
}

}  // namespace
