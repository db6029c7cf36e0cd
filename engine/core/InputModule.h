// The input module (id 1005): turns the host window's mouse and keyboard messages into engine
// events. It keeps the pointer, button and key state, decides who gets an input (the listener,
// the pointed object, the focused object), and posts one EventRecord per subscription of the
// receiver to the object module as message 1020, with a snapshot of the state in param2. The
// object module delivers it and posts message 1044 back, on which the record and its snapshot go
// back to their pools. Its Update raises hover events, notices the pointer entering and leaving
// the window, re-evaluates the pointed object when objects move and drops a vanished focus.
//
// Objects are held by id only; the object module is reached through InputObjectSource.
// User-interface thread: the window-message operations run in the host window's handlers,
// Update in the tick.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/BlockPool.h"
#include "engine/core/EngineModule.h"
#include "engine/core/EventRecord.h"
#include "engine/core/InputHost.h"
#include "engine/core/InputState.h"
#include "platform/WinTypes.h"

class InputObjectSource;

class InputModule : public EngineModule {
public:
    // Module messages.
    static constexpr std::int32_t kFreeRecordMessage = 1044; // param: the delivered EventRecord
    static constexpr std::int32_t kInputOnMessage = 1045;
    static constexpr std::int32_t kInputOffMessage = 1046;
    // The object module's message that carries an input record.
    static constexpr std::int32_t kDeliverInputMessage = 1020;

    InputModule() = default;
    ~InputModule() override;

    // Makes the pools; interval 100 ms.
    [[nodiscard]] bool Init() override;
    // Resets and frees the pools.
    void Release() override;
    void Update() override;
    // Work is due when a hover is pending, the pointer crossed the window's edge or a new frame
    // may have moved objects under the pointer.
    std::uint32_t WorkDueIn(std::uint32_t now) const override;
    ModuleId GetId() const override { return kInputModuleId; }
    const char* GetName() const override { return "InputModule"; }
    // 1044 frees a record, 1045 and 1046 turn input on and off. Answers 1 for every message.
    int OnMessage(std::int32_t message, ModuleParam param, ModuleParam extra) override;
    std::uint32_t GetQueueCapacity() const override { return 1024; }

    // Window messages, with client coordinates of the host window.
    virtual void OnMouseMove(int x, int y, std::uint32_t flags);
    virtual void OnMouseWheel(int x, int y, int delta, std::uint32_t flags);
    virtual void OnLButtonDown(int x, int y, std::uint32_t flags);
    virtual void OnLButtonUp(int x, int y, std::uint32_t flags);
    virtual void OnLButtonDblClk(int x, int y, std::uint32_t flags);
    virtual void OnRButtonDown(int x, int y, std::uint32_t flags);
    virtual void OnRButtonUp(int x, int y, std::uint32_t flags);
    virtual void OnMButtonDown(int x, int y, std::uint32_t flags);
    virtual void OnMButtonUp(int x, int y, std::uint32_t flags);
    virtual void OnKeyDown(std::uint32_t code, std::uint32_t repeat, std::uint32_t flags);
    virtual void OnKeyUp(std::uint32_t code, std::uint32_t repeat, std::uint32_t flags);
    // A byte of the program's code page (GBK): a double-byte character comes as two calls.
    virtual void OnChar(std::uint32_t character, std::uint32_t repeat, std::uint32_t flags);
    virtual void OnKillFocus();

    // The object's own hit test at a point relative to the view.
    virtual bool IsOverObject(int x, int y, std::int32_t id);
    // Whether the modal object lets id take input; a vanished, hidden or undrawn modal object is
    // cleared and lets everything through.
    virtual bool PassesModal(std::int32_t id);
    virtual void UpdatePointed(int x, int y);
    // Turns a window point into a view point (in place) and records the movement.
    virtual void UpdatePosition(POINT& point);
    // Returns a record from the pools, with its snapshot when it owns one; others are ignored.
    virtual void FreeEventRecord(EventRecord* record);
    // Replays the last pointer position so that hover and enter/leave are recomputed.
    virtual void Repoint();
    virtual void Unused(int) {}
    virtual void ClearPointed();
    virtual void UpdateCursor();
    virtual void SetHoverTime(std::uint32_t ms) { hoverTime_ = ms; }
    virtual void SetModalObject(std::int32_t id) { modal_ = id; }
    // Returns the previous listener.
    virtual std::int32_t SetListener(std::int32_t id);
    // Moves the focus to id's nearest focusable object; the previous focus, or 0 when nothing changed.
    virtual std::int32_t SetFocusObject(std::int32_t id);
    virtual void SetCursor(CursorHandle cursor);
    virtual void ShowSystemCursor(bool show);
    // A subscription of the listener object.
    virtual void SubscribeListener(std::int32_t code, const EventRecord& record);
    virtual void UnsubscribeListener(std::int32_t code);
    // Posts code to the object: through its subscriptions for an input code, else directly.
    // False when id is 0, names no object, or has no subscription of an input code.
    virtual bool DispatchEvent(std::int32_t code, std::int32_t id);

    // Copies the state out.
    InputState GetInputState() const { return state_; }
    const InputState& State() const { return state_; }
    void SetHost(InputHost* host) { host_ = host; } // not owned; may be null
    void SetDoubleClickTime(std::uint32_t ms) { doubleClickTime_ = ms; }
    std::int32_t GetListener() const { return listener_; }
    std::int32_t GetModalObject() const { return modal_; }
    bool IsInputEnabled() const { return inputEnabled_; }
    bool IsSystemCursorShown() const { return systemCursorShown_; }
    CursorHandle GetCursor() const { return cursor_; }
    bool IsPointerInside() const { return inside_; }
    // Records handed out and not yet returned.
    std::uint32_t RecordsInFlight() const { return recordsInFlight_; }

private:
    // A record from the record pool and whether its param2 is a snapshot of this module.
    struct PooledRecord {
        EventRecord record;
        bool ownsSnapshot = false;
    };

    InputObjectSource* Objects() const;
    void DispatchTwo(std::int32_t code, std::int32_t first, std::int32_t second);
    // A button's release: up and click-done to the listener, up to the pointed object, then click and
    // click-done to it when the pointer is still over it.
    void ReleaseButton(std::uint32_t held, std::int32_t upCode, std::int32_t clickCode);
    bool PostRecord(const EventRecord& record, InputState* snapshot);
    bool IsLive(std::int32_t id, bool needEnabled);
    void ShowCursorCount(bool show);

    std::uint8_t pendingLead_ = 0;
    std::unique_ptr<BlockPool> snapshotPool_;
    std::unique_ptr<BlockPool> recordPool_;
    InputState state_;
    std::int32_t listener_ = 0;
    std::uint32_t hoverTime_ = 500;
    std::uint32_t hoverElapsed_ = 0;
    std::uint32_t lastClickTime_ = 0;
    bool clickArmed_ = false; // a single click waits for its second
    std::int32_t lastClickX_ = 0;
    std::int32_t lastClickY_ = 0;
    std::uint32_t doubleClickTime_ = 500;
    std::uint32_t previousUpdate_ = 0;
    std::uint64_t pickedAtFrame_ = 0; // the object module's frame count at the last re-pick
    CursorHandle cursor_ = 0;
    bool systemCursorShown_ = true;
    bool inside_ = false;
    bool inputGainedSent_ = false;
    bool inputEnabled_ = true;
    std::int32_t modal_ = 0;
    POINT windowPoint_{}; // the last pointer position in window coordinates
    InputHost* host_ = nullptr;
    std::uint32_t recordsInFlight_ = 0;
};
