// LookOnRequestBox: another player asks to see this player's cards. The box shows the asker's
// picture in its frame, the asker's name in red in a bold line, and "同意" and "拒绝"; it has no
// countdown and no close button, and is skinned as a notice box without a title. The quit request
// box is drawn the same way and derives from it.
// User-interface thread.
#pragma once

#include <cstddef>

#include "framework/panel/SystemInfoBox.h"

class LookOnRequestBox : public SystemInfoBox {
public:
    LookOnRequestBox() = default;
    ~LookOnRequestBox() override = default;

    using SystemInfoBox::Setup;
    // The text area: font x max(12, (name bytes + 10) / 2) wide, two lines high.
    bool MeasureText(CanvasObject* canvas, const char* text, int font) override;
    // The text in bold, underlined by two lines across the text area.
    void DrawText(CanvasObject* canvas, const char* text) override;
    // The icon, with the picture frame just behind it.
    void CreateIcon(const char* image) override;
    // None: the asker must be answered with one of the two buttons.
    ButtonObject* CreateCloseButton() override;
    const char* GetSkinName() override;
    std::string GetTitleText() override { return std::string(); }

    // accept and refuse go to the creator; picture is the asker's picture (an image name).
    virtual void Setup(const char* name, const char* picture, const EventRecord* accept, const EventRecord* refuse);

protected:
    std::size_t NameLength() const { return nameLength_; }
    void SetNameLength(std::size_t length) { nameLength_ = length; }
    // The width of the text area for the name.
    int TextWidthForName(int font) const;

private:
    int frameId_ = 0;
    std::size_t nameLength_ = 0;
};
