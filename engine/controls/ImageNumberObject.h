// An integer (a score, a counter, an amount of silver) drawn from a ten-digit image: frames 0 to 9
// are the digits, each filling one single-byte cell. An optional suffix follows the digits; the
// minus sign and the suffix's characters need glyphs of their own (AddGlyph, AddGlyphs), else they
// leave gaps. The value can count towards a target in timed steps, each step redrawing the text.
// User-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/controls/ImageTextObject.h"
#include "engine/core/EventRecord.h"

class ImageNumberObject : public ImageTextObject {
public:
    ImageNumberObject() = default;
    ~ImageNumberObject() override = default;

    // Cells twice the image's width and its height high; the ten frames become the digits.
    virtual void CreateFromImage(const char* imageName, std::uint32_t flags);
    virtual int GetValue() { return value_; }
    virtual void SetValue(int value);
    // Shown from the next redraw on (SetValue, AddValue, Refresh).
    virtual void SetSuffix(const char* text);
    virtual void ClearSuffix();
    // Sums past the range of an int stop at its end.
    virtual void AddValue(int delta);
    // Draws the value, and the suffix when it is shown.
    virtual void Refresh();
    // Counts towards target by |step| (0: 1) every interval ms (0: the least task interval); end,
    // when given, is sent when the target is reached. The task's id; 0 when none was made.
    virtual std::uint64_t CountTo(int target, int step, unsigned interval, const EventRecord* end);
    // The count stops where it is.
    virtual void StopCount();

private:
    int value_ = 0;
    std::string suffix_;
};
