/*
 * Hands the picture across threads under a mutex, with an atomic flag to limit the posted
 * messages.
 */
#include "framework/core/WaitDialogState.h"

#include <utility>

#include "platform/MessageLoop.h"

void WaitDialogState::Publish(WaitDialogPicture picture)
{
    {
        std::lock_guard guard(lock_);
        picture.generation = picture_.generation + 1;
        picture_ = std::move(picture);
    }
    const HWND window = drawingWindow_.load();
    if (window != 0 && !told_.exchange(true) && !PostMessage(window, kWaitPictureChanged, 0, 0)) {
        told_ = false;
    }
}

WaitDialogPicture WaitDialogState::Snapshot()
{
    // Cleared before the copy, so that a picture published meanwhile posts a new message.
    told_ = false;
    std::lock_guard guard(lock_);
    return picture_;
}
