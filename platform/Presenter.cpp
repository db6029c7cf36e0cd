/*
 * Cuts rectangles to a picture's bounds and keeps one unlocked table from window handles to
 * presenters it does not own.
 */
#include "platform/Presenter.h"

#include <algorithm>
#include <map>

namespace platform {

namespace {

std::map<HWND, Presenter*>& Bindings()
{
    static std::map<HWND, Presenter*> bindings;
    return bindings;
}

} // namespace

RECT ClampToPicture(RECT r, int width, int height)
{
    r.left = std::max<LONG>(r.left, 0);
    r.right = std::min<LONG>(r.right, width);
    r.top = std::max<LONG>(r.top, 0);
    r.bottom = std::min<LONG>(r.bottom, height);
    // Runs after the clamps: left -20, right -5 ends as -5, -5, empty but still outside the
    // picture.
    r.left = std::min(r.left, r.right);
    r.top = std::min(r.top, r.bottom);
    return r;
}

void BindPresenter(HWND window, Presenter* presenter)
{
    if (presenter == nullptr) {
        Bindings().erase(window);
        return;
    }
    Bindings()[window] = presenter;
}

Presenter* FindPresenter(HWND window)
{
    // Looks up with find, as operator[] would insert a null entry for an unbound window.
    auto found = Bindings().find(window);
    return found == Bindings().end() ? nullptr : found->second;
}

} // namespace platform
