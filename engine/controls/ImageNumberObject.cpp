/*
 * Keeps an integer and shows it through the base class's glyph map, at once when it is set or
 * changed and in steps while a count runs. SetValue and AddValue both end in Refresh, which joins
 * the digits and the optional suffix and passes them to SetText. CountTo posts a task whose step
 * function comes back through those same two methods until the target is reached.
 */
#include "engine/controls/ImageNumberObject.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "engine/scene/ObjectModule.h"

namespace {

struct CountParams {
    int target = 0;
    int step = 1; // above 0
};

int Saturate(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

int CountStep(BaseObject* target, void* params, GameCore*, std::uint32_t)
{
    auto* number = dynamic_cast<ImageNumberObject*>(target);
    if (number == nullptr) {
        return 1;
    }
    const CountParams& p = *static_cast<const CountParams*>(params);
    const int v = number->GetValue();
    // The distance is taken in 64 bits because two ints can lie further apart than an int holds.
    // From 0 to 10 by 3 the value runs 3, 6, 9; the distance is then 1, so SetValue lands on 10
    // without overshooting.
    if (std::llabs(std::int64_t{p.target} - v) > p.step) {
        number->AddValue(v < p.target ? p.step : -p.step);
        return 0;
    }
    number->SetValue(p.target);
    return 1;
}

} // namespace

void ImageNumberObject::CreateFromImage(const char* imageName, std::uint32_t flags)
{
    ImageView view;
    GetImage(&view, imageName, 0);
    // A single-byte digit fills half a cell, so doubled cells show a 12-pixel frame at its full 12
    // pixels.
    Create(2 * view.width, view.height, flags);
    for (int i = 0; i < 10; ++i) {
        const std::string digit = std::to_string(i);
        AddGlyph(digit.c_str(), GetImage(&view, imageName, i));
    }
}

void ImageNumberObject::SetValue(int value)
{
    value_ = value;
    Refresh();
}

void ImageNumberObject::SetSuffix(const char* text)
{
    suffix_ = text != nullptr ? text : "";
    SetTextFlags(GetTextFlags() | kShowSuffix);
}

void ImageNumberObject::ClearSuffix()
{
    SetTextFlags(GetTextFlags() & ~kShowSuffix);
    Refresh();
}

void ImageNumberObject::AddValue(int delta)
{
    value_ = Saturate(std::int64_t{value_} + delta);
    Refresh();
}

void ImageNumberObject::Refresh()
{
    std::string text = std::to_string(value_);
    if ((GetTextFlags() & kShowSuffix) != 0) {
        text += suffix_;
    }
    SetText(text.c_str());
}

std::uint64_t ImageNumberObject::CountTo(int target, int step, unsigned interval, const EventRecord* end)
{
    ObjectModule* objects = GetObjectModule();
    if (objects == nullptr) {
        return 0;
    }
    std::unique_ptr<TaskRecord> task = objects->NewTaskRecord();
    if (task == nullptr) {
        return 0;
    }
    task->target = GetId();
    task->interval = interval != 0 ? interval : GetMinTaskInterval();
    task->step = CountStep;
    // The sign is dropped, since CountStep takes the direction from the target: -5 counts by 5.
    // INT_MIN, whose size no int holds, becomes INT_MAX.
    const std::int64_t size = std::llabs(std::int64_t{step});
    *task->Params<CountParams>() = CountParams{target, size == 0 ? 1 : Saturate(size)};
    if (end != nullptr) {
        task->endRecord = *end;
    }
    return objects->PostTask(std::move(task));
}

void ImageNumberObject::StopCount()
{
    EndObjectTasks(GetId());
}
