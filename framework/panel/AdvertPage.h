// AdvertPage: the web page window the advert bar lays over its advert tab: a real child window of
// the main window showing the advert page. The bar makes its page through the factory installed
// here (tests install their own), by default the shell's advert web view (AdvertHtmlPage); when
// the window cannot be made the bar has no page, and navigating, refreshing, clicking page
// elements and showing or moving the page do nothing.
// User-interface thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/WinTypes.h"

class CanvasObject;

class AdvertPage {
public:
    virtual ~AdvertPage() = default;

    // The window, named name, a hidden child of the main window that clips its children; false
    // when it could not be made.
    virtual bool Create(const char* name, const RECT& rect) = 0;
    // The domain filter: only pages of the listed domains (the list in the file) are shown.
    virtual void SetFilter(int on) = 0;
    virtual void SetDomainListFile(const std::string& path) = 0;
    // Loads the address (no flags, target frame, headers or post data).
    virtual void Navigate(const std::string& address) = 0;
    // Loads the page again completely.
    virtual void Refresh() = 0;
    virtual void ClickElementById(const std::string& id) = 0;
    // Shows or hides the window and updates it at once.
    virtual void Show(bool shown) = 0;
    // Moves the window (client coordinates of the main window) and repaints it.
    virtual void Move(const RECT& rect) = 0;
    // Draws the page into the canvas the bar lays over the page's place.
    virtual void Paint(CanvasObject& canvas) { (void)canvas; }
    // The user's click at a point of the page's place, the wheel turned by notches (up positive).
    virtual void Click(int x, int y) { (void)x, (void)y; }
    virtual void Wheel(int notches) { (void)notches; }
    // Called when what Paint draws has changed.
    virtual void SetOnChanged(std::function<void()> changed) { (void)changed; }

    using Factory = std::function<std::unique_ptr<AdvertPage>()>;
    // The factory the advert bars make their pages with; an empty one gives the shell's view.
    static void InstallFactory(Factory factory);
    static std::unique_ptr<AdvertPage> Make();
};
