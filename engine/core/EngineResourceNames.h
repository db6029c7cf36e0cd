// EngineResourceNames: the skin resources the engine names itself (the scroll bar skins of the text
// settings 22-31), and the records by which every layer lists the resources it loads by name, with
// what each user expects of them: the skin generator draws them all, its test finds them all in the
// generated packs. Names are GBK. Constant data; any thread.
#pragma once

#include <cstdint>

// What a user of a skin image expects to find under its name.
enum class SkinImageKind : std::uint8_t {
    Picture,   // drawn as it is: frame 0
    States,    // frames chosen by state or by character (buttons, digits, glyph strips)
    Animation, // played by a frame task: two frames or more, each with its display time
};

struct SkinImage {
    const char* name = nullptr; // GBK, as the image is looked up
    SkinImageKind kind = SkinImageKind::Picture;
    std::uint16_t frames = 1; // the user reads frames 0 to frames - 1
    std::uint16_t width = 0;  // the size the user's layout relies on; 0: any (the image's own)
    std::uint16_t height = 0;
};

enum class SkinSoundKind : std::uint8_t {
    Effect, // a sampled sound, played through the audio output
    Song,   // a Standard MIDI File, played by the MIDI stream player
};

struct SkinSound {
    const char* name = nullptr; // GBK, as it is played (its extension, if any, is not looked at)
    SkinSoundKind kind = SkinSoundKind::Effect;
};

// The scroll bar skins, in the order of the text settings 22-31: track (drawn sliced along the bar),
// thumb (frames by state: normal, hover, pressed), grip, and the two arrow buttons.
inline constexpr char kScrollBarVertBack[] = "ScrollBar_VertBack";
inline constexpr char kScrollBarVertBtn[] = "ScrollBar_VertBtn";
inline constexpr char kScrollBarVertPattern[] = "ScrollBar_VertPattern";
inline constexpr char kScrollBarVertUpBtn[] = "ScrollBar_VertUpBtn";
inline constexpr char kScrollBarVertDownBtn[] = "ScrollBar_VertDownBtn";
inline constexpr char kScrollBarHorzBack[] = "ScrollBar_HorzBack";
inline constexpr char kScrollBarHorzBtn[] = "ScrollBar_HorzBtn";
inline constexpr char kScrollBarHorzPattern[] = "ScrollBar_HorzPattern";
inline constexpr char kScrollBarHorzLeftBtn[] = "ScrollBar_HorzLeftBtn";
inline constexpr char kScrollBarHorzRightBtn[] = "ScrollBar_HorzRightBtn";

// What the engine loads by those names.
inline constexpr SkinImage kEngineSkinImages[] = {
    {kScrollBarVertBack},
    {kScrollBarVertBtn, SkinImageKind::States, 3},
    {kScrollBarVertPattern},
    {kScrollBarVertUpBtn, SkinImageKind::States, 4},
    {kScrollBarVertDownBtn, SkinImageKind::States, 4},
    {kScrollBarHorzBack},
    {kScrollBarHorzBtn, SkinImageKind::States, 3},
    {kScrollBarHorzPattern},
    {kScrollBarHorzLeftBtn, SkinImageKind::States, 4},
    {kScrollBarHorzRightBtn, SkinImageKind::States, 4},
};

// The text settings 22-31, in order.
inline constexpr const char* kScrollBarSkinNames[] = {
    kScrollBarVertBack, kScrollBarVertBtn, kScrollBarVertPattern, kScrollBarVertUpBtn,   kScrollBarVertDownBtn,
    kScrollBarHorzBack, kScrollBarHorzBtn, kScrollBarHorzPattern, kScrollBarHorzLeftBtn, kScrollBarHorzRightBtn,
};
