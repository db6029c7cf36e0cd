/*
 * Draws the chat emoticons from a table of parts and adds them to the skin with a text index of
 * their names. Each row of kEmoticons belongs to the name at the same place in kEmoticonNames and
 * tells either a face with eyes, mouth and an extra, or a thing that is no face. DrawEmoticon
 * builds one frame of a row, passing a Sketch, which scales a 40 x 40 design space to the picture,
 * through the part painters. Motion comes from the frame number alone, 0 to 3, so a frame can be
 * drawn on its own. DrawEmoticonArt turns the rows into four-frame animations and still small
 * pictures.
 */
#include "EmoticonArt.h"

#include <cmath>
#include <iterator>
#include <numbers>
#include <string>

#include "CardArt.h"
#include "Painter.h"
#include "SkinWriter.h"
#include "Theme.h"
#include "engine/core/EngineFiles.h"
#include "framework/shell/ShellResourceNames.h"
#include "game/GameResourceNames.h"

namespace {

using namespace theme;

// Each value has its case in DrawEyes. The part switches have no default, so a value without a
// case would simply draw nothing.
enum class Eyes {
    Dots,
    Happy,
    Closed,
    Wide,
    Angry,
    Sad,
    Wink,
    Hearts,
    Money,
    Spiral,
    Shades,
    Roll,
    Sleepy,
    Crosses,
    Sly,
    Stars
};
// Mouths are independent of the eyes, so the table can pair any two of them.
enum class Mouth { Smile, Grin, Open, Small, Flat, Frown, Tongue, Teeth, Kiss, Wavy, Zip, Vomit, Smirk, Drool };
// An addition painted over the finished face by DrawExtra. Shake and Weak also change how
// DrawEmoticon places the whole sketch.
enum class Extra {
    None,
    Tears,
    Tear,
    Sweat,
    Blush,
    Anger,
    Nosebleed,
    Cigarette,
    Sleep,
    Question,
    Exclaim,
    Finger,
    Ears,
    Ghost,
    Brick,
    Hammer,
    WhiteFlag,
    ThumbUp,
    ThumbDown,
    Headband,
    WealthHat,
    Cards,
    Confetti,
    PartyHat,
    Helmet,
    Bandage,
    Steam,
    Dizzy,
    Wave,
    Hush,
    Pat,
    Horns,
    NoSign,
    Okay,
    Gloom,
    Dots,
    Coins,
    MoneyBag,
    Victory,
    HandOverMouth,
    Shake,
    Curse,
    Kiss,
    Weak,
};
// Things that are no face.
enum class Thing {
    Face,
    Heart,
    BrokenHeart,
    Rose,
    WiltedRose,
    Gift,
    Clock,
    Sun,
    Moon,
    Bomb,
    Poop,
    Pig,
    Handshake,
    Clap,
    Phone,
    Glyph
};

// One row of the table. Eyes, mouth, extra and face colour count for Thing::Face alone;
// DrawEmoticon leaves before the eyes and mouth of other things.
struct Emoticon {
    Thing thing;
    Eyes eyes = Eyes::Dots;
    Mouth mouth = Mouth::Smile;
    Extra extra = Extra::None;
    Argb face = 0; // 0: the usual yellow
};

// The face colour of rows that name none, used by the glyph's disc as well.
constexpr Argb kYellow = Rgb(0xFFD54F);
constexpr Argb kFaceEdge = Rgb(0xC98A12);
constexpr Argb kFeature = Rgb(0x4A2C0A);

// Short makers for the table: this one for faces, T for things. Being constexpr, they let the
// table be built at compile time.
constexpr Emoticon F(Eyes e, Mouth m, Extra x = Extra::None, Argb face = 0)
{
    return {Thing::Face, e, m, x, face};
}
constexpr Emoticon T(Thing t)
{
    return {t};
}

// In the order of the emoticon names.
constexpr Emoticon kEmoticons[] = {
    F(Eyes::Happy, Mouth::Smile),                                // 嗯哈
    F(Eyes::Roll, Mouth::Flat),                                  // 白眼
    F(Eyes::Sly, Mouth::Smirk),                                  // 坏笑
    F(Eyes::Sleepy, Mouth::Flat, Extra::Cigarette),              // 抽烟
    F(Eyes::Happy, Mouth::Teeth),                                // 呲牙
    F(Eyes::Closed, Mouth::Open, Extra::Tears),                  // 大哭
    F(Eyes::Wink, Mouth::Tongue),                                // 调皮
    F(Eyes::Angry, Mouth::Frown, Extra::Anger, Rgb(0xF4845F)),   // 发怒
    F(Eyes::Wink, Mouth::Kiss, Extra::Kiss),                     // 飞吻
    F(Eyes::Dots, Mouth::Flat, Extra::Sweat),                    // 流汗
    F(Eyes::Wide, Mouth::Open, Extra::Exclaim, Rgb(0xFFF1B8)),   // 惊吓
    T(Thing::Glyph),                                             // 囧囧
    F(Eyes::Shades, Mouth::Smirk),                               // 耍酷
    F(Eyes::Sleepy, Mouth::Small, Extra::Sleep),                 // 犯困
    F(Eyes::Hearts, Mouth::Smile, Extra::Nosebleed),             // 鼻血
    F(Eyes::Angry, Mouth::Grin, Extra::Brick),                   // 拍砖
    F(Eyes::Money, Mouth::Grin),                                 // 爱钱
    F(Eyes::Hearts, Mouth::Open, Extra::Blush),                  // 好色
    F(Eyes::Sad, Mouth::Wavy, Extra::Gloom),                     // 好衰
    F(Eyes::Crosses, Mouth::Vomit, Extra::None, Rgb(0xB5D99C)),  // 呕吐
    F(Eyes::Dots, Mouth::Smile),                                 // 微笑
    F(Eyes::Sad, Mouth::Wavy, Extra::Tear),                      // 委屈
    F(Eyes::Dots, Mouth::Flat, Extra::Question),                 // 疑问
    F(Eyes::Spiral, Mouth::Wavy, Extra::Dizzy),                  // 头晕
    F(Eyes::Happy, Mouth::Smile, Extra::Wave),                   // 再见
    F(Eyes::Closed, Mouth::Small, Extra::Hush),                  // 安静
    F(Eyes::Sly, Mouth::Frown, Extra::ThumbDown),                // 鄙视
    F(Eyes::Happy, Mouth::Small, Extra::Blush),                  // 害羞
    F(Eyes::Crosses, Mouth::Open, Extra::Ghost),                 // 魂魄
    F(Eyes::Angry, Mouth::Grin, Extra::Headband),                // 加油
    F(Eyes::Sleepy, Mouth::Flat, Extra::Finger),                 // 抠鼻
    F(Eyes::Happy, Mouth::Smile, Extra::ThumbUp),                // 佩服
    F(Eyes::Closed, Mouth::Small, Extra::Sleep),                 // 睡觉
    F(Eyes::Closed, Mouth::Frown, Extra::Ears),                  // 捂耳
    F(Eyes::Sly, Mouth::Smirk, Extra::Horns, Rgb(0xC39BD3)),     // 邪恶
    F(Eyes::Dots, Mouth::Frown, Extra::NoSign),                  // 不行
    F(Eyes::Happy, Mouth::Smile, Extra::Okay),                   // 好的
    T(Thing::Heart),                                             // 爱心
    F(Eyes::Happy, Mouth::Smile, Extra::Pat),                    // 安慰
    F(Eyes::Sad, Mouth::Wavy, Extra::Sweat),                     // 抱歉
    F(Eyes::Angry, Mouth::Zip),                                  // 闭嘴
    T(Thing::Poop),                                              // 便便
    F(Eyes::Happy, Mouth::Grin, Extra::WealthHat),               // 财神
    F(Eyes::Dots, Mouth::Smile, Extra::Cards),                   // 打牌
    F(Eyes::Dots, Mouth::Flat, Extra::Helmet),                   // 大兵
    F(Eyes::Wide, Mouth::Small, Extra::Dots),                    // 呆住
    T(Thing::Phone),                                             // 电话
    T(Thing::WiltedRose),                                        // 凋谢
    F(Eyes::Happy, Mouth::Grin, Extra::Confetti),                // 恭喜
    T(Thing::Clap),                                              // 鼓掌
    F(Eyes::Stars, Mouth::Grin, Extra::Cards),                   // 胡牌
    F(Eyes::Sad, Mouth::Drool),                                  // 饥饿
    F(Eyes::Wide, Mouth::Open, Extra::Exclaim, Rgb(0xAED6F1)),   // 惊愕
    T(Thing::Gift),                                              // 礼物
    F(Eyes::Sad, Mouth::Frown, Extra::Coins),                    // 没钱
    T(Thing::Rose),                                              // 玫瑰
    F(Eyes::Angry, Mouth::Grin, Extra::Hammer),                  // 敲打
    F(Eyes::Happy, Mouth::Grin, Extra::PartyHat),                // 庆祝
    F(Eyes::Sad, Mouth::Wavy, Extra::Weak),                      // 弱小
    F(Eyes::Sleepy, Mouth::Flat, Extra::Bandage, Rgb(0xD5E8B0)), // 生病
    F(Eyes::Angry, Mouth::Frown, Extra::Steam, Rgb(0xF1948A)),   // 生气
    F(Eyes::Happy, Mouth::Grin, Extra::Victory),                 // 胜利
    T(Thing::Clock),                                             // 时间
    T(Thing::Sun),                                               // 太阳
    F(Eyes::Happy, Mouth::Smirk, Extra::HandOverMouth),          // 偷笑
    F(Eyes::Sad, Mouth::Small, Extra::WhiteFlag),                // 投降
    T(Thing::Handshake),                                         // 握手
    F(Eyes::Sleepy, Mouth::Flat, Extra::Dots),                   // 无聊
    F(Eyes::Sad, Mouth::Flat, Extra::Sweat),                     // 无奈
    F(Eyes::Stars, Mouth::Drool),                                // 羡慕
    T(Thing::BrokenHeart),                                       // 心碎
    F(Eyes::Closed, Mouth::Frown, Extra::Shake),                 // 摇头
    F(Eyes::Money, Mouth::Grin, Extra::MoneyBag),                // 有钱
    T(Thing::Moon),                                              // 月亮
    T(Thing::Bomb),                                              // 炸弹
    F(Eyes::Angry, Mouth::Open, Extra::Curse),                   // 咒骂
    T(Thing::Pig),                                               // 猪头
};
// This checks the number of rows, not their order. Two swapped rows would still compile and put a
// drawing under the wrong name.
static_assert(std::size(kEmoticons) == std::size(kEmoticonNames));

// Draws in a 40 x 40 design space scaled to the frame.
class Sketch {
public:
    // Keeps a reference to the painter, which must outlive the sketch. At size 32 the scale is
    // 0.8, so with no offset the design's middle 20 lands on pixel 16.
    Sketch(Painter& p, float scale, float dx, float dy) : p_(p), s_(scale), dx_(dx), dy_(dy) {}
    // X and Y turn design positions into pixels with the offset, while L scales a length and must
    // not add it.
    float X(float x) const { return dx_ + x * s_; }
    float Y(float y) const { return dy_ + y * s_; }
    float L(float v) const { return v * s_; }
    PointF At(float x, float y) const { return {X(x), Y(y)}; }
    // The leading colons are needed: inside the class the member Circle hides the free function of
    // that name. The same goes for Ellipse and Star.
    void Circle(float x, float y, float r, Argb c) { p_.Fill(::Circle(X(x), Y(y), L(r)), c); }
    void Ring(float x, float y, float r, float w, Argb c) { p_.Fill(Outline(::Circle(X(x), Y(y), L(r)), L(w)), c); }
    void Line(float x0, float y0, float x1, float y1, float w, Argb c)
    {
        p_.Fill(Capsule(At(x0, y0), At(x1, y1), L(w)), c);
    }
    void Ellipse(float x, float y, float rx, float ry, Argb c) { p_.Fill(::Ellipse(X(x), Y(y), L(rx), L(ry)), c); }
    void Rect(float l, float t, float r, float b, float radius, Argb c)
    {
        p_.Fill(RoundRect(X(l), Y(t), X(r), Y(b), L(radius)), c);
    }
    void Poly(std::vector<PointF> points, Argb c)
    {
        // The points came by value, so they can be converted in place without touching the
        // caller's list.
        for (PointF& q : points) {
            q = At(q.x, q.y);
        }
        p_.Fill(Polygon(std::move(points)), c);
    }
    // Draws half a ring, the lower half for a smile and the upper for a frown. The clipping
    // rectangle has one side on the line through the middle and reaches r + w on the others, so
    // nothing but the unwanted half is cut away.
    void Arc(float x, float y, float r, float w, bool lower, Argb c)
    {
        const Shape ring = Outline(::Circle(X(x), Y(y), L(r)), L(w));
        p_.Fill(Intersect(ring, lower ? RectShape(X(x - r - w), Y(y), X(x + r + w), Y(y + r + w))
                                      : RectShape(X(x - r - w), Y(y - r - w), X(x + r + w), Y(y))),
                c);
    }
    // Suit 2 is the heart; the size is its height and not a radius, unlike in Star.
    void Heart(float x, float y, float size, Argb c) { p_.Fill(SuitShape(2, X(x), Y(y), L(size)), c); }
    void Star(float x, float y, float r, Argb c) { p_.Fill(::Star(X(x), Y(y), L(r), L(r * 0.45f), 5), c); }
    void Text(float x, float y, std::string_view text, int size, Argb c)
    {
        // Small texts are held at 8 pixels at least. The "$" of size 6 would be 6 pixels at scale
        // 1 and is raised to 8.
        p_.TextCentred(X(x), Y(y), text, TextLook{kLabelFace, std::max(8, int(L(float(size)))), 700, Paint::Solid(c)});
    }
    // For shapes and outlines that have no method here. Whoever uses it must convert positions
    // with X and Y and lengths with L.
    Painter& Raw() { return p_; }

private:
    Painter& p_;
    float s_;
    float dx_;
    float dy_;
};

void DrawEyes(Sketch& k, Eyes eyes, int frame)
{
    // Plain dot eyes close for one frame of the four, so the blink takes a quarter of the cycle.
    const bool blink = frame == 2;
    for (int side = 0; side < 2; ++side) {
        // The eyes lie 5.5 to either side of the face's middle line at x = 20. Left and right mean
        // the viewer's.
        const float x = side == 0 ? 14.5f : 25.5f;
        const float y = 16.5f;
        const bool right = side == 1;
        switch (eyes) {
        case Eyes::Dots:
            blink ? k.Line(x - 2, y, x + 2, y, 1.4f, kFeature) : k.Ellipse(x, y, 1.8f, 2.4f, kFeature);
            break;
        case Eyes::Happy:
            // The ring's middle is moved down by 1.5 so that its upper half sits about the eye
            // line.
            k.Arc(x, y + 1.5f, 2.6f, 1.4f, false, kFeature);
            break;
        case Eyes::Closed:
            k.Arc(x, y - 1, 2.6f, 1.3f, true, kFeature);
            break;
        case Eyes::Wide:
            k.Circle(x, y, 3.6f, kWhite);
            k.Ring(x, y, 3.6f, 0.9f, kFeature);
            // The pupil trembles by 0.6 between even and odd frames.
            k.Circle(x, y + (frame % 2 == 0 ? 0.0f : 0.6f), 1.5f, kFeature);
            break;
        case Eyes::Angry:
            // The brows are mirrored so that the inner ends are the low ones: the left runs from y
            // - 4 down to y - 1.5, the right back up.
            k.Line(x - 3, y - (right ? 1.5f : 4.0f), x + 3, y - (right ? 4.0f : 1.5f), 1.4f, kFeature);
            k.Circle(x, y + 1, 1.6f, kFeature);
            break;
        case Eyes::Sad:
            // The reverse of the angry brows: here the inner ends are the high ones.
            k.Line(x - 3, y - (right ? 4.0f : 2.0f), x + 3, y - (right ? 2.0f : 4.0f), 1.2f, kFeature);
            k.Ellipse(x, y + 1, 1.6f, 2.0f, kFeature);
            break;
        case Eyes::Wink:
            // The eye on the viewer's right winks and the other stays an open dot without
            // blinking.
            if (right) {
                k.Arc(x, y + 1.5f, 2.6f, 1.4f, false, kFeature);
            } else {
                k.Ellipse(x, y, 1.8f, 2.4f, kFeature);
            }
            break;
        case Eyes::Hearts:
            // In odd frames the hearts grow from 6 to 7 and rise by 0.6, which makes them throb.
            k.Heart(x, y + (frame % 2 == 0 ? 0.0f : -0.6f), frame % 2 == 0 ? 6 : 7, kCardRed);
            break;
        case Eyes::Money:
            k.Circle(x, y, 3.4f, kGold);
            k.Ring(x, y, 3.4f, 0.8f, kGoldDark);
            k.Text(x, y, "$", 6, kGoldDark);
            break;
        case Eyes::Spiral:
            k.Ring(x, y, 3.2f, 0.9f, kFeature);
            // Swinging the inner ring from side to side inside the fixed outer one gives the giddy
            // look.
            k.Ring(x + (frame % 2 == 0 ? 0.4f : -0.4f), y, 1.5f, 0.9f, kFeature);
            break;
        case Eyes::Shades:
            // The glasses span both eyes, so they are drawn on the first turn alone; a second pass
            // would lay the half-transparent glint on twice.
            if (!right) {
                k.Rect(9, 13, 19, 19.5f, 2.5f, Rgb(0x1C1C1C));
                k.Rect(21, 13, 31, 19.5f, 2.5f, Rgb(0x1C1C1C));
                k.Line(19, 14.5f, 21, 14.5f, 1.2f, Rgb(0x1C1C1C));
                k.Line(11, 14.5f, 14, 14.5f, 0.9f, WithAlpha(kWhite, 0xA0));
            }
            break;
        case Eyes::Roll:
            k.Circle(x, y, 3.4f, kWhite);
            k.Ring(x, y, 3.4f, 0.8f, kFeature);
            // The pupils sit high and slightly outward in the white.
            k.Circle(x + (right ? 0.6f : -0.6f), y - 2, 1.4f, kFeature);
            break;
        case Eyes::Sleepy:
            k.Line(x - 2.6f, y, x + 2.6f, y, 1.3f, kFeature);
            k.Arc(x, y, 2.6f, 1.1f, true, kFeature);
            break;
        case Eyes::Crosses:
            k.Line(x - 2.2f, y - 2.2f, x + 2.2f, y + 2.2f, 1.3f, kFeature);
            k.Line(x + 2.2f, y - 2.2f, x - 2.2f, y + 2.2f, 1.3f, kFeature);
            break;
        case Eyes::Sly:
            k.Line(x - 2.8f, y, x + 2.8f, y, 1.2f, kFeature);
            k.Circle(x + 1.2f, y + 1.2f, 1.3f, kFeature);
            break;
        case Eyes::Stars:
            k.Star(x, y, frame % 2 == 0 ? 3.6f : 4.2f, kGold);
            break;
        }
    }
}

// Paints the mouth around (20, 26). The moving mouths switch between two positions on even and odd
// frames.
void DrawMouth(Sketch& k, Mouth mouth, int frame)
{
    const float x = 20;
    const float y = 26;
    const bool alt = frame % 2 == 1;
    switch (mouth) {
    case Mouth::Smile:
        // The ring's middle is 3 above the mouth, so the corners lie at y = 23 and the lowest
        // point at y = 29.
        k.Arc(x, y - 3, 6, 1.4f, true, kFeature);
        break;
    case Mouth::Grin:
        // The dark opening goes first and the strip of teeth over its upper edge; the lower edge
        // moves by 1 in odd frames as if laughing.
        k.Poly(
            {{x - 7, y - 1}, {x + 7, y - 1}, {x + 4.5f, y + (alt ? 5.0f : 6.0f)}, {x - 4.5f, y + (alt ? 5.0f : 6.0f)}},
            Rgb(0x7B241C));
        k.Rect(x - 5, y - 1, x + 5, y + 1.2f, 0.5f, kWhite);
        break;
    case Mouth::Open:
        k.Ellipse(x, y + 1, 3.6f, alt ? 3.2f : 4.2f, Rgb(0x7B241C));
        break;
    case Mouth::Small:
        k.Ellipse(x, y, 1.6f, 1.4f, kFeature);
        break;
    case Mouth::Flat:
        k.Line(x - 4, y, x + 4, y, 1.4f, kFeature);
        break;
    case Mouth::Frown:
        // The ring's middle is 3 below the mouth and the upper half is kept, which turns the
        // corners down to y = 29 with the top at y = 24.
        k.Arc(x, y + 3, 5, 1.4f, false, kFeature);
        break;
    case Mouth::Tongue:
        k.Arc(x, y - 3, 6, 1.4f, true, kFeature);
        // The tongue goes over the smile's line and slides 0.6 further out in odd frames.
        k.Ellipse(x + 1.5f, y + 3.2f + (alt ? 0.6f : 0.0f), 2.4f, 2.2f, Rgb(0xE74C3C));
        break;
    case Mouth::Teeth:
        k.Rect(x - 7, y - 2, x + 7, y + 4, 2, kWhite);
        // The outline follows the white plate and repeats its corners through Raw, so both lines
        // must change together.
        k.Raw().Fill(Outline(RoundRect(k.X(x - 7), k.Y(y - 2), k.X(x + 7), k.Y(y + 4), k.L(2)), k.L(1)), kFeature);
        k.Line(x - 7, y + 1, x + 7, y + 1, 0.8f, kFeature);
        // Three upright lines divide the plate into four teeth in each row.
        for (float t : {-3.5f, 0.0f, 3.5f}) {
            k.Line(x + t, y - 2, x + t, y + 4, 0.7f, kFeature);
        }
        break;
    case Mouth::Kiss:
        k.Arc(x + 1, y - 1.2f, 1.8f, 1.2f, false, kFeature);
        k.Arc(x + 1, y + 1.2f, 1.8f, 1.2f, true, kFeature);
        break;
    case Mouth::Wavy:
        k.Line(x - 5, y + 1, x - 2.5f, y - 1, 1.2f, kFeature);
        k.Line(x - 2.5f, y - 1, x, y + 1, 1.2f, kFeature);
        k.Line(x, y + 1, x + 2.5f, y - 1, 1.2f, kFeature);
        k.Line(x + 2.5f, y - 1, x + 5, y + 1, 1.2f, kFeature);
        break;
    case Mouth::Zip:
        k.Line(x - 6, y, x + 6, y, 1.6f, kFeature);
        // 2.5 adds up without rounding in a float, so the loop reaches 5 exactly and draws five
        // stitches.
        for (float t = -5; t <= 5; t += 2.5f) {
            k.Line(x + t, y - 1.6f, x + t, y + 1.6f, 0.8f, kFeature);
        }
        break;
    case Mouth::Vomit:
        k.Ellipse(x, y + 1, 3.4f, 3, Rgb(0x7B241C));
        // The green part drops by 1.5 in odd frames, over the lower edge of the open mouth.
        k.Ellipse(x, y + (alt ? 8.0f : 6.5f), 3, 3.4f, Rgb(0x82B74B));
        break;
    case Mouth::Smirk:
        k.Line(x - 5, y + 1, x + 5, y - 1.5f, 1.4f, kFeature);
        break;
    case Mouth::Drool:
        k.Ellipse(x, y, 3.4f, 2.6f, Rgb(0x7B241C));
        // The thread of drool starts at a fixed point and lengthens from 5.5 to 7 below the
        // mouth's middle.
        k.Line(x + 2.5f, y + 2, x + 2.5f, y + (alt ? 7.0f : 5.5f), 1.4f, Rgb(0x85C1E9));
        break;
    }
}

// Paints the extra over eyes and mouth, so a hand or a finger may cover them.
void DrawExtra(Sketch& k, Extra extra, int frame)
{
    const bool alt = frame % 2 == 1;
    // The way of things that fall or rise: 0, 1.5, 3 and 4.5 over the four frames, starting afresh
    // when the animation repeats.
    const float drop = float(frame) * 1.5f;
    // The colour of the hands, fingers and ears below; it does not follow the row's face colour.
    const Argb skin = Rgb(0xFFE0B2);
    switch (extra) {
    case Extra::None:
        break;
    case Extra::Tears:
        for (float x : {12.0f, 28.0f}) {
            // The upper end stays at the eye while the lower runs from 24 to 28.5, so the streams
            // lengthen instead of moving.
            k.Rect(x - 1.6f, 19, x + 1.6f, 24 + drop, 1.6f, Rgb(0x5DADE2));
        }
        break;
    case Extra::Tear:
        k.Ellipse(12, 21 + drop, 1.4f, 2.0f, Rgb(0x5DADE2));
        break;
    case Extra::Sweat:
        // A drop is a triangle on a disc. Both parts carry the same shift and must keep it to stay
        // joined.
        k.Poly({{31, 5 + drop}, {33, 9 + drop}, {29, 9 + drop}}, Rgb(0x85C1E9));
        k.Circle(31, 9.6f + drop, 2, Rgb(0x85C1E9));
        break;
    case Extra::Blush:
        // The cheeks pulse by their opacity, not by their size.
        k.Ellipse(10, 22, 3, 1.8f, WithAlpha(Rgb(0xF1948A), alt ? 0xC0 : 0x90));
        k.Ellipse(30, 22, 3, 1.8f, WithAlpha(Rgb(0xF1948A), alt ? 0xC0 : 0x90));
        break;
    case Extra::Anger:
        for (int i = 0; i < 4; ++i) {
            // Four strokes a quarter turn apart, tilted by 0.6 radians, run from radius 2 to 4.5
            // around (31, 8).
            const float a = float(i) * std::numbers::pi_v<float> / 2 + 0.6f;
            k.Line(31 + 2 * std::cos(a), 8 + 2 * std::sin(a), 31 + 4.5f * std::cos(a), 8 + 4.5f * std::sin(a), 1.4f,
                   kCardRed);
        }
        break;
    case Extra::Nosebleed:
        // The streak grows at 0.6 of the usual pace, from 24 to 26.7.
        k.Rect(17.4f, 21, 19.2f, 24 + drop * 0.6f, 0.9f, kCardRed);
        break;
    case Extra::Cigarette:
        k.Line(25, 27, 34, 27, 2, kWhite);
        k.Line(33.5f, 27, 35, 27, 2, kAction);
        // The puff of smoke rises from 23 to 18.5 while its radius grows from 1.4 to 2.3.
        k.Circle(35.5f, 23 - drop, 1.4f + float(frame) * 0.3f, WithAlpha(Rgb(0xBDC3C7), 0xC0));
        break;
    case Extra::Sleep:
        // The large letter moves diagonally and the small one stands still.
        k.Text(31 + (alt ? 1.0f : 0.0f), 8 - (alt ? 1.0f : 0.0f), "Z", 9, Rgb(0x2E86C1));
        k.Text(35, 3, "z", 7, Rgb(0x2E86C1));
        break;
    case Extra::Question:
        k.Text(33, 7 - (alt ? 1.0f : 0.0f), "?", 12, Rgb(0x2E86C1));
        break;
    case Extra::Exclaim:
        k.Text(33, 7 - (alt ? 1.0f : 0.0f), "!", 12, kCardRed);
        break;
    case Extra::Finger:
        // Just the tip moves up and down, as the lower end is fixed at 30.
        k.Rect(17, 19 - (alt ? 1.0f : 0.0f), 20, 30, 1.5f, skin);
        break;
    case Extra::Ears:
        k.Ellipse(4, 20, 3.5f, 5, skin);
        k.Ellipse(36, 20, 3.5f, 5, skin);
        break;
    case Extra::Ghost:
        // Head and tail rise together at half the pace, up to 2.25 in the last frame.
        k.Ellipse(30, 7 - drop * 0.5f, 5, 4.5f, WithAlpha(kWhite, 0xD0));
        k.Poly({{25, 7 - drop * 0.5f},
                {35, 7 - drop * 0.5f},
                {33, 12 - drop * 0.5f},
                {30, 10 - drop * 0.5f},
                {27, 12 - drop * 0.5f}},
               WithAlpha(kWhite, 0xD0));
        break;
    case Extra::Brick:
        k.Rect(26, alt ? 2.0f : 4.0f, 38, (alt ? 2.0f : 4.0f) + 6, 1, Rgb(0xC0392B));
        // The line must stay 3 below the brick's top, in the middle of its height of 6, in both
        // positions.
        k.Line(26, (alt ? 5.0f : 7.0f), 38, (alt ? 5.0f : 7.0f), 0.6f, Rgb(0x7B241C));
        break;
    case Extra::Hammer:
        // The handle turns about its lower end at (30, 14); the head is moved by 2 along with the
        // upper end.
        k.Line(30, 14, alt ? 36.0f : 34.0f, 2, 2, Rgb(0x9C6B3A));
        k.Rect(alt ? 31.0f : 29.0f, alt ? 0.0f : 0.5f, alt ? 39.0f : 37.0f, alt ? 5.0f : 5.5f, 1, Rgb(0x7F8C8D));
        break;
    case Extra::WhiteFlag:
        k.Line(33, 4, 33, 22, 1.2f, Rgb(0x7F8C8D));
        k.Poly({{33, 4}, {alt ? 40.0f : 39.0f, 6}, {33, 10}}, kWhite);
        break;
    case Extra::ThumbUp:
    case Extra::ThumbDown: {
        // Both gestures share the fist; the thumb is placed above it from 20 to 27 or below it
        // from 32 to 39, overlapping the fist by 1 or 2.
        const bool up = extra == Extra::ThumbUp;
        k.Rect(29, 26, 37, 34, 2, skin);
        k.Rect(31, up ? 20.0f : 32.0f, 34, up ? 27.0f : 39.0f, 1.5f, skin);
        k.Raw().Fill(Outline(RoundRect(k.X(29), k.Y(26), k.X(37), k.Y(34), k.L(2)), k.L(0.6f)), kFaceEdge);
        break;
    }
    case Extra::Headband:
        k.Rect(6, 8, 34, 12, 1, kCardRed);
        // The loose end flutters by moving one corner between y = 8 and y = 6.
        k.Poly({{34, 9}, {39, alt ? 6.0f : 8.0f}, {38, 12}}, kCardRed);
        break;
    case Extra::WealthHat:
        k.Rect(10, 1, 30, 9, 2, kCardRed);
        k.Rect(6, 7, 34, 10, 1.5f, kGoldDark);
        k.Circle(20, 5, 2.2f, kGold);
        break;
    case Extra::Cards:
        for (int i = 0; i < 3; ++i) {
            // Each card lies 3.5 further right and 1 higher than the one before and covers part of
            // it. The third ends at x = 40, the edge of the design space, so a fourth would not
            // fit.
            const float x = 26 + float(i) * 3.5f;
            k.Rect(x, 22 - float(i), x + 7, 32 - float(i), 1, kWhite);
            k.Raw().Fill(
                Outline(RoundRect(k.X(x), k.Y(22 - float(i)), k.X(x + 7), k.Y(32 - float(i)), k.L(1)), k.L(0.5f)),
                kCardEdge);
        }
        // The heart's place is tied to the last, uppermost card of the fan.
        k.Heart(35.5f, 26, 3.5f, kCardRed);
        break;
    case Extra::Confetti:
        for (int i = 0; i < 6; ++i) {
            const Argb colours[] = {kCardRed, kCalm, kGo, kGold};
            // The scraps are scattered by remainders and not by chance, so the same skin comes out
            // on each run. Scrap 5 in frame 3 gets x = 4 + 44 % 33 = 15 and y = 2 + 37 % 10 = 9.
            const float x = 4 + float((i * 7 + frame * 3) % 33);
            const float y = 2 + float((i * 5 + frame * 4) % 10);
            k.Rect(x, y, x + 2, y + 2, 0.5f, colours[i % 4]);
        }
        break;
    case Extra::PartyHat:
        k.Poly({{12, 8}, {26, 6}, {22, -2}}, Rgb(0x8E44AD));
        k.Line(14, 7.5f, 25, 5.7f, 1.2f, kGold);
        k.Circle(22, 0, 2, kGold);
        break;
    case Extra::Helmet:
        k.Arc(20, 12, 14, 6, false, Rgb(0x556B2F));
        // The brim covers the flat cut of the half ring at y = 12.
        k.Rect(5, 10, 35, 13, 1.5f, Rgb(0x3E4F1F));
        break;
    case Extra::Bandage:
        k.Rect(8, 6, 20, 10, 1, kWhite);
        k.Rect(12, 2, 16, 14, 1, kWhite);
        break;
    case Extra::Steam:
        k.Circle(5, 6 - drop * 0.5f, 2.5f, WithAlpha(kWhite, 0xC0));
        k.Circle(35, 6 - drop * 0.5f, 2.5f, WithAlpha(kWhite, 0xC0));
        break;
    case Extra::Dizzy:
        for (int i = 0; i < 3; ++i) {
            // Three stars about a third of a turn apart circle on a flat ellipse, 0.7 radians
            // further in each frame. After three frames they have moved on by 2.1, one whole
            // spacing, so the picture matches the first and the loop shows no jump.
            const float a = float(i) * 2.1f + float(frame) * 0.7f;
            k.Star(20 + 14 * std::cos(a), 5 + 3 * std::sin(a), 2.4f, kGold);
        }
        break;
    case Extra::Wave:
        k.Ellipse(35, alt ? 18.0f : 20.0f, 4, 5, skin);
        // The outline has to repeat the position and radii of the hand above it, including the
        // change in odd frames.
        k.Raw().Fill(Outline(::Ellipse(k.X(35), k.Y(alt ? 18.0f : 20.0f), k.L(4), k.L(5)), k.L(0.6f)), kFaceEdge);
        break;
    case Extra::Hush:
        k.Rect(19, 22, 21.5f, 33, 1.2f, skin);
        k.Raw().Fill(Outline(RoundRect(k.X(19), k.Y(22), k.X(21.5f), k.Y(33), k.L(1.2f)), k.L(0.5f)), kFaceEdge);
        break;
    case Extra::Pat:
        // The hand goes up and down by 1 on the top of the head.
        k.Ellipse(20, alt ? 1.5f : 2.5f, 7, 3, skin);
        break;
    case Extra::Horns:
        k.Poly({{8, 8}, {11, 5}, {6, 0}}, kCardRed);
        k.Poly({{32, 8}, {29, 5}, {34, 0}}, kCardRed);
        break;
    case Extra::NoSign:
        k.Ring(33, 30, 5, 1.3f, kCardRed);
        k.Line(29.5f, 26.5f, 36.5f, 33.5f, 1.3f, kCardRed);
        break;
    case Extra::Okay:
        k.Text(33, 31, "OK", 8, kGo);
        break;
    case Extra::Gloom:
        k.Ellipse(20, 3, 10, 3.5f, Rgb(0x7F8C8D));
        k.Line(16, 7, 15, 10 + drop * 0.5f, 0.8f, Rgb(0x5DADE2));
        k.Line(24, 7, 23, 10 + drop * 0.5f, 0.8f, Rgb(0x5DADE2));
        break;
    case Extra::Dots:
        // The four frames show one, two, three and again one dot.
        k.Text(31, 7, std::string(std::size_t(frame % 3 + 1), '.'), 10, kFeature);
        break;
    case Extra::Coins:
        k.Circle(33, 31, 4, kGold);
        // The red stroke crosses the coin out.
        k.Line(29, 35, 37, 27, 1.3f, kCardRed);
        break;
    case Extra::MoneyBag:
        k.Circle(33, 31, 5.5f, Rgb(0xD4A017));
        k.Rect(31, 23, 35, 26.5f, 1, Rgb(0xB7950B));
        k.Text(33, 31.5f, "$", 7, Rgb(0x7D6608));
        break;
    case Extra::Victory:
        k.Text(34, 30, "V", 11, kCardRed);
        break;
    case Extra::HandOverMouth:
        k.Ellipse(22, 28, 6, 4, skin);
        k.Raw().Fill(Outline(::Ellipse(k.X(22), k.Y(28), k.L(6), k.L(4)), k.L(0.6f)), kFaceEdge);
        break;
    case Extra::Shake:
        // The marks on the two sides exchange their strength from frame to frame; the movement of
        // the face itself comes from DrawEmoticon.
        k.Arc(3, 20, 5, 1, false, WithAlpha(kFeature, alt ? 0xA0 : 0x50));
        k.Arc(37, 20, 5, 1, false, WithAlpha(kFeature, alt ? 0x50 : 0xA0));
        break;
    case Extra::Curse:
        k.Rect(24, 0, 40, 9, 3, kWhite);
        k.Text(32, 4.5f, "#@!", 6, kCardRed);
        break;
    case Extra::Kiss:
        // The heart floats upward from y = 24 to 19.5.
        k.Heart(33, 24 - drop, 5, kCardRed);
        break;
    // Nothing is painted here because DrawEmoticon shows this extra by shrinking the whole face.
    case Extra::Weak:
        break;
    }
}

// Paints a thing that stands in place of a face, with two positions for most of them. Face has an
// empty case, as DrawEmoticon does not come here for it.
void DrawThing(Sketch& k, Thing thing, int frame)
{
    const bool alt = frame % 2 == 1;
    switch (thing) {
    case Thing::Face:
        break;
    case Thing::Heart:
        // The heart beats between the sizes 28 and 32 about a fixed middle.
        k.Heart(20, 21, alt ? 32.0f : 28.0f, kCardRed);
        break;
    case Thing::BrokenHeart:
        k.Heart(20, 21, 30, Rgb(0xA93226));
        // The crack is three strokes joined end to end, so a moved corner has to be changed in two
        // of them. The lower end alone moves.
        k.Line(20, 8, 17, 16, 1.6f, kWhite);
        k.Line(17, 16, 23, 23, 1.6f, kWhite);
        k.Line(23, 23, 19 + (alt ? 1.0f : 0.0f), 33, 1.6f, kWhite);
        break;
    case Thing::Rose:
    case Thing::WiltedRose: {
        // Both roses share the stem's foot, the leaf and the petal lines. Wilting leans the stem
        // over, lowers the bloom from y = 13 to 22, browns it and makes it nod.
        const bool wilted = thing == Thing::WiltedRose;
        k.Line(20, 20, wilted ? 26.0f : 20.0f, 37, 1.8f, Rgb(0x27AE60));
        k.Ellipse(14, 28, 4, 2, Rgb(0x27AE60));
        const float cx = wilted ? 27.0f : 20.0f;
        const float cy = wilted ? 22.0f + (alt ? 1.0f : 0.0f) : 13.0f;
        const Argb petal = wilted ? Rgb(0x8E5A4E) : kCardRed;
        k.Circle(cx, cy, 8, petal);
        k.Arc(cx, cy, 4.5f, 1.2f, true, Shade(petal, -0.3f));
        k.Arc(cx, cy - 1, 2.5f, 1, false, Shade(petal, -0.3f));
        break;
    }
    case Thing::Gift:
        k.Rect(7, 16, 33, 36, 2, kCardRed);
        k.Rect(5, 12, 35, 18, 1.5f, Shade(kCardRed, 0.15f));
        // The ribbon follows box and lid so that it runs over both.
        k.Rect(18, 12, 22, 36, 0, kGold);
        k.Ellipse(15, alt ? 9.0f : 10.0f, 4.5f, 3, kGold);
        k.Ellipse(25, alt ? 9.0f : 10.0f, 4.5f, 3, kGold);
        break;
    case Thing::Clock: {
        k.Circle(20, 21, 16, kWhite);
        k.Ring(20, 21, 16, 2.4f, kCalm);
        // The long hand goes a quarter turn in each frame. The angle counts clockwise from the
        // top, which is why x takes the sine and y the negative cosine. The short hand stays at
        // three o'clock, where the long one covers its line in frame 1.
        const float a = float(frame) * std::numbers::pi_v<float> / 2;
        k.Line(20, 21, 20 + 10 * std::sin(a), 21 - 10 * std::cos(a), 1.6f, kInk);
        k.Line(20, 21, 27, 21, 2, kInk);
        k.Circle(20, 21, 1.8f, kCardRed);
        break;
    }
    case Thing::Sun:
        for (int i = 0; i < 8; ++i) {
            // Eight rays an eighth of a turn apart swing by 0.2 radians in odd frames. They start
            // at 13, clear of the disc of radius 11.
            const float a = float(i) * std::numbers::pi_v<float> / 4 + (alt ? 0.2f : 0.0f);
            k.Line(20 + 13 * std::cos(a), 20 + 13 * std::sin(a), 20 + 18 * std::cos(a), 20 + 18 * std::sin(a), 2.2f,
                   Rgb(0xF39C12));
        }
        k.Circle(20, 20, 11, Rgb(0xF5B041));
        break;
    case Thing::Moon:
        // The crescent is one disc cut out of another. Sketch has no method for that, so each
        // coordinate is converted here.
        k.Raw().Fill(Subtract(::Circle(k.X(20), k.Y(20), k.L(15)), ::Circle(k.X(27), k.Y(15), k.L(13))), Rgb(0xF7DC6F));
        k.Star(32, 28, alt ? 3.0f : 2.2f, Rgb(0xF7DC6F));
        break;
    case Thing::Bomb:
        k.Circle(18, 24, 13, Rgb(0x2C3E50));
        k.Circle(14, 20, 3, WithAlpha(kWhite, 0x50));
        k.Rect(24, 8, 30, 14, 1, Rgb(0x566573));
        k.Line(28, 9, 33, 3, 1.5f, Rgb(0x9C6B3A));
        // The spark at the end of the fuse flares in odd frames.
        k.Star(34, 2.5f, alt ? 4.0f : 3.0f, kAction);
        break;
    case Thing::Poop:
        k.Ellipse(20, 32, 15, 5, Rgb(0x8B5A2B));
        // The layers are piled from the bottom upward, each laid over the one below.
        k.Ellipse(20, 24, 11, 5, Rgb(0x9C6B3A));
        k.Ellipse(20, 16, 7, 4.5f, Rgb(0xA0522D));
        k.Poly({{17, 13}, {23, 13}, {21, 5}}, Rgb(0xA0522D));
        k.Circle(16, 23, 1.6f, kWhite);
        k.Circle(24, 23, 1.6f, kWhite);
        break;
    case Thing::Pig:
        k.Circle(20, 21, 16, Rgb(0xF5B7B1));
        k.Poly({{6, 10}, {10, 2}, {14, 8}}, Rgb(0xF1948A));
        k.Poly({{34, 10}, {30, 2}, {26, 8}}, Rgb(0xF1948A));
        k.Ellipse(20, 25, 6.5f, 4.5f, Rgb(0xEC7063));
        k.Circle(17.5f, 25, 1.5f, Rgb(0x922B21));
        k.Circle(22.5f, 25, 1.5f, Rgb(0x922B21));
        // Smaller eyes in odd frames stand in for a blink.
        k.Circle(14, 16, alt ? 1.0f : 1.6f, kFeature);
        k.Circle(26, 16, alt ? 1.0f : 1.6f, kFeature);
        break;
    case Thing::Handshake:
        // The two hands move by 1 in opposite directions, which gives the shake.
        k.Rect(3, 16 + (alt ? 1.0f : 0.0f), 21, 26 + (alt ? 1.0f : 0.0f), 4, Rgb(0xFFE0B2));
        k.Rect(19, 14 - (alt ? 1.0f : 0.0f), 37, 24 - (alt ? 1.0f : 0.0f), 4, Rgb(0xF0B27A));
        // The cuffs do not move; painted last, they hide the moving wrist ends.
        k.Rect(0, 14, 6, 28, 1, kCalm);
        k.Rect(34, 12, 40, 26, 1, kStop);
        break;
    case Thing::Clap:
        // Apart, the hands leave a gap of 8 from 16 to 24; together, one of 2 from 19 to 21.
        k.Rect(alt ? 9.0f : 6.0f, 10, alt ? 19.0f : 16.0f, 32, 4, Rgb(0xFFE0B2));
        k.Rect(alt ? 21.0f : 24.0f, 10, alt ? 31.0f : 34.0f, 32, 4, Rgb(0xF0B27A));
        // The strokes of the clap appear just while the hands are together.
        if (alt) {
            k.Line(20, 3, 20, 7, 1.2f, kGold);
            k.Line(13, 5, 15, 8, 1.2f, kGold);
            k.Line(27, 5, 25, 8, 1.2f, kGold);
        }
        break;
    case Thing::Phone:
        // Case, screen and button must carry the same shift, or the phone would come apart as it
        // rings.
        k.Rect(11, 4 + (alt ? 1.0f : 0.0f), 29, 36 + (alt ? 1.0f : 0.0f), 3, Rgb(0x2C3E50));
        k.Rect(13, 8 + (alt ? 1.0f : 0.0f), 27, 30 + (alt ? 1.0f : 0.0f), 1, Rgb(0x85C1E9));
        k.Circle(20, 33 + (alt ? 1.0f : 0.0f), 1.4f, kWhite);
        break;
    case Thing::Glyph:
        // The disc has to be painted here because DrawEmoticon gives things no face.
        k.Circle(20, 20, 17, kYellow);
        k.Ring(20, 20, 17, 1.2f, kFaceEdge);
        k.Text(20, 21 + (alt ? 0.5f : 0.0f), "\x87\xE5", 24, kFeature); // 囧
        break;
    }
}

// Draws one frame of a row at the given size. The frame should be 0 to 3, the range for which the
// movements are laid out.
Frame DrawEmoticon(const Emoticon& e, int size, int frame, TextRenderer& text)
{
    Frame out(size, size);
    Painter p(out, text);
    const float scale = float(size) / 40;
    // The drawing bobs through rest, up, rest and down. The shift is multiplied by the scale, so
    // it looks alike at both sizes.
    const float bob = (frame == 1 ? -0.8f : frame == 3 ? 0.8f : 0.0f) * scale;
    const float shake = e.extra == Extra::Shake ? (frame % 2 == 0 ? -1.2f : 1.2f) * scale : 0.0f;
    const float shrink = e.extra == Extra::Weak ? 0.75f : 1.0f;
    // A shrunken sketch is centred sideways and stands on the bottom edge. At size 40 with 0.75
    // the offsets are 5 and 10, so the design's y = 40 still lands on 10 + 30 = 40. With no
    // shrinking both terms are zero.
    Sketch k(p, scale * shrink, shake + float(size) * (1 - shrink) / 2, bob + float(size) * (1 - shrink));
    // Things get the bobbing as well, since it is part of the sketch, but no face, eyes or extra.
    if (e.thing != Thing::Face) {
        DrawThing(k, e.thing, frame);
        return out;
    }
    const Argb face = e.face != 0 ? e.face : kYellow;
    // The disc is filled through the painter because the sketch's methods take plain colours,
    // while this one needs a gradient lit from the upper left.
    p.Fill(::Circle(k.X(20), k.Y(21), k.L(16.5f)),
           Paint::Radial(Shade(face, 0.35f), Shade(face, -0.12f), k.X(15), k.Y(14), k.L(22)));
    p.Fill(Outline(::Circle(k.X(20), k.Y(21), k.L(16.5f)), k.L(1.1f)), kFaceEdge);
    // The order matters: eyes and mouth lie on the face, and the extra may cover any of them.
    DrawEyes(k, e.eyes, frame);
    DrawMouth(k, e.mouth, frame);
    DrawExtra(k, e.extra, frame);
    return out;
}

} // namespace

void DrawEmoticonArt(SkinWriter& skin, TextRenderer& text)
{
    constexpr int kAnimatedSize = 40;
    constexpr int kSmallSize = 32;
    std::string index;
    for (std::size_t i = 0; i < std::size(kEmoticonNames); ++i) {
        // The names are taken to be at least one character long; substr(1) throws on an empty one.
        const std::string name = std::string(kEmoticonNames[i]).substr(1); // without its '#'
        Picture animated;
        animated.SetAnimated(true);
        for (int frame = 0; frame < 4; ++frame) {
            // Each frame is given a duration of 180, so a cycle lasts 4 * 180 = 720.
            animated.Add(DrawEmoticon(kEmoticons[i], kAnimatedSize, frame, text), 180);
        }
        skin.AddImage(SkinPack::Faces, kEmoticonPrefix + name, std::move(animated));
        // The small picture is frame 0, where the bobbing is at rest and dot eyes are open.
        skin.AddImage(SkinPack::SmallFaces, kEmoticonSmallPrefix + name,
                      Picture(DrawEmoticon(kEmoticons[i], kSmallSize, 0, text)));
        // The entries are numbered from 1 and parted by a bar with none at the ends, in the form
        // name=1|name=2.
        index += (i == 0 ? "" : "|") + name + "=" + std::to_string(i + 1);
    }
    // A text file is found under its base name and the text category: the ".txt" file is the index.
    skin.AddFile(SkinPack::Faces, GetFileBaseName(kFaceIndexText) + ".txt",
                 std::vector<std::uint8_t>(index.begin(), index.end()));
}
