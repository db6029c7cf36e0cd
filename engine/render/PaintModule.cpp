/*
 * Keeps decoded pictures in a cache from name key to record and hands out views onto them. A
 * lookup that misses loads the image and looks again; DecodeImage turns file bytes into a record
 * by type hash, and AddImageRecord stamps it with a fresh serial and moves it into a slot. Cache
 * entries only point at slots, which are reused after a release, so references compare serials and
 * Rebind finds a picture again by its key. Pictures of resource packs may be decoded ahead by a
 * prefetch, which is started by PrefetchPackImages, ended by EndPrefetch and joined in a later
 * Update.
 */
#include "engine/render/PaintModule.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/EngineLog.h"
#include "engine/core/ResourceCategories.h"
#include "engine/core/ResourceModule.h"
#include "engine/render/ImagePrefetch.h"
#include "engine/render/pps/PpsCodec.h"
#include "platform/ImageDecode.h"
#include "platform/Paths.h"

namespace {

// Least time between two attempts to rebind the same reference.
constexpr std::uint32_t kRebindIntervalMs = 1000;
constexpr std::uint32_t kFpsWindow = 100;
// Stands in for a delay that is zero or missing in an animation decoded by the platform decoder.
constexpr std::uint32_t kDefaultGifDelayMs = 40;

enum class DecodeKind { None, Pps, Common };

// The type matters only for Common entries; a Pps entry goes to its own decoder before the field
// is read, so the value in its row has no effect.
struct TypeEntry {
    std::uint32_t hash;
    DecodeKind kind;
    platform::ImageFileType type;
};

// The file types an image resource may have, by the type hash of their extension.
const std::vector<TypeEntry>& TypeTable()
{
    using platform::ImageFileType;
    static const std::vector<TypeEntry> table = {
        {TypeHash(".gif"), DecodeKind::Common, ImageFileType::Gif},
        {TypeHash(".bmp"), DecodeKind::Common, ImageFileType::Bmp},
        {TypeHash(".png"), DecodeKind::Common, ImageFileType::Png},
        {TypeHash(".jpg"), DecodeKind::Common, ImageFileType::Jpeg},
        {TypeHash(".jpeg"), DecodeKind::Common, ImageFileType::Jpeg},
        {TypeHash(".ico"), DecodeKind::Common, ImageFileType::Ico},
        {TypeHash(".tif"), DecodeKind::Common, ImageFileType::Tiff},
        {TypeHash(".tga"), DecodeKind::Common, ImageFileType::Tga},
        {TypeHash(".mng"), DecodeKind::Common, ImageFileType::Mng},
        {TypeHash(".pcx"), DecodeKind::Common, ImageFileType::Pcx},
        {TypeHash(".wbmp"), DecodeKind::Common, ImageFileType::Wbmp},
        {TypeHash(".wmf"), DecodeKind::Common, ImageFileType::Wmf},
        {TypeHash(".pps"), DecodeKind::Pps, ImageFileType::Png},
    };
    return table;
}

const TypeEntry* FindType(std::uint32_t hash)
{
    for (const TypeEntry& entry : TypeTable()) {
        if (entry.hash == hash) {
            return &entry;
        }
    }
    // An extension that is not in the table ends here, and DecodeImage then answers 0 without a
    // log line.
    return nullptr;
}

int NormaliseFrame(int frame, int count)
{
    // The count must be at least 1. Negative frames count back from the end: -1 of 5 gives 4.
    const int rest = frame % count;
    return rest < 0 ? rest + count : rest;
}

// Turns what the decoder found into the record's fields and flags.
void FillRecord(platform::DecodedImage& decoded, ImageRecord* out)
{
    // Expects an empty record: fields the decoder has no answer for, such as framesPerRow, are
    // left as they were.
    const std::uint32_t frames = static_cast<std::uint32_t>(decoded.frameCount);
    out->width = static_cast<std::uint16_t>(decoded.width);
    out->height = static_cast<std::uint16_t>(decoded.height);
    out->frameCount = static_cast<std::uint16_t>(frames > 1 ? frames : 1);
    std::uint32_t flags = 0;
    if (decoded.transparent) {
        flags |= kImageColourKey;
    }
    if (decoded.hasAlpha) {
        flags |= kImageAlpha;
    }
    if (frames > 1) {
        flags |= kImageAnimated;
        // The table has one entry per frame even when the decoder gave fewer delays, because
        // ImageRef indexes it by frame. Three frames with delays 0 and 70 get 40, 70 and 40.
        out->delays = std::make_unique<std::uint32_t[]>(frames);
        for (std::uint32_t f = 0; f < frames; ++f) {
            const std::uint32_t delay = f < decoded.delaysMs.size() ? decoded.delaysMs[f] : 0;
            out->delays[f] = delay == 0 ? kDefaultGifDelayMs : delay;
        }
    }
    if (decoded.paletted) {
        flags |= kImageRgbPalette;
        out->palette = AllocatePalette();
        // The copy is capped at the palette buffer's size, and three bytes make an entry: 48 bytes
        // give a count of 16.
        const std::size_t bytes = std::min<std::size_t>(decoded.palette.size(), kPaletteBytes);
        std::memcpy(out->palette.get(), decoded.palette.data(), bytes);
        out->paletteCount = static_cast<std::uint16_t>(bytes / 3);
        // For a paletted picture the key is a palette index, for the others a colour; readers have
        // to tell them apart by the pixel format.
        out->colourKey = decoded.transparent ? static_cast<std::uint32_t>(decoded.transparentIndex) : kNoPaletteKey;
    } else if (decoded.transparent) {
        out->colourKey = decoded.transparentColour;
    }
    // A key that no pixel uses means nothing; with alpha the key stays as the decoder reported it.
    if (!decoded.hasAlpha && decoded.keyPixels == 0) {
        flags &= ~static_cast<std::uint32_t>(kImageColourKey);
    }
    out->flags = flags;
    out->dataSize = static_cast<std::uint32_t>(decoded.pixels.size());
    // The buffer is left uninitialised because the copy that follows fills all of it.
    out->pixels = std::make_unique_for_overwrite<std::uint8_t[]>(decoded.pixels.size());
    std::memcpy(out->pixels.get(), decoded.pixels.data(), decoded.pixels.size());
}

} // namespace

PaintModule::PaintModule() = default;

PaintModule::~PaintModule()
{
    // The workers have to be gone before the members they may still be using are destroyed.
    JoinPrefetch();
    cache_.clear();
}

bool PaintModule::Init()
{
    resources_ = dynamic_cast<ResourceModule*>(FindModule(kResourceModuleId));
    // Allows prefetching again after an earlier run; JoinPrefetch leaves the flag set, so without
    // this PrefetchPackImages would do nothing.
    prefetchEnded_ = false;
    return resources_ != nullptr;
}

void PaintModule::Release()
{
    JoinPrefetch();
    for (auto& [key, record] : cache_) {
        FreeImage(record);
    }
    cache_.clear();
    // The free list is rebuilt from all slots rather than added to, so a slot that was already
    // free does not appear twice and get handed to two pictures.
    freeSlots_.clear();
    for (ImageRecord& slot : slots_) {
        freeSlots_.push_back(&slot);
    }
}

void PaintModule::Update()
{
    DrainMessages();
    // Joining waits for the workers, so it is put off until they report that they have ended and
    // the frame is not held up.
    if (prefetch_ != nullptr && prefetchEnded_ && prefetch_->Finished()) {
        JoinPrefetch();
    }
    const std::uint32_t now = GetLastTickTime();
    const std::uint32_t frameTime = now - lastFrameTime_;
    // Two updates in the same millisecond would divide by zero, so they count as a fixed high
    // rate.
    const double rate = frameTime == 0 ? 999.99 : 1000.0 / frameTime;
    ++frameCount_;
    if (frameCount_ < kFpsWindow) {
        rateSum_ += rate;
    } else {
        // Once the window is full, the sum drops its own average and takes in the new rate, which
        // needs no history of frames. From a sum of 6000, a frame of 20 ms gives 6000 - 60 + 50 =
        // 5990, or 59.9 frames a second.
        rateSum_ = rateSum_ - rateSum_ / kFpsWindow + rate;
    }
    lastFrameTime_ = now;
}

double PaintModule::GetFps()
{
    if (frameCount_ == 0) {
        return 0.0;
    }
    // Until the window is full the sum is a plain one over the frames so far, so it is divided by
    // their number.
    return frameCount_ < kFpsWindow ? rateSum_ / frameCount_ : rateSum_ / kFpsWindow;
}

int PaintModule::OnMessage(std::int32_t message, ModuleParam param, ModuleParam extra)
{
    (void)extra;
    if (message == kPaintRenderList) {
        RenderFrame(ModuleParamAs<const DisplayList>(param));
    } else if (message == kPaintFreeRecord) {
        // The message passes ownership: the record must come from new, and the sender must not
        // touch it afterwards, since it is deleted when this branch ends.
        std::unique_ptr<ImageRecord> record(ModuleParamAs<ImageRecord>(param));
        FreeImage(record.get());
    }
    return 0;
}

// Takes a name without the category suffix and adds it, whereas FullNameKey expects it to be
// there. Both leave the key unwritten when they refuse a name.
bool PaintModule::ImageKey(const char* name, NameKey* key)
{
    if (name == nullptr || std::strlen(name) > kMaxImageName) {
        return false;
    }
    *key = MakeNameKey(std::string(name) + kImageCategory);
    return true;
}

bool PaintModule::FullNameKey(const char* fullName, NameKey* key)
{
    // A length equal to the buffer size is refused too, leaving room for the terminating zero.
    if (fullName == nullptr || std::strlen(fullName) >= kFullNameBuffer) {
        return false;
    }
    *key = MakeNameKey(fullName);
    return true;
}

ImageRecord* PaintModule::Cached(const NameKey& key) const
{
    const auto found = cache_.find(key);
    return found == cache_.end() ? nullptr : found->second;
}

// Any failure leaves an empty view with serial 0 and no record, never a partly filled one, so
// callers can test the record alone.
ImageView* PaintModule::GetImage(ImageView* out, const char* name, int frame)
{
    if (out == nullptr) {
        return out;
    }
    *out = ImageView{};
    NameKey key;
    if (!ImageKey(name, &key)) {
        WriteDailyLog("PaintModule: image name longer than %u characters refused",
                      static_cast<unsigned>(kMaxImageName));
        return out;
    }
    ImageRecord* record = Cached(key);
    // LoadImage tells only whether it succeeded; the record itself has to be fetched from the
    // cache afterwards.
    if (record == nullptr && LoadImage(&key) != 0) {
        record = Cached(key);
    }
    if (record == nullptr) {
        return out;
    }
    out->serial = record->serial;
    out->record = record;
    out->width = record->width;
    out->height = record->height;
    out->currentFrame = NormaliseFrame(frame, static_cast<int>(FrameCountOrOne(*record)));
    out->keyColour = kNoMatte;
    // The key is kept in the view so that Rebind can find or load the picture after its record has
    // been released.
    out->key = key;
    return out;
}

ImageRecord* PaintModule::GetImageRecord(const char* fullName)
{
    NameKey key;
    if (!FullNameKey(fullName, &key)) {
        return nullptr;
    }
    ImageRecord* record = Cached(key);
    if (record == nullptr && LoadImage(&key) != 0) {
        record = Cached(key);
    }
    return record;
}

int PaintModule::LoadImageByName(const char* fullName)
{
    NameKey key;
    if (!FullNameKey(fullName, &key)) {
        return 0;
    }
    return LoadImage(&key);
}

void PaintModule::AddImageCopy(const ImageView* view, const char* name)
{
    NameKey key;
    if (view == nullptr || view->record == nullptr || !ImageKey(name, &key)) {
        return;
    }
    ImageRecord copy;
    // The copy gets a serial and slot of its own, so releasing the source does not affect it. If
    // the name is already cached, AddImageRecord frees the copy and keeps the existing picture.
    CopyImageRecord(view->record, &copy, true);
    AddImageRecord(key, &copy);
}

// Non-zero means success, but its meaning differs: a .pps picture gives its decoded size, the
// other types give 1.
int PaintModule::DecodeImage(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t typeHash, ImageRecord* out)
{
    const TypeEntry* type = FindType(typeHash);
    if (type == nullptr || out == nullptr) {
        return 0;
    }
    if (type->kind == DecodeKind::Pps) {
        return DecodePps(bytes, length, out);
    }
    platform::DecodedImage decoded;
    std::string error;
    if (!platform::DecodeImage(bytes, length, type->type, &decoded, &error, kMaxImageBytes)) {
        WriteDailyLog("PaintModule: image not decoded: %s", error.c_str());
        return 0;
    }
    FillRecord(decoded, out);
    return 1;
}

int PaintModule::DecodePps(const std::uint8_t* bytes, std::uint32_t length, ImageRecord* out)
{
    if (bytes == nullptr || out == nullptr) {
        return 0;
    }
    // Decoding goes into a local record that is moved out only on success, so a failure leaves the
    // caller's record as it was.
    ImageRecord decoded;
    ImagePrefetch::Taken taken;
    // Take refuses when no worker has these bytes, and also after the prefetch has ended; the
    // picture is then decoded here. A failure found by a worker arrives in the same form and is
    // logged below.
    if (prefetch_ == nullptr || !prefetch_->Take(bytes, length, &decoded, &taken)) {
        taken.size = DecodePpsQuietly(bytes, length, &decoded, &taken.failure);
    }
    if (taken.size == 0) {
        WriteDailyLog("%s", taken.failure.c_str());
        return 0;
    }
    *out = std::move(decoded);
    return static_cast<int>(taken.size);
}

// Hands the failure text back instead of logging it, so that the caller decides where and on which
// thread it is written.
std::uint32_t PaintModule::DecodePpsQuietly(const std::uint8_t* bytes, std::uint32_t length, ImageRecord* out,
                                            std::string* failure)
{
    std::string error;
    const std::uint32_t size = PpsDecode(bytes, length, *out, &error);
    if (size == 0) {
        *failure = "PaintModule: .pps image not decoded: " + error;
        return 0;
    }
    if ((out->flags & kImagePaletteBlock) != 0) {
        *failure = "PaintModule: .pps image with a palette block cannot be shown";
        // The decode itself succeeded, so the record already holds buffers that must be released
        // before failure is reported.
        FreeImageRecord(out);
        return 0;
    }
    return size;
}

void PaintModule::PrefetchPackImages(std::string_view path)
{
    if (resources_ == nullptr || prefetchEnded_) {
        return;
    }
    std::string packPath;
    const std::vector<ResourcePlace> places = resources_->PackPlaces(path, TypeHash(".pps"), &packPath);
    if (places.empty()) {
        return;
    }
    // Created only when a pack really has .pps pictures, and shared by later packs, whose pictures
    // queue behind the earlier ones.
    if (prefetch_ == nullptr) {
        prefetch_ = std::make_unique<ImagePrefetch>(prefetchThreads_.value_or(ImagePrefetch::DefaultThreadCount()));
    }
    std::vector<ImagePrefetch::Place> queued;
    queued.reserve(places.size());
    for (const ResourcePlace& place : places) {
        queued.push_back(ImagePrefetch::Place{place.offset, place.length});
    }
    prefetch_->Add(platform::NativePath(packPath), queued);
}

void PaintModule::EndPrefetch()
{
    if (prefetch_ == nullptr || prefetchEnded_) {
        return;
    }
    // The workers free what was not taken themselves; an update joins them once they are gone.
    prefetch_->Finish();
    // The object must stay alive while its workers run, so only the flag changes here: it stops
    // further packs from being queued and tells Update to look for the end.
    prefetchEnded_ = true;
}

std::uint32_t PaintModule::WorkDueIn(std::uint32_t) const
{
    // Asks for an update at once while an ended prefetch waits to be joined; otherwise nothing
    // might call Update to do it.
    return prefetch_ != nullptr && prefetchEnded_ ? 0 : kNoWork;
}

void PaintModule::JoinPrefetch()
{
    if (prefetch_ == nullptr) {
        return;
    }
    // Blocks until the workers have ended, which costs no waiting when Finished was already true.
    // The flag set below keeps a later pack from starting a new prefetch until Init runs again.
    prefetch_->Stop();
    prefetch_.reset();
    prefetchEnded_ = true;
}

ImageRecord* PaintModule::TakeSlot()
{
    if (!freeSlots_.empty()) {
        ImageRecord* slot = freeSlots_.back();
        freeSlots_.pop_back();
        return slot;
    }
    // Cache entries and views hold the addresses of slots, so the container must not move its
    // elements when it grows.
    slots_.emplace_back();
    return &slots_.back();
}

void PaintModule::ReturnSlot(ImageRecord* slot)
{
    // The record is cleared before the slot becomes available, so the next picture starts from an
    // empty one and old references no longer match its serial.
    FreeImageRecord(slot);
    freeSlots_.push_back(slot);
}

void PaintModule::AddImageRecord(NameKey key, ImageRecord* record)
{
    if (record == nullptr) {
        return;
    }
    // The serial goes up even when the record loses to a cached one. It is set before the move so
    // that the slot carries it.
    ++serialCounter_;
    record->serial = serialCounter_;
    record->timeAdded = GetLastTickTime();
    if (cache_.count(key) != 0) {
        // The cached record wins; the loser's buffers would otherwise be lost.
        FreeImage(record);
        return;
    }
    ImageRecord* slot = TakeSlot();
    *slot = std::move(*record);
    cache_.emplace(key, slot);
}

void PaintModule::ReleaseImage(const char* name)
{
    NameKey key;
    if (!ImageKey(name, &key)) {
        return;
    }
    const auto found = cache_.find(key);
    if (found == cache_.end()) {
        return;
    }
    ImageRecord* record = found->second;
    // The entry is removed before its buffers are freed, so no lookup can return a record that is
    // being released; the pointer was copied first because erasing invalidates the iterator.
    cache_.erase(found);
    FreeImage(record);
    ReturnSlot(record);
}

// Returns 1 only when the picture had to be loaded again. Binding to a cached record returns 0
// just like a failure, so validity has to be asked of the reference.
int PaintModule::Rebind(ImageRef* ref)
{
    if (ref == nullptr || ref->GetSerial() == 0 || ref->GetSerial() == 1) {
        return 0;
    }
    const std::uint32_t now = GetLastTickTime();
    // Unsigned subtraction keeps the interval right when the tick counter wraps. With a last
    // attempt at 5000, a call at 5999 is refused and one at 6000 goes ahead.
    if (now - ref->GetLastRebindTime() < kRebindIntervalMs) {
        return 0;
    }
    // Noted before the attempt, so that a picture that cannot be loaded is also tried no more than
    // once per interval.
    ref->SetLastRebindTime(now);
    NameKey key;
    ref->GetNameKey(&key);
    if (ImageRecord* record = Cached(key)) {
        ref->SetRecord(record);
        return 0;
    }
    if (LoadImage(&key) == 0) {
        return 0;
    }
    ImageRecord* record = Cached(key);
    if (record == nullptr) {
        return 0;
    }
    // SetRecord changes only the pointer and serial; the view keeps its rectangle and frame number
    // even if the reloaded picture has another size or frame count.
    ref->SetRecord(record);
    return 1;
}

void PaintModule::MakeBlitParams(BlitParams* out, const DrawRecord* record) const
{
    if (out == nullptr || record == nullptr) {
        return;
    }
    const ObjectState& state = record->state;
    *out = BlitParams{};
    out->angle = state.angle;
    // The record is in client-area pixels already (the object module subtracted the view's
    // top-left), so its centre is the destination centre as it stands.
    out->centreX = static_cast<std::int32_t>(state.x);
    out->centreY = static_cast<std::int32_t>(state.y);
    out->sceneX = static_cast<std::int32_t>(state.x);
    out->sceneY = static_cast<std::int32_t>(state.y);
    out->width = static_cast<std::int32_t>(state.width);
    out->height = static_cast<std::int32_t>(state.height);
    // The radius is half the diagonal, the distance from the centre to a corner, so the circle
    // encloses the rectangle at any angle: 30 by 40 gives 25. Without a positive size it keeps its
    // default.
    if (out->width > 0 && out->height > 0) {
        const double halfW = out->width / 2.0;
        const double halfH = out->height / 2.0;
        out->radius = static_cast<std::int32_t>(std::sqrt(halfW * halfW + halfH * halfH));
    }
    out->flags = state.flags;
    out->clip = state.clip;
}

void PaintModule::SetScreenSize(int width, int height)
{
    screenWidth_ = width;
    screenHeight_ = height;
}
