// The engine's few message boxes (a faulting module, a folder that cannot be made, a system error)
// go through one handler that the host window installs; without one the text only reaches the
// daily log where the caller writes it there.
// User-interface thread.
#pragma once

#include <functional>
#include <string>

// text and caption are GBK; an empty caption means the application's name.
using EngineMessageBoxHandler = std::function<void(const std::string& text, const std::string& caption)>;

void SetEngineMessageBoxHandler(EngineMessageBoxHandler handler); // an empty handler removes it
void ShowEngineMessageBox(const std::string& text, const std::string& caption = std::string());
