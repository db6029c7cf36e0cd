/*
 * Turns the host's mouse and key calls into event records for a listener object and for the object
 * pointed at or in focus. Each handler brings state_ up to date first, because DispatchEvent
 * copies it into a snapshot for subscribers. PostRecord then posts a pooled record to the object
 * module, and kFreeRecordMessage brings it back to its pool. Update covers what no input call
 * reports: the hover, objects that change under a resting pointer, and the pointer entering or
 * leaving the window. Init must come first, since nothing is dispatched without the pools.
 */
#include "engine/core/InputModule.h"

#include <new>

#include "engine/core/EventCodes.h"
#include "engine/core/GameCore.h"
#include "engine/core/InputObjectSource.h"
#include "platform/Gbk.h"

namespace {
constexpr std::uint32_t kItemsPerBlock = 64;
constexpr const char* kCursorObjectName = "object_cursor";
// ShowCursor moves a display count by one per call; a host that never reaches the goal must not
// hang the module.
constexpr int kMaxCursorCalls = 64;
} // namespace

InputModule::~InputModule() = default;

bool InputModule::Init()
{
    snapshotPool_ = std::make_unique<BlockPool>(static_cast<std::uint32_t>(sizeof(InputState)), kItemsPerBlock);
    recordPool_ = std::make_unique<BlockPool>(static_cast<std::uint32_t>(sizeof(PooledRecord)), kItemsPerBlock);
    state_.pool = snapshotPool_.get();
    SetInterval(100);
    return true;
}

void InputModule::Release()
{
    // Release may follow an Init that never ran or failed, so either pool can be missing. Once
    // they are gone, DispatchEvent and FreeEventRecord do nothing.
    if (snapshotPool_) {
        snapshotPool_->Reset();
    }
    if (recordPool_) {
        recordPool_->Reset();
    }
    snapshotPool_.reset();
    recordPool_.reset();
    state_.pool = nullptr;
    recordsInFlight_ = 0;
}

InputObjectSource* InputModule::Objects() const
{
    // Looked up on each call and never kept, as the object module can be unloaded at any time. The
    // cast also gives null when the module under that id lacks the interface.
    return dynamic_cast<InputObjectSource*>(FindModule(kObjectModuleId));
}

int InputModule::OnMessage(std::int32_t message, ModuleParam param, ModuleParam /*extra*/)
{
    switch (message) {
    case kFreeRecordMessage:
        FreeEventRecord(ModuleParamAs<EventRecord>(param));
        break;
    case kInputOnMessage:
        inputEnabled_ = true;
        break;
    case kInputOffMessage:
        // This stops the mouse, key and character handlers, while Update goes on raising hover and
        // window events.
        inputEnabled_ = false;
        break;
    default:
        break;
    }
    return 1;
}

// --- Dispatch -----------------------------------------------------------------------------------

bool InputModule::PostRecord(const EventRecord& record, InputState* snapshot)
{
    void* memory = recordPool_->Alloc(static_cast<std::uint32_t>(sizeof(PooledRecord)));
    // The flag records that param2 comes from snapshotPool_. Without it FreeEventRecord could not
    // tell a snapshot from a subscriber's own param2, which it must leave alone.
    auto* pooled = new (memory) PooledRecord{record, snapshot != nullptr};
    if (snapshot != nullptr) {
        pooled->record.param2 = ToEventParam(snapshot);
    }
    ++recordsInFlight_;
    PostModuleMessage(kObjectModuleId, kDeliverInputMessage, ToModuleParam(&pooled->record));
    return true;
}

bool InputModule::DispatchEvent(std::int32_t code, std::int32_t id)
{
    InputObjectSource* objects = Objects();
    // Id 0 stands for no object, so callers pass listener_ or state_.pointed without testing them.
    // The result tells whether anything was posted; OnLButtonDown relies on that.
    if (id == 0 || objects == nullptr || !recordPool_ || !objects->GetInputStatus(id).exists) {
        return false;
    }
    // Other codes need no subscription: they go straight to the object with both parameters 0.
    if (!IsInputEventCode(code)) {
        EventRecord record;
        PostRecord(*InitEventRecord(&record, id, code, 0, 0), nullptr);
        return true;
    }
    std::vector<EventRecord> subscriptions;
    objects->GetSubscriptions(id, code, subscriptions);
    if (subscriptions.empty()) {
        return false;
    }
    for (const EventRecord& subscription : subscriptions) {
        // A subscription that set its own param2 keeps it; the others get the state's snapshot.
        InputState* snapshot = nullptr;
        if (subscription.param2 == 0) {
            void* memory = snapshotPool_->Alloc(static_cast<std::uint32_t>(sizeof(InputState)));
            // Each subscription gets its own copy, so records can be freed in any order and later
            // input does not alter an event already posted.
            snapshot = new (memory) InputState(state_);
        }
        PostRecord(subscription, snapshot);
    }
    return true;
}

void InputModule::DispatchTwo(std::int32_t code, std::int32_t first, std::int32_t second)
{
    // The listener's records are queued before the object's. An object that is both gets the event
    // twice.
    DispatchEvent(code, first);
    DispatchEvent(code, second);
}

void InputModule::FreeEventRecord(EventRecord* record)
{
    // A null or foreign pointer, or one that comes after Release, is ignored.
    if (record == nullptr || !recordPool_ || !recordPool_->Owns(record)) {
        return;
    }
    // The record is the first member of its pooled item.
    auto* pooled = reinterpret_cast<PooledRecord*>(record);
    if (pooled->ownsSnapshot) {
        // The snapshot goes first, while the record that holds its address is still allocated.
        snapshotPool_->Free(EventParamAs<void>(pooled->record.param2));
    }
    pooled->ownsSnapshot = false;
    recordPool_->Free(pooled);
    if (recordsInFlight_ > 0) {
        --recordsInFlight_;
    }
}

// --- Pointer ------------------------------------------------------------------------------------

void InputModule::UpdatePosition(POINT& point)
{
    // The window point is kept for Repoint. The caller's point is then turned into a view point in
    // place: with view.left at 10, a window x of 50 becomes 40.
    windowPoint_ = point;
    if (InputObjectSource* objects = Objects()) {
        const RECT view = objects->GetViewRect();
        point.x -= view.left;
        point.y -= view.top;
    }
    hoverElapsed_ = 0;
    // After the engine slept, the wait for the hover counts from this move, not from the last
    // update long before it.
    if (GetCore() != nullptr && previousUpdate_ != 0 && GetCore()->GetTime() - previousUpdate_ > 2 * GetInterval()) {
        previousUpdate_ = GetCore()->GetTime();
    }
    // The step is taken from the old position, so it must be worked out before x and y are
    // replaced.
    state_.dx = point.x - state_.x;
    state_.dy = point.y - state_.y;
    state_.x = point.x;
    state_.y = point.y;
    // A call with an unchanged position, such as Repoint makes, leaves a raised hover up.
    if ((state_.dx != 0 || state_.dy != 0) && (state_.flags & InputState::kHoverRaised) != 0) {
        DispatchTwo(VELORIN_EVENT_HOVER_END, listener_, state_.pointed);
        state_.flags &= ~InputState::kHoverRaised;
    }
}

bool InputModule::IsOverObject(int x, int y, std::int32_t id)
{
    InputObjectSource* objects = Objects();
    return id != 0 && objects != nullptr && objects->HitTestObject(id, x, y);
}

bool InputModule::PassesModal(std::int32_t id)
{
    if (modal_ == 0) {
        return true;
    }
    InputObjectSource* objects = Objects();
    if (objects == nullptr) {
        return false;
    }
    const InputObjectStatus modal = objects->GetInputStatus(modal_);
    if (modal.exists && modal.shown && modal.drawn) {
        return id == modal_ || objects->IsSelfOrDescendant(modal_, id);
    }
    // A modal object that is gone, hidden or not drawn gives up its hold here, so it cannot block
    // the pointer for good.
    modal_ = 0;
    return true;
}

void InputModule::UpdatePointed(int x, int y)
{
    InputObjectSource* objects = Objects();
    if (objects == nullptr) {
        return;
    }
    const std::int32_t picked = objects->PickObjectId(x, y);
    if (picked != 0 && picked == state_.pointed) {
        DispatchEvent(VELORIN_EVENT_MOUSE_MOVE, picked);
        return;
    }
    if (picked != 0) {
        if ((state_.flags & (InputState::kLeftHeld | InputState::kRightHeld)) != 0) {
            return; // a held button keeps its object: drags go to where the button went down
        }
        // Moving to another object breaks a click pair: a press on each of two objects is no
        // double click.
        clickArmed_ = false;
        lastClickTime_ = 0;
        // Sent while state_.pointed still names the old object; the enter event below goes out
        // after it names the new one. Snapshots therefore match their receiver.
        DispatchEvent(VELORIN_EVENT_MOUSE_LEAVE, state_.pointed);
        if (!PassesModal(picked)) {
            // The old object was told it was left: it must not stay the pointed one.
            state_.pointed = 0;
            return;
        }
        state_.pointed = picked;
        DispatchEvent(VELORIN_EVENT_MOUSE_ENTER, picked);
        DispatchEvent(VELORIN_EVENT_MOUSE_MOVE, picked);
        return;
    }
    if (state_.pointed != 0) {
        DispatchEvent(VELORIN_EVENT_MOUSE_LEAVE, state_.pointed);
        state_.pointed = 0;
    }
}

// The held flag is cleared first so that snapshots show the button up. The pointed object always
// gets the up event, but the click only if the pointer is still over it: press, drag away and
// release gives no click.
void InputModule::ReleaseButton(std::uint32_t held, std::int32_t upCode, std::int32_t clickCode)
{
    state_.flags &= ~(InputState::kHoverRaised | held);
    DispatchEvent(upCode, listener_);
    DispatchEvent(VELORIN_EVENT_CLICK_DONE, listener_);
    DispatchEvent(upCode, state_.pointed);
    if (IsOverObject(state_.x, state_.y, state_.pointed)) {
        DispatchEvent(clickCode, state_.pointed);
        DispatchEvent(VELORIN_EVENT_CLICK_DONE, state_.pointed);
    }
}

void InputModule::OnMouseMove(int x, int y, std::uint32_t /*flags*/)
{
    if (!inputEnabled_) {
        return;
    }
    POINT point{x, y};
    UpdatePosition(point);
    const bool moved = state_.dx != 0 || state_.dy != 0;
    // During a drag nothing is picked, so the object pressed on keeps getting events wherever the
    // pointer goes. With both buttons held the left one decides.
    if ((state_.flags & InputState::kLeftHeld) != 0) {
        if (moved) {
            DispatchTwo(VELORIN_EVENT_DRAG, listener_, state_.pointed);
        }
        return;
    }
    if ((state_.flags & InputState::kRightHeld) != 0) {
        if (moved) {
            DispatchTwo(VELORIN_EVENT_RDRAG, listener_, state_.pointed);
        }
        return;
    }
    DispatchEvent(VELORIN_EVENT_MOUSE_MOVE, listener_);
    UpdatePointed(point.x, point.y);
}

void InputModule::OnLButtonDown(int x, int y, std::uint32_t /*flags*/)
{
    // Sent once, on the first press after the start or after OnKillFocus, and even while input is
    // switched off.
    if (!inputGainedSent_) {
        DispatchTwo(VELORIN_EVENT_INPUT_GAINED, listener_, state_.pointed);
        inputGainedSent_ = true;
    }
    if (!inputEnabled_) {
        return;
    }
    POINT point{x, y};
    UpdatePosition(point);
    state_.flags &= ~InputState::kHoverRaised;
    state_.flags |= InputState::kLeftHeld;
    const std::uint32_t t = GetLastTickTime();
    // Both presses must hit the same view point within the time. If doubleClickTime_ were 500,
    // presses at 10,000 and 10,300 would pair up; one pixel of movement between them would start a
    // new pair.
    if (clickArmed_ && t - lastClickTime_ < doubleClickTime_ && point.x == lastClickX_ && point.y == lastClickY_) {
        // Disarmed, so a third quick press counts as a first one again.
        clickArmed_ = false;
        lastClickTime_ = 0;
        for (const std::int32_t id : {listener_, state_.pointed}) {
            // Listener and object are decided separately: whichever has no double-click
            // subscription gets a plain button-down instead.
            if (!DispatchEvent(VELORIN_EVENT_DBLCLICK, id)) {
                DispatchEvent(VELORIN_EVENT_LBUTTON_DOWN, id);
            }
        }
    } else {
        clickArmed_ = true;
        lastClickTime_ = t;
        lastClickX_ = point.x;
        lastClickY_ = point.y;
        DispatchTwo(VELORIN_EVENT_LBUTTON_DOWN, listener_, state_.pointed);
    }
    // A press over no object passes 0 and so takes the focus away.
    SetFocusObject(state_.pointed);
}

void InputModule::OnLButtonUp(int x, int y, std::uint32_t /*flags*/)
{
    if (!inputEnabled_) {
        return;
    }
    POINT point{x, y};
    UpdatePosition(point);
    // The release goes to the object that was pressed. Only then is the pointer picked again, as
    // it may have been dragged over another object; the other order could send the up event to the
    // wrong one.
    ReleaseButton(InputState::kLeftHeld, VELORIN_EVENT_LBUTTON_UP, VELORIN_EVENT_CLICK);
    UpdatePointed(point.x, point.y);
}

void InputModule::OnLButtonDblClk(int x, int y, std::uint32_t /*flags*/)
{
    if (!inputEnabled_) {
        return;
    }
    POINT point{x, y};
    UpdatePosition(point);
    // The left button is not marked as held here, so moves after this call are no drag.
    state_.flags &= ~(InputState::kHoverRaised | InputState::kLeftHeld);
    for (const std::int32_t id : {listener_, state_.pointed}) {
        DispatchEvent(VELORIN_EVENT_DBLCLICK, id);
        DispatchEvent(VELORIN_EVENT_LBUTTON_DOWN, id);
    }
}

void InputModule::OnRButtonDown(int x, int y, std::uint32_t /*flags*/)
{
    if (!inputEnabled_) {
        return;
    }
    POINT point{x, y};
    UpdatePosition(point);
    state_.flags &= ~InputState::kHoverRaised;
    state_.flags |= InputState::kRightHeld;
    // Unlike the left button, the right one leaves the focus where it is.
    DispatchTwo(VELORIN_EVENT_RBUTTON_DOWN, listener_, state_.pointed);
}

void InputModule::OnRButtonUp(int x, int y, std::uint32_t /*flags*/)
{
    if (!inputEnabled_) {
        return;
    }
    POINT point{x, y};
    UpdatePosition(point);
    ReleaseButton(InputState::kRightHeld, VELORIN_EVENT_RBUTTON_UP, VELORIN_EVENT_RCLICK);
}

void InputModule::OnMButtonDown(int x, int y, std::uint32_t /*flags*/)
{
    if (!inputEnabled_) {
        return;
    }
    POINT point{x, y};
    UpdatePosition(point);
    state_.flags &= ~InputState::kHoverRaised;
    state_.flags |= InputState::kMiddleHeld;
    // Press and release of the middle button share one event code; receivers tell them apart by
    // kMiddleHeld in the snapshot.
    DispatchTwo(VELORIN_EVENT_MBUTTON, listener_, state_.pointed);
}

void InputModule::OnMButtonUp(int x, int y, std::uint32_t /*flags*/)
{
    if (!inputEnabled_) {
        return;
    }
    POINT point{x, y};
    UpdatePosition(point);
    state_.flags &= ~(InputState::kHoverRaised | InputState::kMiddleHeld);
    DispatchTwo(VELORIN_EVENT_MBUTTON, listener_, state_.pointed);
}

void InputModule::OnMouseWheel(int x, int y, int delta, std::uint32_t /*flags*/)
{
    if (!inputEnabled_) {
        return;
    }
    POINT point{x, y};
    UpdatePosition(point);
    // Only the low 16 bits count, read as signed: a delta of 65,416 becomes -120 and turns the
    // wheel down. The wheel goes to the focused object, not to the pointed one, and zero sends
    // nothing.
    const auto turn = static_cast<std::int16_t>(static_cast<std::uint16_t>(delta));
    if (turn < 0) {
        DispatchTwo(VELORIN_EVENT_WHEEL_DOWN, listener_, state_.focused);
    } else if (turn > 0) {
        DispatchTwo(VELORIN_EVENT_WHEEL_UP, listener_, state_.focused);
    }
}

// --- Keyboard -----------------------------------------------------------------------------------

void InputModule::OnKeyDown(std::uint32_t code, std::uint32_t repeat, std::uint32_t flags)
{
    if (!inputEnabled_) {
        return;
    }
    state_.flags |= InputState::kKeyDown;
    state_.keyFlags = flags;
    state_.keyDown = code;
    // The same key is not left recorded as both down and up; OnKeyUp does the reverse.
    if (state_.keyUp == code) {
        state_.keyUp = 0;
    }
    state_.repeat = repeat;
    DispatchTwo(VELORIN_EVENT_KEY_DOWN, listener_, state_.focused);
}

void InputModule::OnKeyUp(std::uint32_t code, std::uint32_t repeat, std::uint32_t flags)
{
    if (!inputEnabled_) {
        return;
    }
    state_.flags &= ~InputState::kKeyDown;
    state_.keyFlags = flags;
    state_.keyUp = code;
    if (state_.keyDown == code) {
        state_.keyDown = 0;
    }
    state_.repeat = repeat;
    DispatchTwo(VELORIN_EVENT_KEY_UP, listener_, state_.focused);
}

void InputModule::OnChar(std::uint32_t character, std::uint32_t /*repeat*/, std::uint32_t /*flags*/)
{
    if (!inputEnabled_) {
        return;
    }
    // A two-byte GBK character arrives in two calls. For D6 D0 the first call stores D6 and sends
    // nothing; the second finds it and sends both bytes as one character event.
    const auto c = static_cast<std::uint8_t>(character);
    if (pendingLead_ != 0) {
        const std::uint8_t lead = pendingLead_;
        // Cleared before the test, so a lead byte is used once at most, whatever follows it.
        pendingLead_ = 0;
        if (platform::IsGbkTrailByte(c)) {
            state_.text[0] = static_cast<char>(lead);
            state_.text[1] = static_cast<char>(c);
            state_.text[2] = 0;
            DispatchTwo(VELORIN_EVENT_CHAR, listener_, state_.focused);
            return;
        }
        // Not a trail byte: the lead is dropped and this byte stands on its own.
    }
    if (platform::IsGbkLeadByte(c)) {
        pendingLead_ = c;
        return;
    }
    if (c < 0x20 || c >= 0x7F) {
        return; // control characters come as key events only; a stray high byte is no character
    }
    state_.text[0] = static_cast<char>(c);
    state_.text[1] = 0;
    // Removes the end of an earlier two-byte text, so no old byte shows in the snapshot.
    state_.text[2] = 0;
    DispatchTwo(VELORIN_EVENT_CHAR, listener_, state_.focused);
}

void InputModule::OnKillFocus()
{
    // The farewell events need the pointed object, the focus and the held flags, so they all go
    // out before state_ is reset below. Held buttons get their up event without a click.
    DispatchTwo(VELORIN_EVENT_INPUT_LOST, listener_, state_.pointed);
    if ((state_.flags & InputState::kLeftHeld) != 0) {
        DispatchEvent(VELORIN_EVENT_LBUTTON_UP, state_.pointed);
    }
    if ((state_.flags & InputState::kRightHeld) != 0) {
        DispatchEvent(VELORIN_EVENT_RBUTTON_UP, state_.pointed);
    }
    ClearPointed();
    SetFocusObject(0);
    ShowCursorCount(true);
    state_ = InputState{};
    // Half a character from before must not join the first byte typed after the focus returns.
    pendingLead_ = 0;
    inputGainedSent_ = false;
}

// --- Focus, listener, modal, cursor -------------------------------------------------------------

void InputModule::ClearPointed()
{
    if (state_.pointed != 0) {
        DispatchEvent(VELORIN_EVENT_MOUSE_LEAVE, state_.pointed);
    }
    state_.pointed = 0;
}

std::int32_t InputModule::SetListener(std::int32_t id)
{
    // The old id is returned so that a caller can put it back later.
    const std::int32_t previous = listener_;
    listener_ = id;
    return previous;
}

std::int32_t InputModule::SetFocusObject(std::int32_t id)
{
    InputObjectSource* objects = Objects();
    if (objects == nullptr) {
        return 0;
    }
    id = id == 0 ? 0 : objects->FindFocusable(id);
    if (id == state_.focused) {
        // 0 means no change here, but it is also returned when the focus moves from no object to
        // one.
        return 0;
    }
    const std::int32_t old = state_.focused;
    // An old object that no longer exists gets neither the mark nor the event, yet the focus still
    // moves on.
    if (old != 0 && objects->GetInputStatus(old).exists) {
        objects->SetFocusMark(old, false);
        DispatchEvent(VELORIN_EVENT_FOCUS_LOST, old);
    }
    if (id != 0 && objects->GetInputStatus(id).exists) {
        objects->SetFocusMark(id, true);
        DispatchEvent(VELORIN_EVENT_FOCUS_GAINED, id);
    }
    // Set last: state_ still names the old object while both focus events are dispatched.
    state_.focused = id;
    return old;
}

void InputModule::SubscribeListener(std::int32_t code, const EventRecord& record)
{
    // The subscription belongs to the listener of this moment. It does not follow a later
    // SetListener, and without a listener the call does nothing.
    if (InputObjectSource* objects = Objects(); objects != nullptr && listener_ != 0) {
        objects->SubscribeObject(listener_, code, record);
    }
}

void InputModule::UnsubscribeListener(std::int32_t code)
{
    if (InputObjectSource* objects = Objects(); objects != nullptr && listener_ != 0) {
        objects->UnsubscribeObject(listener_, code);
    }
}

void InputModule::UpdateCursor()
{
    if (!systemCursorShown_) {
        return;
    }
    InputObjectSource* objects = Objects();
    const std::int32_t cursorObject = objects == nullptr ? 0 : objects->FindObjectIdByName(kCursorObjectName);
    if (cursorObject != 0) {
        EventRecord record;
        // Delivered directly and not posted, so a record on the stack is enough and no pool is
        // needed.
        objects->DeliverEvent(InitEventRecord(&record, cursorObject, VELORIN_EVENT_SET_CURSOR, 0, 0));
        return;
    }
    if (host_ != nullptr) {
        host_->SetCursor(cursor_);
    }
}

void InputModule::SetCursor(CursorHandle cursor)
{
    if (cursor != cursor_) {
        cursor_ = cursor;
        // A new cursor also brings a hidden system cursor back, while setting the same one again
        // leaves it hidden.
        ShowSystemCursor(true);
    }
    UpdateCursor();
}

void InputModule::ShowSystemCursor(bool show)
{
    // Repeated calls stop here, so the host's display count does not drift.
    if (show == systemCursorShown_) {
        return;
    }
    systemCursorShown_ = show;
    ShowCursorCount(show);
}

void InputModule::ShowCursorCount(bool show)
{
    if (host_ == nullptr) {
        return;
    }
    for (int i = 0; i < kMaxCursorCalls; ++i) {
        const int count = host_->ShowCursor(show);
        // From a count of -3, showing takes three calls: -2, -1, 0. Hiding from 0 takes one, to
        // -1.
        if (show ? count >= 0 : count < 0) {
            return;
        }
    }
}

// --- Periodic work ------------------------------------------------------------------------------

bool InputModule::IsLive(std::int32_t id, bool needEnabled)
{
    InputObjectSource* objects = Objects();
    if (id == 0 || objects == nullptr) {
        return false;
    }
    const InputObjectStatus status = objects->GetInputStatus(id);
    // Pointer checks also ask for an enabled object; the focus check does not, so a disabled
    // object may keep the focus.
    return status.exists && status.shown && status.drawn && (!needEnabled || status.enabled);
}

void InputModule::Repoint()
{
    // The stored position is a view point; OnMouseMove takes a window point, as the host passes it.
    OnMouseMove(windowPoint_.x, windowPoint_.y, 0);
}

// Foretells when Update has something to do, without changing anything. A new condition in Update
// needs its match here, or a sleeping host will not tick for it.
std::uint32_t InputModule::WorkDueIn(std::uint32_t now) const
{
    if (previousUpdate_ == 0) {
        return 0;
    }
    if (host_ != nullptr && host_->IsPointerInWindow() != inside_) {
        return 0;
    }
    // A new frame may have moved or removed objects under a resting pointer, so it has to be
    // picked again.
    if (InputObjectSource* objects = Objects(); objects != nullptr && objects->FramesBuilt() != pickedAtFrame_) {
        return 0;
    }
    if ((state_.flags & InputState::kHoverRaised) != 0) {
        return kNoWork;
    }
    const std::uint32_t elapsed = hoverElapsed_ + (now - previousUpdate_);
    // With hoverTime_ at 500, 200 already counted and 100 since the last update, the answer is
    // 200.
    return elapsed >= hoverTime_ ? 0 : hoverTime_ - elapsed;
}

void InputModule::Update()
{
    DrainMessages();
    const std::uint32_t now = GetCore() == nullptr ? 0 : GetCore()->GetTime();
    // 0 marks that no update has run yet, so there is no span to count.
    if (previousUpdate_ != 0) {
        hoverElapsed_ += now - previousUpdate_;
        if (hoverElapsed_ >= hoverTime_ && (state_.flags & InputState::kHoverRaised) == 0) {
            DispatchTwo(VELORIN_EVENT_HOVER, listener_, state_.pointed);
            // Set after the dispatch and kept until the pointer moves or a button is used, so one
            // rest raises one hover.
            state_.flags |= InputState::kHoverRaised;
        }
    }
    previousUpdate_ = now;

    if (InputObjectSource* objects = Objects()) {
        if ((state_.flags & InputState::kLeftHeld) == 0) {
            const std::int32_t picked = objects->PickObjectId(state_.x, state_.y);
            if (state_.pointed != 0) {
                if (picked != state_.pointed || !IsLive(picked, true)) {
                    // Going through the normal move path sends the leave and enter events that a
                    // real move would.
                    Repoint();
                }
            } else if (IsLive(picked, true)) {
                Repoint();
            }
        }
        if (state_.focused != 0 && !IsLive(state_.focused, false)) {
            SetFocusObject(0);
        }
        // Noted after the picking, so WorkDueIn reports work again only once another frame has
        // been built.
        pickedAtFrame_ = objects->FramesBuilt();
    }

    if (host_ == nullptr) {
        return;
    }
    const bool inside = host_->IsPointerInWindow();
    // Only a change of side sends an event; inside_ remembers the side last reported.
    if (inside && !inside_) {
        if (systemCursorShown_) {
            UpdateCursor();
        }
        DispatchEvent(VELORIN_EVENT_WINDOW_ENTER, listener_);
        inside_ = true;
    } else if (!inside && inside_) {
        DispatchTwo(VELORIN_EVENT_WINDOW_LEAVE, listener_, state_.pointed);
        inside_ = false;
    }
}
