// DepositDialog: what the store, take and preset dialogs of the safe box share: the side panel's
// title, a content canvas 15 pixels inside the client, the row of "确定" and "取消" on the notice
// box's button with the corner close beside it, and hiding without being deleted.
// User-interface thread.
#pragma once

#include <cstdint>

#include "engine/controls/NineGridFrame.h"

class ButtonObject;
class CanvasObject;

class DepositDialog : public NineGridFrame {
public:
    ~DepositDialog() override = default;

    // The side panel's title.
    void DrawTitle() override;
    // The content canvas: the client cell less 15 pixels on every side.
    virtual void CreateContent();
    // Hides and invalidates; the next opening shows the same dialog again.
    void Hide() override;

    CanvasObject* GetContent();
    ButtonObject* GetOkButton();
    ButtonObject* GetCancelButton();
    ButtonObject* GetCloseButton();

protected:
    DepositDialog() = default;

    // "确定" and "取消" centred at y, 12 pixels either side of the content's middle; the corner close
    // sends the cancel code too.
    void CreateButtonRow(double y, std::int32_t okCode, std::int32_t cancelCode);
    // The content cleared and set to the dialogs' text style, with its width and height; null
    // without content.
    CanvasObject* StartDrawing(int* w, int* h);

private:
    int contentId_ = 0;
    int buttonIds_[3] = {};
};
