// What the built launcher.exe is, read from its PE headers: a 64-bit windowless program that
// loads only DLLs every Windows has, carrying the one icon of app/resources/launcher.ico.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes readBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(std::string("cannot read ") + path);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Combines `size` bytes, at most four, with the lowest address as the least significant: 4D 5A
// reads as 0x5A4D. The second condition catches an `at` so large that the sum wraps around. The
// header parsing below reads through this function, so a bad offset there ends in an exception
// instead of a read outside the buffer.
std::uint32_t readLe(const Bytes& bytes, std::size_t at, int size) {
    if (at + size > bytes.size() || at + size < at) {
        throw std::runtime_error("read past the end at " + std::to_string(at));
    }
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + i];
    }
    return value;
}
std::uint32_t u8(const Bytes& b, std::size_t at) { return readLe(b, at, 1); }
std::uint32_t u16(const Bytes& b, std::size_t at) { return readLe(b, at, 2); }
std::uint32_t u32(const Bytes& b, std::size_t at) { return readLe(b, at, 4); }

constexpr std::uint32_t kRtIcon = 3;
constexpr std::uint32_t kRtGroupIcon = 14;

struct Resource {
    std::uint32_t id;  // numeric name; named resources are recorded with kNamed
    Bytes data;
};
// Cannot collide with a numeric id, because entries() takes an id as numeric only when its top bit
// is clear. Named resources all share this value and cannot be told apart by it.
constexpr std::uint32_t kNamed = 0xFFFFFFFF;

// The parts of a PE32+ image the tests look at.
class PeImage {
public:
    // Follows the headers in file order: the field at 0x3C locates the PE signature, the 20-byte
    // COFF header comes 4 bytes after it, and the optional header starts at pe + 24. On the early
    // return for another magic, directories_ and sections_ stay empty, so the lookups below find
    // nothing.
    explicit PeImage(Bytes bytes) : bytes_(std::move(bytes)) {
        if (u16(bytes_, 0) != 0x5A4D) {
            throw std::runtime_error("no MZ header");
        }
        std::size_t pe = u32(bytes_, 0x3C);
        if (u32(bytes_, pe) != 0x00004550) {
            throw std::runtime_error("no PE signature");
        }
        machine = u16(bytes_, pe + 4);
        std::size_t sectionCount = u16(bytes_, pe + 6);
        symbolTable = u32(bytes_, pe + 12);
        symbolCount = u32(bytes_, pe + 16);
        std::size_t optionalSize = u16(bytes_, pe + 20);
        std::size_t optional = pe + 24;
        magic = u16(bytes_, optional);
        if (magic != 0x20B) {
            return;  // not PE32+: the tests stop at the magic
        }
        subsystem = u16(bytes_, optional + 68);
        std::size_t directoryCount = u32(bytes_, optional + 108);
        // A PE image defines 16 data directories; the limit keeps a wrong count from reading far
        // into the section table.
        for (std::size_t i = 0; i < directoryCount && i < 16; ++i) {
            directories_.push_back(
                {u32(bytes_, optional + 112 + 8 * i), u32(bytes_, optional + 116 + 8 * i)});
        }
        // The section table follows the optional header, whose size is taken from the file and not
        // assumed, since it varies with the number of directories.
        std::size_t section = optional + optionalSize;
        for (std::size_t i = 0; i < sectionCount; ++i, section += 40) {
            // Each section header is 40 bytes. The offsets look shuffled because the values are
            // listed in the order of the Section fields, while the file stores the virtual size
            // before the address and the raw size before the raw offset.
            sections_.push_back({u32(bytes_, section + 12), u32(bytes_, section + 8),
                                 u32(bytes_, section + 20), u32(bytes_, section + 16)});
        }
    }

    std::uint32_t machine = 0;
    std::uint32_t magic = 0;
    std::uint32_t subsystem = 0;
    std::uint32_t symbolTable = 0;  // file offset of the COFF symbol table; 0 when stripped
    std::uint32_t symbolCount = 0;

    std::size_t fileSize() const { return bytes_.size(); }

    std::vector<std::string> importedDlls() const {
        std::vector<std::string> names;
        // Directory 1 is the import table: an array of 20-byte descriptors with no count, ended by
        // a zeroed one. The loop has no bound of its own; if the end mark is absent, u32 or offset
        // throws.
        std::uint32_t rva = directory(1).rva;
        if (rva == 0) {
            return names;
        }
        for (std::size_t entry = offset(rva);; entry += 20) {
            std::uint32_t nameRva = u32(bytes_, entry + 12);
            if (nameRva == 0 && u32(bytes_, entry + 16) == 0) {
                return names;
            }
            names.push_back(string(offset(nameRva)));
        }
    }

    // Resources of one type: every name, each with its every language.
    std::vector<Resource> resources(std::uint32_t type) const {
        std::vector<Resource> found;
        std::uint32_t root = directory(2).rva;
        if (root == 0) {
            return found;
        }
        std::size_t rootOffset = offset(root);
        // Offsets inside the resource tree count from its root, so the root is passed along at
        // every level.
        for (const auto& [typeId, typeDir] : entries(rootOffset, rootOffset)) {
            if (typeId != type) {
                continue;
            }
            for (const auto& [nameId, nameDir] : entries(rootOffset, typeDir)) {
                for (const auto& [languageId, dataEntry] : entries(rootOffset, nameDir)) {
                    (void)languageId;
                    // The leaf differs from the tree above it: it gives the data as an RVA, which
                    // has to go through offset().
                    std::size_t data = offset(u32(bytes_, dataEntry));
                    std::size_t size = u32(bytes_, dataEntry + 4);
                    if (data + size > bytes_.size()) {
                        throw std::runtime_error("resource data past the end");
                    }
                    found.push_back(
                        {nameId, Bytes(bytes_.begin() + data, bytes_.begin() + data + size)});
                }
            }
        }
        return found;
    }

private:
    struct Directory {
        std::uint32_t rva;
        std::uint32_t size;
    };
    struct Section {
        std::uint32_t rva;
        std::uint32_t virtualSize;
        std::uint32_t rawOffset;
        std::uint32_t rawSize;
    };

    Directory directory(std::size_t index) const {
        return index < directories_.size() ? directories_[index] : Directory{0, 0};
    }

    // Turns an address in the loaded image into a file position. With a section at RVA 0x1000
    // stored at 0x400, RVA 0x1010 gives 0x400 + 0x10 = 0x410.
    std::size_t offset(std::uint32_t rva) const {
        for (const Section& s : sections_) {
            // Either size can be the larger one: raw data is padded to the file alignment, while
            // zero-filled memory takes no room in the file.
            if (rva >= s.rva && rva < s.rva + std::max(s.virtualSize, s.rawSize)) {
                return s.rawOffset + (rva - s.rva);
            }
        }
        throw std::runtime_error("RVA outside every section: " + std::to_string(rva));
    }

    std::string string(std::size_t at) const {
        std::string text;
        // u8 checks the bounds before the direct index below, so a name without its NUL throws at
        // the end of the file.
        while (u8(bytes_, at) != 0) {
            text += static_cast<char>(bytes_[at++]);
        }
        return text;
    }

    // (id, file offset of the subdirectory or data entry) of one resource directory.
    std::vector<std::pair<std::uint32_t, std::size_t>> entries(std::size_t root,
                                                               std::size_t dir) const {
        std::vector<std::pair<std::uint32_t, std::size_t>> list;
        // The 16-byte directory header ends with two counts, named entries and then numeric ones.
        // Both kinds follow as one array of 8-byte entries, so the sum covers them.
        std::size_t count = u16(bytes_, dir + 12) + u16(bytes_, dir + 14);
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t name = u32(bytes_, dir + 16 + 8 * i);
            std::uint32_t target = u32(bytes_, dir + 20 + 8 * i);
            // The top bit of the first field marks a name string; that of the second marks a
            // subdirectory. The second mark is masked off and not reported, so callers have to
            // know from the depth what the offset points to.
            list.push_back({name & 0x80000000u ? kNamed : name, root + (target & 0x7FFFFFFFu)});
        }
        return list;
    }

    Bytes bytes_;
    std::vector<Directory> directories_;
    std::vector<Section> sections_;
};

PeImage launcherImage() { return PeImage(readBytes(E2E_LAUNCHER_EXE)); }

std::string lowerCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

TEST(LauncherExe, IsA64BitWindowsGuiProgram) {
    PeImage image = launcherImage();
    EXPECT_EQ(image.machine, 0x8664u) << "not x86-64";
    // Must stop here on a mismatch, because the constructor does not read the subsystem for
    // another magic and it would still be 0.
    ASSERT_EQ(image.magic, 0x20Bu) << "not PE32+";
    EXPECT_EQ(image.subsystem, 2u) << "not the Windows GUI subsystem: it would open a console";
}

TEST(LauncherExe, ImportsOnlyDllsThatComeWithWindows) {
    // A clean machine has these; the compiler's runtime DLLs (libstdc++-6, libgcc_s_seh-1,
    // libwinpthread-1) and the Universal CRT of newer Windows versions it may lack.
    const std::set<std::string> system{"advapi32.dll", "gdi32.dll",   "kernel32.dll",
                                       "msvcrt.dll",   "ntdll.dll",   "ole32.dll",
                                       "shell32.dll",  "shlwapi.dll", "user32.dll"};
    std::vector<std::string> dlls = launcherImage().importedDlls();
    std::set<std::string> lowered;
    for (const std::string& dll : dlls) {
        // Import tables spell DLL names in mixed case and Windows ignores it, so "KERNEL32.dll"
        // has to match the lower-case list.
        lowered.insert(lowerCase(dll));
        EXPECT_TRUE(system.count(lowerCase(dll))) << "imports " << dll;
    }
    // With an empty list the loop above would pass without checking anything; this catches that.
    EXPECT_TRUE(lowered.count("kernel32.dll")) << "import directory not read";
}

TEST(LauncherExe, IsStrippedAndWithinTheSizeBudget) {
    // The budget is for the file as shipped, which is stripped of its symbols.
    constexpr std::size_t kBudgetBytes = 128 * 1024;
    PeImage image = launcherImage();
    EXPECT_EQ(image.symbolTable, 0u) << "not stripped: it has a COFF symbol table";
    EXPECT_EQ(image.symbolCount, 0u) << "not stripped: it has COFF symbols";
    EXPECT_LE(image.fileSize(), kBudgetBytes) << "launcher.exe is over its size budget";
}

struct IconFileImage {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t bitCount;
    Bytes data;
};

// The images of an .ico file, as its directory describes them.
std::vector<IconFileImage> iconFileImages(const Bytes& ico) {
    if (u16(ico, 0) != 0 || u16(ico, 2) != 1) {
        throw std::runtime_error("not an icon file");
    }
    std::vector<IconFileImage> images;
    for (std::size_t i = 0, count = u16(ico, 4); i < count; ++i) {
        // A 6-byte header comes first, then 16 bytes per image: the third one starts at 6 + 32 =
        // 38.
        std::size_t entry = 6 + 16 * i;
        std::size_t size = u32(ico, entry + 8);
        std::size_t at = u32(ico, entry + 12);
        if (at + size > ico.size()) {
            throw std::runtime_error("icon image past the end of the file");
        }
        // Width and height are single bytes, so 256 does not fit and the format writes it as 0.
        images.push_back({u8(ico, entry) == 0 ? 256 : u8(ico, entry),
                          u8(ico, entry + 1) == 0 ? 256 : u8(ico, entry + 1), u16(ico, entry + 6),
                          Bytes(ico.begin() + at, ico.begin() + at + size)});
    }
    return images;
}

// Width, height and bits per pixel written inside the image itself (BMP or PNG).
struct PixelFormat {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t bitCount;
    bool operator==(const PixelFormat& o) const {
        return width == o.width && height == o.height && bitCount == o.bitCount;
    }
};

PixelFormat pixelFormat(const Bytes& image) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 33 bytes are the 8-byte signature and the complete IHDR chunk: 4 length, 4 type, 13 data and
    // 4 checksum. The direct indexes below, up to 25, rely on this check.
    if (image.size() >= 33 && std::equal(kPng, kPng + 8, image.begin())) {
        // PNG stores numbers with the most significant byte first, so u32 would read them
        // reversed. The first byte is widened before the shift because 0x80 and above, moved up by
        // 24, do not fit a signed int.
        auto be = [&](std::size_t at) {
            return std::uint32_t(image[at]) << 24 | image[at + 1] << 16 | image[at + 2] << 8 |
                   image[at + 3];
        };
        // Colour type 6 (RGBA) at 8 bits a channel is 32 bits a pixel.
        std::uint32_t bits = image[24] == 8 && image[25] == 6 ? 32 : 0;
        return {be(16), be(20), bits};
    }
    if (u32(image, 0) != 40) {
        throw std::runtime_error("icon image is neither PNG nor a BITMAPINFOHEADER");
    }
    // The height of an icon bitmap counts the AND mask too.
    return {u32(image, 4), u32(image, 8) / 2, u16(image, 14)};
}

TEST(LauncherExe, CarriesTheOneIconOfTheIconFile) {
    std::vector<IconFileImage> file = iconFileImages(readBytes(E2E_LAUNCHER_ICO));
    ASSERT_EQ(file.size(), 1u) << "launcher.ico should hold one image";
    EXPECT_EQ(file[0].width, 48u);
    EXPECT_EQ(file[0].height, 48u);
    EXPECT_EQ(file[0].bitCount, 32u);
    // Compares the pixel data's own header with the directory entry checked above, since the two
    // are separate records and can disagree. The extra parentheses keep the macro from splitting
    // the braces at their commas.
    EXPECT_EQ(pixelFormat(file[0].data), (PixelFormat{48, 48, 32}));

    PeImage image = launcherImage();
    std::vector<Resource> groups = image.resources(kRtGroupIcon);
    // A group resource is a directory, and its images are separate resources. The size checks here
    // have to be fatal because the first element is used right after them.
    ASSERT_EQ(groups.size(), 1u) << "icon groups in launcher.exe";
    const Bytes& group = groups[0].data;
    ASSERT_EQ(u16(group, 2), 1u) << "not an icon group";
    ASSERT_EQ(u16(group, 4), 1u) << "images in the icon group";
    EXPECT_EQ(u8(group, 6), 48u);
    EXPECT_EQ(u8(group, 7), 48u);
    EXPECT_EQ(u16(group, 12), 32u);
    // Entries in the group are 14 bytes, not the 16 of the .ico file: they end in a 2-byte
    // resource id where the file has a 4-byte offset. The first entry starts at 6, so its bit
    // count is at 12, its size at 14 and its id at 18.
    std::uint32_t iconId = u16(group, 18);

    std::vector<Resource> icons = image.resources(kRtIcon);
    ASSERT_EQ(icons.size(), 1u) << "icon images in launcher.exe";
    EXPECT_EQ(icons[0].id, iconId) << "the group names another image";
    EXPECT_EQ(u32(group, 14), icons[0].data.size()) << "the group gives another size";
    EXPECT_TRUE(icons[0].data == file[0].data) << "the image is not launcher.ico's";
}

}  // namespace
