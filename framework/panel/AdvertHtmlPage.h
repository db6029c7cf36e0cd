// AdvertHtmlPage: the advert bar's page as the shell's advert web view, a child of the
// application's main window. The advert bar makes it unless another page factory is installed.
// User-interface thread.
#pragma once

#include "framework/panel/AdvertPage.h"
#include "framework/shell/AdvertHtmlCtrl.h"

class AdvertHtmlPage : public AdvertPage {
public:
    AdvertHtmlPage() = default;
    ~AdvertHtmlPage() override = default;

    // False without a main window or when the view's window cannot be made.
    bool Create(const char* name, const RECT& rect) override;
    void SetFilter(int on) override { view_.SetFilter(on); }
    void SetDomainListFile(const std::string& path) override { view_.SetDomainListFile(path); }
    void Navigate(const std::string& address) override;
    // Navigates to the page shown once more.
    void Refresh() override;
    void ClickElementById(const std::string& id) override { view_.ClickElementById(id); }
    void Show(bool shown) override { view_.Show(shown); }
    void Move(const RECT& rect) override;
    void Paint(CanvasObject& canvas) override { view_.Paint(canvas); }
    void Click(int x, int y) override { view_.ClickAt(x, y); }
    void Wheel(int notches) override { view_.Wheel(notches); }
    void SetOnChanged(std::function<void()> changed) override { view_.SetOnChanged(std::move(changed)); }

    AdvertHtmlCtrl& View() { return view_; }

private:
    AdvertHtmlCtrl view_;
};
