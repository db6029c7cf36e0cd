#include "framework/frame/GameFrame.h"

#include "engine/controls/ButtonObject.h"
#include "engine/core/EventCodes.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/Rect.h"

void GameFrame::ShowMatchQuitBoard()
{
    CanvasObject* board = Part(matchQuitBoardId_);
    if (board == nullptr) {
        const SIZE size = ImageSize(kBitSystemBoard);
        board = CreateCanvas(size.cx, size.cy, CanvasObject::kColourKey);
        if (board == nullptr) {
            return;
        }
        matchQuitBoardId_ = board->GetId();
        ImageView image{};
        GetImage(&image, kBitSystemBoard, 0);
        board->DrawImage(&image, 0, 0, image.width, image.height, 0, 0, 1.0);
        if (GetImage(&image, kBitSureQuit, 0)->width > 0) {
            board->DrawImage(&image, 23, 67, image.width, image.height, 0, 0, 1.0);
        }
        board->SetTopmost();
        board->SetDraggable(true);
        const auto makeButton = [this, board](const char* name, const EventRecord& notify, int dx) {
            auto button = std::make_unique<ButtonObject>();
            ButtonObject* raw = button.get();
            AddObject(std::move(button));
            ImageView view{};
            GetImage(&view, name, 0);
            raw->Create(&view, &notify, 0, 4);
            raw->SetPos(board->GetLeft() + dx, board->GetTop() + 163);
            raw->SetZ(board->GetZ() + kPartAbove);
            board->AddChild(raw, LinkFlags::kDecoration);
        };
        // Confirming in a running match leaves the table: the leave steps, then the window closes.
        makeButton(kBtnGameSetOk, EventRecord{GetId(), kEventQuitConfirmed, 0, 0}, 145);
        makeButton(kBtnGameSetCancel, EventRecord{board->GetId(), VELORIN_EVENT_HIDE_REQUEST, 0, 0}, 200);
    }
    const RECT table = TableRect();
    board->SetPos(table.left + RectWidth(table) / 2, table.top + RectHeight(table) / 2);
    board->Show();
    board->Invalidate();
}
