#include "engine/render/blit/UnrotatedBlits.h"

#include "engine/render/blit/PixelOps.h"

#include <cstring>

namespace {

// The draw rectangle after clipping, with the source position that goes with its top-left.
struct ClippedRect {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t sourceX = 0;
    std::int64_t sourceY = 0;
};

// Shrinks the draw rectangle to the clip; false when nothing is left.
bool ClipDrawRect(const BlitJob& job, ClippedRect& r)
{
    r = ClippedRect{job.left, job.top, job.drawWidth, job.drawHeight, job.sourceX, job.sourceY};
    if (r.left < job.clip.left) {
        const std::int64_t cut = job.clip.left - r.left;
        r.width -= cut;
        r.sourceX += cut;
        r.left = job.clip.left;
    }
    if (r.left + r.width >= job.clip.right) {
        r.width = job.clip.right - r.left;
    }
    if (r.top < job.clip.top) {
        const std::int64_t cut = job.clip.top - r.top;
        r.height -= cut;
        r.sourceY += cut;
        r.top = job.clip.top;
    }
    if (r.top + r.height >= job.clip.bottom) {
        r.height = job.clip.bottom - r.top;
    }
    return r.width > 0 && r.height > 0 && job.dest != nullptr && job.source != nullptr;
}

template <class Op> void WalkRect(const BlitJob& job, const Op& op)
{
    ClippedRect r;
    if (!ClipDrawRect(job, r)) {
        return;
    }
    constexpr int kBytes = Op::kBytes;
    for (std::int64_t row = 0; row < r.height; ++row) {
        DWORD* d = job.dest + (r.top + row) * job.destWidth + r.left;
        const std::uint8_t* s = job.source + ((r.sourceY + row) * job.rowLength + r.sourceX) * kBytes;
        for (std::int64_t x = 0; x < r.width; ++x) {
            op(d[x], s + x * kBytes);
        }
    }
}

template <template <bool, bool> class Op> void Run(const BlitJob& job)
{
    RunWithOp<Op>(job, [&job](const auto& op) { WalkRect(job, op); });
}

} // namespace

void BlitOpaqueCopy(const BlitJob& job)
{
    ClippedRect r;
    if (!(job.alpha > 0.0) || !ClipDrawRect(job, r)) {
        return;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(r.width) * 4;
    for (std::int64_t row = 0; row < r.height; ++row) {
        std::memcpy(job.dest + (r.top + row) * job.destWidth + r.left,
                    job.source + ((r.sourceY + row) * job.rowLength + r.sourceX) * 4, rowBytes);
    }
}

void BlitRgb(const BlitJob& job)
{
    Run<RgbOp>(job);
}
void BlitRgbAlpha(const BlitJob& job)
{
    Run<RgbAlphaOp>(job);
}
void BlitRgbAlphaOnOpaque(const BlitJob& job)
{
    Run<RgbAlphaOnOpaqueOp>(job);
}
void BlitIndexed(const BlitJob& job)
{
    Run<IndexedOp>(job);
}
void BlitIndexedAlpha(const BlitJob& job)
{
    Run<IndexedAlphaOp>(job);
}
void BlitIndexedAlphaOnOpaque(const BlitJob& job)
{
    Run<IndexedAlphaOnOpaqueOp>(job);
}
