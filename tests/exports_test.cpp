// The shared library's dynamic interface: exactly the two entry points are
// exported, and the SONAME carries the major version. The library file is
// read as ELF directly (32- or 64-bit, whichever was built), so nothing
// outside the test is needed to inspect it.
#include <dlfcn.h>
#include <elf.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ZD_Word2.h"

namespace {

struct DynamicSymbol {
    std::string name;
    unsigned binding;
    unsigned type;
    bool defined;
};

struct DynamicInterface {
    std::string error;  // empty when the file was read
    std::string soname;
    std::vector<DynamicSymbol> symbols;
};

std::vector<unsigned char> ReadBytes(const char *path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bounds-checked view of a file's bytes.
class Image {
public:
    explicit Image(const std::vector<unsigned char> &bytes) : bytes_(bytes) {}

    template <typename T>
    bool Get(std::size_t offset, T *out) const {
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) return false;
        std::memcpy(out, bytes_.data() + offset, sizeof(T));
        return true;
    }

    // NUL-terminated string at table + index, within the table's size.
    bool String(std::size_t table, std::size_t size, std::size_t index, std::string *out) const {
        if (index >= size || table > bytes_.size() || bytes_.size() - table < size) return false;
        const char *begin = reinterpret_cast<const char *>(bytes_.data() + table + index);
        const void *end = std::memchr(begin, '\0', size - index);
        if (end == nullptr) return false;
        out->assign(begin, static_cast<const char *>(end));
        return true;
    }

private:
    const std::vector<unsigned char> &bytes_;
};

struct Elf32 {
    using Ehdr = Elf32_Ehdr;
    using Shdr = Elf32_Shdr;
    using Sym = Elf32_Sym;
    using Dyn = Elf32_Dyn;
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
    if (header.e_shentsize != sizeof(typename E::Shdr)) return {"unexpected section header size", {}, {}};
    std::vector<typename E::Shdr> sections(header.e_shnum);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (!image.Get(header.e_shoff + i * sizeof(typename E::Shdr), &sections[i]))
            return {"truncated section headers", {}, {}};
    }
    bool sawSymbols = false;
    for (const auto &section : sections) {
        if (section.sh_type != SHT_DYNSYM && section.sh_type != SHT_DYNAMIC) continue;
        if (section.sh_link >= sections.size()) return {"dynamic section without string table", {}, {}};
        const auto &strings = sections[section.sh_link];
        if (section.sh_type == SHT_DYNSYM) {
            sawSymbols = true;
            for (std::size_t at = 0; at + sizeof(typename E::Sym) <= section.sh_size;
                 at += sizeof(typename E::Sym)) {
                typename E::Sym symbol;
                if (!image.Get(section.sh_offset + at, &symbol)) return {"truncated .dynsym", {}, {}};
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
                if (entry.d_tag == DT_NULL) break;
                if (entry.d_tag == DT_SONAME &&
                    !image.String(strings.sh_offset, strings.sh_size, entry.d_un.d_val, &result.soname))
                    return {"bad SONAME", {}, {}};
            }
        }
    }
    if (!sawSymbols) result.error = "no .dynsym section";
    return result;
}

DynamicInterface ReadLibrary(const char *path) {
    const std::vector<unsigned char> bytes = ReadBytes(path);
    const Image image(bytes);
    unsigned char ident[EI_NIDENT];
    if (!image.Get(0, &ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return {std::string("not an ELF file: ") + path, {}, {}};
    const bool littleEndianHost = [] {
        const uint16_t one = 1;
        unsigned char first;
        std::memcpy(&first, &one, 1);
        return first == 1;
    }();
    if (ident[EI_DATA] != (littleEndianHost ? ELFDATA2LSB : ELFDATA2MSB))
        return {"ELF byte order differs from the test's", {}, {}};
    if (ident[EI_CLASS] == ELFCLASS32) return ReadDynamic<Elf32>(image);
    if (ident[EI_CLASS] == ELFCLASS64) return ReadDynamic<Elf64>(image);
    return {"unknown ELF class", {}, {}};
}

// What a host could bind to: defined symbols that are not local.
bool Exported(const DynamicSymbol &symbol) {
    if (!symbol.defined || symbol.name.empty()) return false;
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
    DynamicInterface library_;
};

TEST_F(Exports, OnlyTheTwoEntryPointsAreExported) {
    std::set<std::string> exported;
    for (const auto &symbol : library_.symbols) {
        if (Exported(symbol)) exported.insert(symbol.name);
    }
    const std::set<std::string> expected{"CreateWord2Service", "FreeWord2Service"};
    std::string unexpected;
    for (const auto &name : exported) {
        if (expected.count(name) == 0) unexpected += "\n  " + name;
    }
    EXPECT_EQ(unexpected, "") << "symbols exported besides the entry points";
    EXPECT_EQ(exported, expected);
}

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
    EXPECT_EQ(library_.soname, "libZD_Word2.so.1");
}

// The library loads on its own (every symbol it needs is resolved by its
// dependencies) and its entry points work when found by name.
TEST(SharedLibrary, LoadsAndServesThroughDlsym) {
    void *handle = dlopen(WORD2_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    using Create = Word2Service *(*)();
    using Free = void (*)(Word2Service *);
    auto create = reinterpret_cast<Create>(dlsym(handle, "CreateWord2Service"));
    auto release = reinterpret_cast<Free>(dlsym(handle, "FreeWord2Service"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(release, nullptr);
    Word2Service *service = create();
    ASSERT_NE(service, nullptr);
    EXPECT_NE(service->process, nullptr);
    EXPECT_NE(service->FindAbstractNumbering, nullptr);
    release(service);
    dlclose(handle);
}

}  // namespace
