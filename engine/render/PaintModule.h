// PaintModule (module 1003, "PaintModule"): the engine's abstract renderer. It owns the image
// cache (every decoded image, found by the NameKey of its full name, name + ".imge"), decodes
// image resources (".pps" and the common formats), counts the frame rate, renders the display
// list the object module sends it (message 1033) and turns a DrawRecord into BlitParams. Pixel
// buffers and the screen are the business of the one implementation, GdiPaintModule.
//
// Records live in a pool of stable slots: a released record is zeroed (serial 0) and its slot
// reused, and a slot is never freed while the module lives, so a reference that still points at
// it sees a serial that no longer matches and is not drawn (ImageRef::IsValid).
// User-interface thread; takes no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/NameKey.h"
#include "engine/render/DisplayList.h"
#include "engine/render/ImageRef.h"
#include "engine/render/ImageView.h"
#include "engine/render/blit/BlitParams.h"
#include "engine/render/blit/PixelSurface.h"
#include "engine/render/pps/ImageRecord.h"
#include "platform/WinTypes.h"

class ImagePrefetch;
class ResourceModule;

// Paint module messages.
constexpr std::int32_t kPaintRenderList = 1033; // param: const DisplayList*, read during the call only
constexpr std::int32_t kPaintPresent = 1034;    // param: unused (the window's presenter is used)
constexpr std::int32_t kPaintFreeRecord = 1035; // param: heap ImageRecord* (new), owned by the module

class PaintModule : public EngineModule {
public:
    // The category extension of every image name, and the buffer the full name is built in: an
    // image name has at most kMaxImageName characters.
    static constexpr const char* kImageCategory = ".imge";
    static constexpr std::size_t kFullNameBuffer = 260;
    static constexpr std::size_t kMaxImageName = kFullNameBuffer - 6;

    PaintModule();
    ~PaintModule() override;

    // Finds the resource module (false without it) and makes the record pool.
    [[nodiscard]] bool Init() override;
    // Frees every cached record and empties the cache.
    void Release() override;
    // Drains the posted messages, counts a frame and joins an ended prefetch's workers once they
    // are gone.
    void Update() override;
    // Frames arrive from the object module as they are built: nothing is due of its own but the
    // join of an ended prefetch.
    std::uint32_t WorkDueIn(std::uint32_t now) const override;
    ModuleId GetId() const override { return kPaintModuleId; }
    const char* GetName() const override { return "PaintModule"; }
    // 1033 renders the list, 1035 frees a record; answers 0 for every message.
    int OnMessage(std::int32_t message, ModuleParam param, ModuleParam extra) override;
    std::uint32_t GetQueueCapacity() const override { return 999999; }

    // The average frame rate of the last hundred or so updates; 0 before the first.
    virtual double GetFps();
    virtual void Resize(int width, int height) = 0;
    virtual void RenderFrame(const DisplayList* list) = 0;
    virtual void DrawNode(const DrawRecord* record, ImageRef* ref) = 0;
    // Fills *out for the image `name` (without ".imge"), loading it when it is not cached; frame
    // is taken modulo the frame count. All zero when the image is missing, cannot be decoded or its
    // name is longer than kMaxImageName. Returns out.
    virtual ImageView* GetImage(ImageView* out, const char* name, int frame);
    // The cached record of a full name, loaded when needed; null when it cannot be had.
    virtual ImageRecord* GetImageRecord(const char* fullName);
    // Reads, decodes and caches the resource of the key. 1 / 0.
    virtual int LoadImage(const NameKey* key) = 0;
    virtual int LoadImageByName(const char* fullName);
    // Caches a deep copy of the view's record under name + ".imge".
    virtual void AddImageCopy(const ImageView* view, const char* name);
    virtual void DrawToBackground(ImageView* view, int x, int y, int width, int height, double angle) = 0;
    virtual void ClearBackground(COLORREF colour) = 0;
    virtual PixelSurface* GetBackgroundSurface(PixelSurface* out) = 0;
    virtual int GetScreenWidth() { return screenWidth_; }
    virtual int GetScreenHeight() { return screenHeight_; }
    // Decodes a resource's bytes by the type hash of its file extension into *out (a zeroed
    // record). 1 (or the ".pps" decoder's size) on success, 0 for an unknown type or bytes that do
    // not decode; a failure leaves *out empty and writes one daily-log line.
    [[nodiscard]] virtual int DecodeImage(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t typeHash,
                                          ImageRecord* out);
    [[nodiscard]] virtual int DecodePps(const std::uint8_t* bytes, std::uint32_t length, ImageRecord* out);
    virtual void CopyImage(ImageRecord* destination, ImageRecord* source) = 0;
    // Has the ".pps" pictures of the pack file at path, loaded by the resource module, decoded on
    // worker threads from now on until EndPrefetch, for DecodePps to take when it is given their
    // bytes, as far as the prefetch's budget goes (ImagePrefetch::Budget): the packs in the order
    // they are given. Nothing on a one-core machine, once a prefetch has ended (the start is over)
    // or for a pack that is not loaded.
    void PrefetchPackImages(std::string_view path);
    // The workers of the prefetch that the first PrefetchPackImages makes, instead of the
    // machine's (ImagePrefetch::DefaultThreadCount): a test of the prefetch has them on one core.
    void SetPrefetchThreadsForTesting(unsigned threads) { prefetchThreads_ = threads; }
    // Ends the prefetch: its workers finish, free the pictures nobody took and are joined by a later
    // update (or Release); the decoders decode every picture themselves from then on. Safe when there
    // is none.
    void EndPrefetch();
    // DecodePps's decode without its log line: the decoded size into *out (a zeroed record), or 0
    // with *failure holding the line to log. Stateless; any thread.
    [[nodiscard]] static std::uint32_t DecodePpsQuietly(const std::uint8_t* bytes, std::uint32_t length,
                                                        ImageRecord* out, std::string* failure);
    // The serial of the last stored record (1 before any).
    virtual int GetLastSerial() { return serialCounter_; }
    // Gives the record the next serial and the last tick time and stores it in a pooled slot,
    // taking its buffers. When the key is cached already the cache keeps its record and the
    // record's buffers are freed (the serial counter still advances).
    virtual void AddImageRecord(NameKey key, ImageRecord* record);
    // Frees and forgets the image `name` (without ".imge"); nothing when it is not cached.
    virtual void ReleaseImage(const char* name);
    // Re-binds a stale reference by its key, at most once a second per reference: 1 when the
    // image had to be loaded and the reference may be drawn now, else 0 (bound from the next frame
    // on, or not at all).
    virtual int Rebind(ImageRef* ref);
    virtual void FreeImage(ImageRecord* record) = 0;

    // BlitParams of a display-list record, whose coordinates are client-area pixels already.
    void MakeBlitParams(BlitParams* out, const DrawRecord* record) const;

    std::size_t CachedImageCount() const { return cache_.size(); }
    // The prefetch, from its first pack until its workers are joined; else null.
    ImagePrefetch* Prefetch() const { return prefetch_.get(); }
    int GetScreenDepth() const { return screenDepth_; }

protected:
    ResourceModule* Resources() const { return resources_; }
    void SetScreenSize(int width, int height);
    void SetScreenDepth(int depth) { screenDepth_ = depth; }

private:
    // The key of name + ".imge", or false when the name is too long for the buffer.
    static bool ImageKey(const char* name, NameKey* key);
    // The key of a full name, or false when it is longer than the buffer holds.
    static bool FullNameKey(const char* fullName, NameKey* key);
    ImageRecord* Cached(const NameKey& key) const;
    ImageRecord* TakeSlot();
    // Ends the prefetch's workers, waits for them and frees it.
    void JoinPrefetch();
    void ReturnSlot(ImageRecord* slot);

    int screenDepth_ = 32;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    ResourceModule* resources_ = nullptr;
    std::uint32_t lastFrameTime_ = 0;
    double rateSum_ = 0.0;
    std::uint32_t frameCount_ = 0;
    int serialCounter_ = 1;
    std::map<NameKey, ImageRecord*, NameKeyLess> cache_;
    std::deque<ImageRecord> slots_; // the record pool; a deque never moves its elements
    std::vector<ImageRecord*> freeSlots_;
    std::unique_ptr<ImagePrefetch> prefetch_;
    std::optional<unsigned> prefetchThreads_; // the machine's when unset
    bool prefetchEnded_ = false;
};
