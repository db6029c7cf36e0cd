/*
 * Supplies the common parts of a family of dialogs, leaving what is drawn to the derived class.
 * CreateContent must run before CreateButtonRow and StartDrawing, since both look the canvas up by
 * its id and do nothing without it.
 */
#include "framework/panel/DepositDialog.h"

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/scene/CanvasObject.h"
#include "framework/panel/DialogParts.h"
#include "framework/panel/PanelHelpers.h"

void DepositDialog::DrawTitle()
{
    DrawDialogTitle(*this);
}

void DepositDialog::CreateContent()
{
    contentId_ = PartId(MakeDialogContent(*this, kDialogContentInset));
}

void DepositDialog::Hide()
{
    NineGridFrame::Hide();
    Invalidate();
}

void DepositDialog::CreateButtonRow(double y, std::int32_t okCode, std::int32_t cancelCode)
{
    if (CanvasObject* content = GetContent()) {
        // The ids come back in the order the getters below rely on: ok, cancel, close.
        MakeOkCancelRow(*this, *content, y, okCode, cancelCode, buttonIds_);
    }
}

CanvasObject* DepositDialog::StartDrawing(int* w, int* h)
{
    // Without content the caller's width and height are left unset, so the result must be tested
    // before they are used.
    CanvasObject* content = GetContent();
    if (content == nullptr) {
        return nullptr;
    }
    *w = content->GetCanvasWidth();
    *h = content->GetCanvasHeight();
    content->Clear();
    SetDialogTextStyle(*content);
    return content;
}

CanvasObject* DepositDialog::GetContent()
{
    return FindPart<CanvasObject>(*this, contentId_);
}

ButtonObject* DepositDialog::GetOkButton()
{
    return FindPart<ButtonObject>(*this, buttonIds_[0]);
}

ButtonObject* DepositDialog::GetCancelButton()
{
    return FindPart<ButtonObject>(*this, buttonIds_[1]);
}

ButtonObject* DepositDialog::GetCloseButton()
{
    return FindPart<ButtonObject>(*this, buttonIds_[2]);
}
