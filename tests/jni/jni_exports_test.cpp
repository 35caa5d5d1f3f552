// The shipped bridge library shows the host only its entry points: the JNI
// load hooks, the native methods of the host's classes and the start-up
// entry. Its fully visible twin (which the other JNI tests load) defines the
// same entry points, so none of them is lost to the export list.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The names of the defined global symbols in an ELF64 file's dynamic symbol
// table (what the dynamic linker and the JVM can find); empty when the file
// cannot be read as one.
std::set<std::string> exportedNames(const std::string& path) {
    // Read in one go: the sanitizer builds' libraries are a hundred megabytes.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<char> file(in ? static_cast<size_t>(in.tellg()) : 0);
    in.seekg(0);
    if (!in.read(file.data(), static_cast<std::streamsize>(file.size()))) file.clear();
    std::set<std::string> names;
    if (file.size() < sizeof(Elf64_Ehdr) || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0 ||
        file[EI_CLASS] != ELFCLASS64)
        return names;
    Elf64_Ehdr eh;
    std::memcpy(&eh, file.data(), sizeof eh);
    auto sectionAt = [&](size_t i, Elf64_Shdr& sh) {
        size_t off = eh.e_shoff + i * sizeof(Elf64_Shdr);
        if (i >= eh.e_shnum || off + sizeof sh > file.size()) return false;
        std::memcpy(&sh, file.data() + off, sizeof sh);
        return sh.sh_offset + sh.sh_size <= file.size();
    };
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr symtab, strtab;
        if (!sectionAt(i, symtab) || symtab.sh_type != SHT_DYNSYM || !sectionAt(symtab.sh_link, strtab))
            continue;
        for (size_t s = 0; s < symtab.sh_size / sizeof(Elf64_Sym); ++s) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + symtab.sh_offset + s * sizeof sym, sizeof sym);
            unsigned bind = ELF64_ST_BIND(sym.st_info);
            if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK) ||
                ELF64_ST_VISIBILITY(sym.st_other) != STV_DEFAULT || sym.st_name >= strtab.sh_size)
                continue;
            const char* name = file.data() + strtab.sh_offset + sym.st_name;
            names.insert(std::string(name, strnlen(name, strtab.sh_size - sym.st_name)));
        }
    }
    return names;
}

bool isHostEntryPoint(const std::string& name) {
    return name == "JNI_OnLoad" || name == "JNI_OnUnload" || name == "tarvolin_android_app_init" ||
           name.rfind("Java_", 0) == 0;
}

}  // namespace

TEST(JniExports, TheShippedLibraryExportsOnlyTheHostsEntryPoints) {
    std::set<std::string> shipped = exportedNames(JNI_SHIPPED_LIBRARY);
    std::set<std::string> open = exportedNames(JNI_TEST_LIBRARY);
    ASSERT_FALSE(shipped.empty()) << JNI_SHIPPED_LIBRARY;
    ASSERT_GT(open.size(), shipped.size()) << "the twin shows the game's own symbols too";

    for (const std::string& name : shipped) EXPECT_TRUE(isHostEntryPoint(name)) << "exported: " << name;
    std::set<std::string> entryPoints;
    std::copy_if(open.begin(), open.end(), std::inserter(entryPoints, entryPoints.end()), isHostEntryPoint);
    EXPECT_EQ(shipped, entryPoints);
    for (const char* needed : {"JNI_OnLoad", "JNI_OnUnload", "tarvolin_android_app_init",
                               "Java_com_googleplay_services_NativeUtils_nativeLoadSavedGame"})
        EXPECT_EQ(shipped.count(needed), 1u) << needed;
}
