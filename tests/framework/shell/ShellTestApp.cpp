/*
 * Gives the app a frame that journals info boxes as text, set on construction and cleared on
 * destruction so no pointer to it lingers.
 */
#include "tests/framework/shell/ShellTestApp.h"

void JournalFrame::ShowInfoBox(const std::string& text, const EventRecord*, const EventRecord*, int seconds, int,
                               const std::string&)
{
    journal.push_back("InfoBox|" + text + "|" + std::to_string(seconds));
}

ShellTestApp::ShellTestApp() : CGameApp("mrvt", 21651, 2, 1)
{
    SetGameFrame(&frame);
}

ShellTestApp::~ShellTestApp()
{
    SetGameFrame(nullptr);
}
