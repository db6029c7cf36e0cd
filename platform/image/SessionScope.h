// The decode running on this thread, for the callbacks of a decoder library that hand over no
// context of their own (libmng's allocator, libwmf's wrapped drawing functions). A decode makes its
// session current for its own life with a SessionScope; the callbacks find it with Current(). Each
// Session type has its own current session on each thread.
#pragma once

namespace platform::image {

template <class Session> class SessionScope {
public:
    // Makes session the current one on this thread until the scope ends.
    explicit SessionScope(Session* session) { Slot() = session; }
    ~SessionScope() { Slot() = nullptr; }
    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;

    // The session of the scope running on this thread, or null outside one.
    static Session* Current() { return Slot(); }

private:
    static Session*& Slot()
    {
        thread_local Session* current = nullptr;
        return current;
    }
};

} // namespace platform::image
