/*
 * Draws GBK characters as coverage images, with fontconfig choosing the font files and FreeType
 * rendering them. OpenFont turns a request into a handle, with a CJK sans font behind it where
 * that is a different face, and RenderGlyph takes the handle and tries the two in turn. State owns
 * what the handles refer to, and the mutex covers it because even rendering changes the faces that
 * fonts share. The free functions at the end work through one shared source and report which
 * Chinese faces cannot be drawn and which packages bring them.
 */
#include "platform/freetype/FreeTypeGlyphSource.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>

#include "platform/Gbk.h"
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Each cell is at most this wide, as the character cell of the text renderer is.
constexpr int kCellWidth = 300;

// The families that stand in for the program's face names, best first.
const std::vector<std::string>& SongFamilies()
{
    // Made on first use and kept for the life of the program, so the map in FamiliesFor can hold
    // pointers to the lists.
    static const std::vector<std::string> families{"AR PL UMing CN", "AR PL UMing TW", "AR PL SungtiL GB"};
    return families;
}
const std::vector<std::string>& HeiFamilies()
{
    static const std::vector<std::string> families{"WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "Noto Sans CJK SC"};
    return families;
}
// The CJK sans that every other name and every missing character falls back to.
const std::vector<std::string>& SansFamilies()
{
    static const std::vector<std::string> families{"WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Noto Sans CJK SC",
                                                   "AR PL UMing CN", "sans-serif"};
    return families;
}

// The families to ask fontconfig for, for a GBK face name.
std::vector<std::string> FamiliesFor(const std::string& face)
{
    static const std::map<std::string, const std::vector<std::string>*> known{
        {"\xCB\xCE\xCC\xE5", &SongFamilies()},         // 宋体
        {"\xD0\xC2\xCB\xCE\xCC\xE5", &SongFamilies()}, // 新宋体
        {"simsun", &SongFamilies()},
        {"\xBA\xDA\xCC\xE5", &HeiFamilies()},                 // 黑体
        {"\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA", &HeiFamilies()}, // 微软雅黑
        {"simhei", &HeiFamilies()},
        {"\xD3\xD7\xD4\xB2", &SansFamilies()}, // 幼圆
    };
    // The second byte of a GBK character can fall in A to Z and be changed here. The lowered copy
    // therefore serves only for the lookup, and the untouched name is the one converted below.
    // "SimSun" becomes "simsun" and finds the Song families.
    std::string lower = face;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    const auto it = known.find(lower);
    if (it != known.end()) {
        return *it->second;
    }
    // An unknown name is asked for by itself first, in the UTF-8 fontconfig expects, with the CJK
    // sans families after it. An empty name leaves just those families.
    std::vector<std::string> families;
    if (!face.empty()) {
        families.push_back(GbkToUtf8(face));
    }
    families.insert(families.end(), SansFamilies().begin(), SansFamilies().end());
    return families;
}

// The Unicode code point of one GBK character, or 0 when it is not one.
char32_t CodePointOf(std::uint16_t code)
{
    std::string gbk;
    // A code below 0x100 is a single byte. Otherwise the high byte is the first byte of the GBK
    // pair, so 0xD6D0 becomes D6 D0.
    if (code < 0x100) {
        gbk.push_back(static_cast<char>(code));
    } else {
        gbk.push_back(static_cast<char>(code >> 8));
        gbk.push_back(static_cast<char>(code & 0xFF));
    }
    const std::string utf8 = GbkToUtf8(gbk);
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    // The length of the UTF-8 text tells how many bits each byte carries: E4 B8 AD gives 0x4000,
    // 0x0E00 and 0x2D, together 0x4E2D. An empty or longer text matches no branch and leaves 0.
    char32_t cp = 0;
    if (utf8.size() == 1) {
        cp = p[0];
    } else if (utf8.size() == 2) {
        cp = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    } else if (utf8.size() == 3) {
        cp = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    } else if (utf8.size() == 4) {
        cp = ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    }
    // U+FFFD is Unicode's replacement character, so it counts as no character.
    return cp == 0xFFFD ? 0 : cp;
}

// What fontconfig chose for a request. The weight and slant are on fontconfig's own scales, and
// the defaults stay for properties the match does not carry.
struct MatchedFace {
    std::string file;
    int index = 0;
    std::string family;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    // fontconfig's own rules ask for a bold or a slant the face does not carry.
    bool embolden = false;
    bool shear = false;
};

// fontconfig's best installed face for the families, weight and slant, preferring Chinese faces.
bool MatchFace(FcConfig* config, const std::vector<std::string>& families, int weight, bool italic, int size,
               MatchedFace* out)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return false;
    }
    // The families are added in order of preference, and fontconfig weighs earlier ones more
    // heavily.
    for (const std::string& family : families) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    // Requests count weight as OpenType does, from 1 to 1000, while fontconfig has its own scale:
    // 400 becomes 80 and 700 becomes 200.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, size);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to come before FcFontMatch: they apply the configuration's rules and
    // fill in the properties the pattern leaves open.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return false;
    }
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    // A match without a file is no use to FreeType, so it counts as no match. The strings belong
    // to the match and are copied before it is destroyed.
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
    if (found) {
        out->file = reinterpret_cast<const char*>(file);
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr) {
            out->family = reinterpret_cast<const char*>(family);
        }
        FcPatternGetInteger(match, FC_INDEX, 0, &out->index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &out->weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &out->slant);
        FcBool embolden = FcFalse;
        out->embolden = FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden == FcTrue;
        FcMatrix* matrix = nullptr;
        // The xy entry of the matrix moves points sideways by their height, so a value other than
        // zero is a slant.
        out->shear =
            FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix != nullptr && matrix->xy != 0.0;
    }
    FcPatternDestroy(match);
    return found;
}

// The folders where the system keeps its fonts: "fonts" under each folder of XDG_DATA_DIRS
// (/usr/local/share and /usr/share when it names none), as the freedesktop rules give them.
std::vector<std::string> SystemFontFolders()
{
    const char* named = std::getenv("XDG_DATA_DIRS");
    const std::string dirs = named != nullptr && *named != '\0' ? named : "/usr/local/share:/usr/share";
    std::vector<std::string> folders;
    // The bound includes dirs.size() so that an empty last entry is read as empty text and
    // skipped. "/a:/b/" gives "/a/fonts" and "/b/fonts", after which at is 7, past the length of
    // 6.
    for (std::size_t at = 0; at <= dirs.size();) {
        std::size_t end = dirs.find(':', at);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        std::string dir = dirs.substr(at, end - at);
        // The rules take absolute folders only.
        if (!dir.empty() && dir.front() == '/') {
            if (dir.back() != '/') {
                dir += '/';
            }
            folders.push_back(dir + "fonts");
        }
        at = end + 1;
    }
    return folders;
}

// Where the Debian packages of the families that stand in for the program's faces put them, under a
// font folder.
constexpr const char* kPackagedFaces[] = {
    "truetype/arphic/uming.ttc",             // fonts-arphic-uming
    "truetype/wqy/wqy-microhei.ttc",         // fonts-wqy-microhei
    "truetype/wqy/wqy-zenhei.ttc",           // fonts-wqy-zenhei
    "opentype/noto/NotoSansCJK-Regular.ttc", // fonts-noto-cjk
};

// Whether any face the configuration knows draws 中.
bool KnowsChineseFace(FcConfig* config)
{
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* characters = FcCharSetCreate();
    // Only the file is asked for, since the count of faces found is all that matters. If one of
    // the three objects cannot be made the answer is false, and those that were made are still
    // freed.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    bool known = false;
    if (pattern != nullptr && characters != nullptr && objects != nullptr && FcCharSetAddChar(characters, 0x4E2D) &&
        FcPatternAddCharSet(pattern, FC_CHARSET, characters)) {
        FcFontSet* faces = FcFontList(config, pattern, objects);
        known = faces != nullptr && faces->nfont > 0;
        if (faces != nullptr) {
            FcFontSetDestroy(faces);
        }
    }
    if (objects != nullptr) {
        FcObjectSetDestroy(objects);
    }
    if (characters != nullptr) {
        FcCharSetDestroy(characters);
    }
    if (pattern != nullptr) {
        FcPatternDestroy(pattern);
    }
    return known;
}

// A fontconfig that gives no Chinese face (a settings file that names no font folder, or one
// without them) would leave every text of the program blank: the faces are then taken from where
// their packages put them, or else from every font file of the system's font folders. The folders
// faces were taken from.
std::vector<std::string> AddFallbackFaces(FcConfig* config)
{
    std::vector<std::string> used;
    // When the configuration already has a Chinese face nothing is added, and the empty list says
    // so.
    if (KnowsChineseFace(config)) {
        return used;
    }
    const std::vector<std::string> folders = SystemFontFolders();
    for (const std::string& folder : folders) {
        for (const char* face : kPackagedFaces) {
            const std::string file = folder + "/" + face;
            std::error_code ignored;
            // The order of the tests matters: the file is added before the folder is looked up in
            // used, so a second file of a folder already listed is still added.
            if (std::filesystem::is_regular_file(file, ignored) &&
                FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str())) == FcTrue &&
                std::find(used.begin(), used.end(), folder) == used.end()) {
                used.push_back(folder);
            }
        }
    }
    // The whole folders are read only when none of the packaged files brought a Chinese face.
    if (KnowsChineseFace(config)) {
        return used;
    }
    for (const std::string& folder : folders) {
        std::error_code ignored;
        // False when nothing there is a font: the check of the program's faces says what is missing.
        if (std::filesystem::is_directory(folder, ignored) &&
            FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str())) == FcTrue &&
            std::find(used.begin(), used.end(), folder) == used.end()) {
            used.push_back(folder);
        }
    }
    return used;
}

} // namespace

// Everything behind the handles. Fonts are added but never removed, so a handle stays good as long
// as the source lives. The faces sit behind unique_ptr, so the pointers to them that fonts keep
// hold while the map grows.
struct FreeTypeGlyphSource::State {
    struct Face {
        FT_Face face = nullptr;
        std::string file;
        int index = 0;
        std::string family;
    };
    // One face at one size with its styling. Several fonts can share a Face, which is why each has
    // an FT_Size of its own. Neither pointer is owned here: the map owns the Face, and the FT_Face
    // owns the size.
    struct Font {
        FontRequest request;
        Face* face = nullptr;
        FT_Size size = nullptr;
        bool emboldening = false;
        bool slanting = false;
        int baseline = 0; // cell row of the baseline
        int fallback = 0; // the font that draws what this face lacks (0: none)
    };

    FcConfig* config = nullptr;
    std::vector<std::string> fallbackFolders; // the system's font folders faces were taken from
    FT_Library library = nullptr;
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces; // by file and index
    std::vector<Font> fonts;                                            // handle - 1
    std::map<std::tuple<std::string, int, int, bool>, int> handles;     // by request

    ~State()
    {
        // The faces go before the library, because FT_Done_FreeType frees the faces still open and
        // would leave these pointers dangling.
        for (auto& [key, face] : faces) {
            FT_Done_Face(face->face); // frees its sizes too
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
        if (config != nullptr) {
            FcConfigDestroy(config);
        }
    }

    // Gives the one Face for a file and index, opening it the first time. The face stays owned by
    // the map. Null means FreeType could not open it, and nothing is stored then.
    Face* LoadFace(const MatchedFace& match)
    {
        const auto key = std::make_pair(match.file, match.index);
        const auto it = faces.find(key);
        if (it != faces.end()) {
            return it->second.get();
        }
        FT_Face face = nullptr;
        if (FT_New_Face(library, match.file.c_str(), match.index, &face) != 0) {
            return nullptr;
        }
        auto entry = std::make_unique<Face>();
        entry->face = face;
        entry->file = match.file;
        entry->index = match.index;
        // fontconfig's family name comes first, and the name inside the font file serves when
        // there is none.
        entry->family = match.family.empty() && face->family_name != nullptr ? face->family_name : match.family;
        Face* raw = entry.get();
        faces.emplace(key, std::move(entry));
        return raw;
    }

    // Opens a font of the face for the request; 0 when FreeType refuses it.
    int AddFont(const FontRequest& request, Face* face, const MatchedFace& match)
    {
        FT_Size size = nullptr;
        if (FT_New_Size(face->face, &size) != 0) {
            return 0;
        }
        // FT_Set_Pixel_Sizes and FT_Select_Size work on the face's active size, so the new one is
        // made active first. Otherwise they would resize another font that shares the face.
        FT_Activate_Size(size);
        // A width of 0 means the same as the height. A face made only of bitmaps can refuse a size
        // it has no strike for, and then the nearest strike is taken.
        if (FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(request.size)) != 0 &&
            !SelectNearestStrike(face->face, request.size)) {
            FT_Done_Size(size);
            return 0;
        }
        Font font;
        font.request = request;
        font.face = face;
        font.size = size;
        // Boldness is drawn on only when the face is lighter than asked or fontconfig's rules want
        // it. The two weights are on different scales: a request of 700 matched by a regular face
        // of 80 is emboldened, one matched by a bold face of 200 is not, unless embolden is set.
        font.emboldening = request.weight >= 600 && (match.embolden || match.weight < FC_WEIGHT_DEMIBOLD);
        font.slanting = request.italic && (match.shear || match.slant == FC_SLANT_ROMAN);
        font.baseline = BaselineOf(face->face, request.size);
        // Growing the vector can move every Font, so pointers from FindFont do not outlast this
        // call. The handle is the new size, one more than the index, which leaves 0 free to mean
        // failure.
        fonts.push_back(font);
        return static_cast<int>(fonts.size());
    }

    // Picks the bitmap size whose height is closest. With heights 12 and 16, a size of 15 takes
    // 16, and on a tie the earlier one stays. False when the face has no bitmap sizes.
    static bool SelectNearestStrike(FT_Face face, int size)
    {
        if (face->num_fixed_sizes <= 0) {
            return false;
        }
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i) {
            if (std::abs(face->available_sizes[i].height - size) <
                std::abs(face->available_sizes[best].height - size)) {
                best = i;
            }
        }
        return FT_Select_Size(face, best) == 0;
    }

    // The face's ascent and descent share the cell's rows in their own proportion, so that
    // nothing a face draws between them is cut off.
    static int BaselineOf(FT_Face face, int size)
    {
        // FreeType counts the descender downwards as negative, so it is turned round. An ascender
        // of 860 and a descender of -140 at size 12 give 10.32, so the baseline is row 10. A face
        // without usable values gets seven eighths of the size.
        const double ascent = face->ascender;
        const double descent = -static_cast<double>(face->descender);
        if (ascent <= 0 || descent < 0) {
            return size * 7 / 8;
        }
        return std::clamp(static_cast<int>(std::lround(size * ascent / (ascent + descent))), 1, size);
    }

    // Scales the underline from font units to pixels and keeps it inside the cell. The font counts
    // upwards and rows count downwards, hence the subtraction. With 1000 units, a position of
    // -100, a thickness of 50, size 20 and baseline 17, the line is 1 row thick at row 19.
    FontMetrics MetricsOf(const Font& font) const
    {
        FontMetrics metrics;
        const int size = font.request.size;
        const FT_Face face = font.face->face;
        const double scale = face->units_per_EM > 0 ? static_cast<double>(size) / face->units_per_EM : 0.0;
        int thickness = static_cast<int>(std::lround(face->underline_thickness * scale));
        thickness = std::clamp(thickness, 1, std::max(1, size / 8));
        int top = font.baseline - static_cast<int>(std::lround(face->underline_position * scale)) - thickness / 2;
        // A position of 0 is taken as not given, and the line goes in the row below the baseline.
        if (face->underline_position == 0) {
            top = font.baseline + 1;
        }
        metrics.underlineThickness = std::min(thickness, size);
        metrics.underlineTop = std::clamp(top, 0, size - metrics.underlineThickness);
        return metrics;
    }

    // Null for 0 and for any handle not given out, so a font whose fallback is 0 needs no check of
    // its own. The pointer is good until the next AddFont.
    const Font* FindFont(int handle) const
    {
        if (handle < 1 || handle > static_cast<int>(fonts.size())) {
            return nullptr;
        }
        return &fonts[static_cast<std::size_t>(handle - 1)];
    }

    // Renders a code point of the font into out, cut to the cell; false when the face lacks it.
    bool Render(const Font& font, char32_t cp, GlyphImage* out)
    {
        const FT_Face face = font.face->face;
        const FT_UInt index = FT_Get_Char_Index(face, cp);
        // Index 0 is the font's sign for a missing character. Drawing it would show a box and keep
        // the fallback from being tried.
        if (index == 0) {
            return false;
        }
        // Fonts of other sizes may have used the same face since, so this font's size is made
        // active before each load.
        FT_Activate_Size(font.size);
        FT_Int32 flags = FT_LOAD_DEFAULT;
        if (font.slanting) {
            flags |= FT_LOAD_NO_BITMAP; // slanting needs the outline
        }
        if (FT_Load_Glyph(face, index, flags) != 0) {
            return false;
        }
        FT_GlyphSlot slot = face->glyph;
        if (font.slanting && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_GlyphSlot_Oblique(slot);
        }
        if (font.emboldening) {
            FT_GlyphSlot_Embolden(slot);
        }
        // An embedded bitmap is already drawn, while an outline still has to be turned into one.
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
            return false;
        }
        // A blank glyph such as a space also ends in true, with an empty image, so the fallback is
        // not asked for it.
        CopyBitmap(font, slot, out);
        return true;
    }

    // Copies the part of the drawn glyph that lies in the cell as one coverage byte per pixel. If
    // nothing lies inside, or the conversion fails, out is left as it was.
    void CopyBitmap(const Font& font, FT_GlyphSlot slot, GlyphImage* out)
    {
        FT_Bitmap converted;
        FT_Bitmap_Init(&converted);
        const FT_Bitmap* bitmap = &slot->bitmap;
        int levels = 256;
        // Other pixel modes, such as one bit per pixel, are first spread to one byte per pixel,
        // and num_grays then tells how many levels those bytes use.
        if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY) {
            if (FT_Bitmap_Convert(library, bitmap, &converted, 1) != 0) {
                FT_Bitmap_Done(library, &converted);
                return;
            }
            bitmap = &converted;
            levels = converted.num_grays;
        } else {
            levels = bitmap->num_grays;
        }
        const int size = font.request.size;
        const int left = slot->bitmap_left;
        // bitmap_top counts up from the baseline to the bitmap's first row: baseline 14 and
        // bitmap_top 12 start it at row 2.
        const int top = font.baseline - slot->bitmap_top;
        // The part of the bitmap inside the cell's columns [0, kCellWidth) and rows [0, size).
        const int x0 = std::max(0, left);
        const int y0 = std::max(0, top);
        // A bitmap 10 wide with left at -2 fills columns 0 to 7, and reading starts at its third
        // column.
        const int x1 = std::min(kCellWidth, left + static_cast<int>(bitmap->width));
        const int y1 = std::min(size, top + static_cast<int>(bitmap->rows));
        if (x1 > x0 && y1 > y0 && levels > 1) {
            out->left = x0;
            out->top = y0;
            out->width = x1 - x0;
            out->height = y1 - y0;
            out->coverage.assign(static_cast<std::size_t>(out->width) * out->height, 0);
            for (int y = y0; y < y1; ++y) {
                const unsigned char* row = bitmap->buffer + static_cast<std::ptrdiff_t>(y - top) * bitmap->pitch;
                std::uint8_t* dst = &out->coverage[static_cast<std::size_t>(y - y0) * out->width];
                for (int x = x0; x < x1; ++x) {
                    const int v = row[x - left];
                    // Stretches fewer levels to the full range: with 2 levels a value of 1 becomes
                    // 255, with 5 a value of 2 becomes 127.
                    dst[x - x0] = static_cast<std::uint8_t>(levels == 256 ? v : std::min(255, v * 255 / (levels - 1)));
                }
            }
        }
        FT_Bitmap_Done(library, &converted);
    }
};

// Null when fontconfig or FreeType cannot start. The fallback faces are added before any font is
// matched, so every request sees the same set.
std::unique_ptr<FreeTypeGlyphSource> FreeTypeGlyphSource::Create()
{
    auto state = std::make_unique<State>();
    // A configuration of the source's own, read from the environment as it is now (FONTCONFIG_FILE).
    state->config = FcInitLoadConfigAndFonts();
    if (state->config == nullptr) {
        return nullptr;
    }
    state->fallbackFolders = AddFallbackFaces(state->config);
    if (FT_Init_FreeType(&state->library) != 0) {
        // A null library keeps the destructor of State from closing one that was never opened.
        state->library = nullptr;
        return nullptr;
    }
    return std::unique_ptr<FreeTypeGlyphSource>(new FreeTypeGlyphSource(std::move(state)));
}

FreeTypeGlyphSource::FreeTypeGlyphSource(std::unique_ptr<State> state) : state_(std::move(state)) {}

FreeTypeGlyphSource::~FreeTypeGlyphSource() = default;

int FreeTypeGlyphSource::OpenFont(const FontRequest& request, FontMetrics* metrics)
{
    std::lock_guard<std::mutex> lock(mutex_);
    FontRequest r = request;
    // The clamp comes before the key is made, so sizes 0 and 1 share one handle, as do 300 and
    // anything larger.
    r.size = std::clamp(r.size, 1, kCellWidth);
    const auto key = std::make_tuple(r.face, r.size, r.weight, r.italic);
    int handle = 0;
    const auto known = state_->handles.find(key);
    if (known != state_->handles.end()) {
        handle = known->second;
    } else {
        MatchedFace match;
        State::Face* face = nullptr;
        if (MatchFace(state_->config, FamiliesFor(r.face), r.weight, r.italic, r.size, &match)) {
            face = state_->LoadFace(match);
        }
        if (face != nullptr) {
            handle = state_->AddFont(r, face, match);
        }
        // The CJK sans draws what the matched face lacks.
        MatchedFace sansMatch;
        // A fallback that is the same file and index would lack the same characters, so it is left
        // out.
        if (handle != 0 && MatchFace(state_->config, SansFamilies(), r.weight, r.italic, r.size, &sansMatch) &&
            (sansMatch.file != match.file || sansMatch.index != match.index)) {
            if (State::Face* sans = state_->LoadFace(sansMatch)) {
                const int fallback = state_->AddFont(r, sans, sansMatch);
                // The font is reached by index because AddFont may just have moved the vector. The
                // fallback's own fallback stays 0, so the search never goes further than two
                // fonts.
                state_->fonts[static_cast<std::size_t>(handle - 1)].fallback = fallback;
            }
        }
        // A failure is remembered as 0 too, so the same request is not matched again.
        state_->handles.emplace(key, handle);
    }
    if (handle != 0 && metrics != nullptr) {
        *metrics = state_->MetricsOf(*state_->FindFont(handle));
    }
    return handle;
}

bool FreeTypeGlyphSource::RenderGlyph(int font, std::uint16_t code, GlyphImage* out)
{
    *out = GlyphImage{};
    std::lock_guard<std::mutex> lock(mutex_);
    const State::Font* f = state_->FindFont(font);
    // A single-byte code or a GBK pair. An unknown handle or a code that is no character gives
    // false with the image already emptied.
    const char32_t cp = CodePointOf(code);
    if (f == nullptr || cp == 0) {
        return false;
    }
    if (state_->Render(*f, cp, out)) {
        return true;
    }
    // The fallback draws with its own baseline and styling, not those of the font asked for.
    const State::Font* fallback = state_->FindFont(f->fallback);
    return fallback != nullptr && state_->Render(*fallback, cp, out);
}

std::vector<std::string> FreeTypeGlyphSource::ReadFolders()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> folders = state_->fallbackFolders;
    // The cache folders are listed along with the font folders. Each list has to be closed with
    // FcStrListDone, and a folder can appear twice, since the fallback folders are not compared
    // with these.
    for (FcStrList* list : {FcConfigGetFontDirs(state_->config), FcConfigGetCacheDirs(state_->config)}) {
        if (list == nullptr) {
            continue;
        }
        while (const FcChar8* folder = FcStrListNext(list)) {
            folders.emplace_back(reinterpret_cast<const char*>(folder));
        }
        FcStrListDone(list);
    }
    return folders;
}

bool FreeTypeGlyphSource::DescribeFont(int font, FontDescription* out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const State::Font* f = state_->FindFont(font);
    if (f == nullptr) {
        return false;
    }
    // Only the matched face is described. Characters it lacks may come from the fallback, which
    // does not show here.
    out->file = f->face->file;
    out->faceIndex = f->face->index;
    out->family = f->face->family;
    return true;
}

namespace {

struct ChineseFace {
    const char* gbk;
    const char* package;
};

// The program's Chinese faces that no installed font draws 中 in.
std::vector<ChineseFace> MissingChineseFaces()
{
    static constexpr ChineseFace kFaces[] = {
        {"\xCB\xCE\xCC\xE5", "fonts-arphic-uming"}, // 宋体
        {"\xBA\xDA\xCC\xE5", "fonts-wqy-microhei"}, // 黑体
    };
    constexpr std::uint16_t kProbe = 0xD6D0; // 中
    const std::shared_ptr<GlyphSource> fonts = SharedFontGlyphSource();
    std::vector<ChineseFace> missing;
    for (const ChineseFace& face : kFaces) {
        GlyphImage glyph;
        // Without a source the handle is 0, and every face counts as missing.
        const int font = fonts != nullptr ? fonts->OpenFont(FontRequest{face.gbk, 12}, nullptr) : 0;
        // The fallback counts as drawing, so a face is missing only when the sans behind it cannot
        // draw the probe either. The empty coverage has to be tested because RenderGlyph is also
        // true for a blank glyph.
        if (font == 0 || !fonts->RenderGlyph(font, kProbe, &glyph) || glyph.coverage.empty()) {
            missing.push_back(face);
        }
    }
    return missing;
}

} // namespace

// The missing faces as UTF-8 text, each name followed by its package in brackets, or empty when
// none is missing.
std::string MissingChineseFonts()
{
    std::string missing;
    for (const ChineseFace& face : MissingChineseFaces()) {
        missing += (missing.empty() ? "" : ", ") + GbkToUtf8(face.gbk) + " (" + face.package + ")";
    }
    return missing;
}

// The advice is put together in UTF-8 and returned in GBK, unlike the text of MissingChineseFonts.
// Empty when every face can be drawn.
std::string MissingFontsAdvice()
{
    std::string packages;
    for (const ChineseFace& face : MissingChineseFaces()) {
        packages += (packages.empty() ? "" : " ") + std::string(face.package);
    }
    if (packages.empty()) {
        return {};
    }
    std::string folders;
    for (const std::string& folder : SystemFontFolders()) {
        folders += (folders.empty() ? "" : ", ") + folder;
    }
    std::string advice = "No font on this system draws Chinese: the game's names, chat and buttons stay blank.\n";
    const char* settings = std::getenv("FONTCONFIG_FILE");
    if (settings != nullptr) {
        advice +=
            "The fontconfig settings named by FONTCONFIG_FILE (\"" + std::string(settings) + "\") give no such font, ";
    } else {
        advice += "Fontconfig gives no such font, ";
    }
    advice += "and there is none in " + (folders.empty() ? std::string("the system's font folders") : folders) +
              ".\nInstall the Debian packages: apt-get install " + packages;
    return Utf8ToGbk(advice);
}

std::shared_ptr<GlyphSource> SharedFontGlyphSource()
{
    // Made by the first caller and kept. A null from Create is kept as well, so a failed start is
    // not tried again.
    static const std::shared_ptr<GlyphSource> shared = [] {
        return std::shared_ptr<GlyphSource>(FreeTypeGlyphSource::Create());
    }();
    return shared;
}

std::vector<std::string> FontFolders()
{
    const std::shared_ptr<GlyphSource> shared = SharedFontGlyphSource();
    // A null source casts to null, so the list is simply empty when no source could be made.
    auto* source = dynamic_cast<FreeTypeGlyphSource*>(shared.get());
    return source != nullptr ? source->ReadFolders() : std::vector<std::string>();
}

} // namespace platform
