#include "cardgame/CCardApp.h"

#include <utility>

CCardApp::CCardApp(std::string appName, int defaultPort, int versionMajor, int versionMinor)
    : CGameApp(std::move(appName), defaultPort, versionMajor, versionMinor)
{
}

CCardApp::~CCardApp() = default;
