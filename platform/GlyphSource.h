// GlyphSource: the fonts of the system, one character at a time. It stands in for a font selected
// into a memory device context and TextOut of one character at (0, 0) of that context: a font is
// asked for by face name, character height, weight and slant; a character is rendered into
// coverage values placed relative to the top-left corner of its character cell.
//
// The text renderer lays text out by its own integer rules and only asks the source for shapes, so
// the layout is the same whatever the font. Every coverage box stays within the cell's rows
// [0, size): what a face draws above or below is cut off.
//
// Backends: platform/freetype/FreeTypeGlyphSource (installed fonts matched by fontconfig, shapes
// by FreeType); tests use a stub with fixed shapes. Thread-safe: a source may be shared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What CreateFont is given. The face is GBK ("宋体"); underlining is the caller's.
struct FontRequest {
    std::string face;
    int size = 12;    // character height in pixels, 1 to 300
    int weight = 400; // 400 normal, 700 bold
    bool italic = false;
    friend bool operator==(const FontRequest&, const FontRequest&) = default;
};

// What a font tells its user once it is open.
struct FontMetrics {
    int underlineTop = 0;       // first cell row of the underline
    int underlineThickness = 1; // rows
};

// What was found for a request: the file that carries the face and its family name (UTF-8).
struct FontDescription {
    std::string file;
    int faceIndex = 0;
    std::string family;
};

// One character's coverage: `width` x `height` values 0-255, rows top to bottom, whose top-left
// corner lies at (left, top) of the character cell. An empty box draws nothing.
struct GlyphImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;

    // A handle (1 and up) for the best installed match of the request, or 0 when nothing can draw.
    // Asking twice for the same request may give the same handle.
    virtual int OpenFont(const FontRequest& request, FontMetrics* metrics) = 0;
    // Renders GBK character `code` (a byte below 0x81, or lead byte << 8 | trail byte) in an open
    // font. False, with *out empty, for an unknown handle or a character no installed face has.
    [[nodiscard]] virtual bool RenderGlyph(int font, std::uint16_t code, GlyphImage* out) = 0;
    // What an open font came from. False for an unknown handle.
    [[nodiscard]] virtual bool DescribeFont(int font, FontDescription* out) = 0;
};

// The process's source of installed fonts, made at first use and shared by every user; null when
// the font libraries cannot start.
std::shared_ptr<GlyphSource> SharedFontGlyphSource();

// What is missing for the program's Chinese faces (宋体, 黑体) to show: for each face that no
// installed font draws Chinese text in, its name (UTF-8) and the Debian package that brings the
// family standing in for it, as "宋体 (fonts-arphic-uming), 黑体 (fonts-wqy-microhei)"; empty
// when every face draws. Asks the shared source.
std::string MissingChineseFonts();

// The folders the shared source reads its fonts from (fontconfig's font folders and its caches',
// and the system's font folders it took faces from where fontconfig gave none), for a worker that
// may read nothing else; empty when the font libraries cannot start.
std::vector<std::string> FontFolders();

// What a person is told when MissingChineseFonts is not empty (empty otherwise), GBK that is all
// ASCII but for the names of the folders: the system's own message box, which shows it when no font
// draws the program's box, has no Chinese either. It names the packages to install, the folders
// looked in and the fontconfig settings file that the environment names.
std::string MissingFontsAdvice();

} // namespace platform
