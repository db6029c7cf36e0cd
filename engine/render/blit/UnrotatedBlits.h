// The unrotated drawing routines BlitImage chooses. Each draws job.drawWidth x job.drawHeight source
// pixels from (sourceX, sourceY) of the source buffer with their top-left at (left, top), clipped to
// job.clip. Nothing is drawn at global alpha 0 or below. User-interface thread; no state.
#pragma once

#include "engine/render/blit/BlitJob.h"

// 32-bit without alpha at full global alpha: every pixel's four bytes, row by row.
void BlitOpaqueCopy(const BlitJob& job);
// 32-bit without alpha flag: alpha-0 pixels are the colour key; below full alpha mixed by G.
void BlitRgb(const BlitJob& job);
// 32-bit with per-pixel alpha.
void BlitRgbAlpha(const BlitJob& job);
// As BlitRgbAlpha, only onto destination pixels of alpha 255, whose alpha stays.
void BlitRgbAlphaOnOpaque(const BlitJob& job);
// 8-bit indices through the palette; the key index is not drawn.
void BlitIndexed(const BlitJob& job);
// 8-bit index/alpha pairs.
void BlitIndexedAlpha(const BlitJob& job);
// As BlitIndexedAlpha, only onto destination pixels of alpha 255, whose alpha stays.
void BlitIndexedAlphaOnOpaque(const BlitJob& job);
