/*
 * Keeps a single handler in a function-local static, made on first use; showing a box without one
 * does nothing.
 */
#include "engine/core/EngineMessageBox.h"

namespace {
EngineMessageBoxHandler& Handler()
{
    static EngineMessageBoxHandler handler;
    return handler;
}
} // namespace

void SetEngineMessageBoxHandler(EngineMessageBoxHandler handler)
{
    Handler() = std::move(handler);
}

void ShowEngineMessageBox(const std::string& text, const std::string& caption)
{
    if (Handler()) {
        Handler()(text, caption);
    }
}
