// The skinned frame that dialogs and panels are drawn in. One skin image supplies four corners,
// four edges and a transparent centre; the frame finds the nine cells itself by scanning the
// skin's alpha down and across its centre column, then draws a frame around a client area of any
// size by stretching the eight border cells (never tiling them). The title is drawn on a canvas of
// its own over the top edge, and a content object can fill the client area.
//
// The scan: the top border ends at the centre column's first opaque pixel, the hole starts at the
// first transparent pixel below it (the middle row when there is none), and the centre cell grows
// from there over transparent pixels to the left, right, up and down. Cells are numbered in
// reading order, 1 the top-left corner, 5 the centre (the client cell), 9 the bottom-right corner;
// the border sizes are the width of cells 1 and 3 and the height of cells 1 and 7.
//
// Parts: the frame canvas is the main element; the title canvas and the content are its children,
// linked as owned decorations and held by id. Until Create there are no canvases and nothing is
// drawn. User-interface thread.
#pragma once

#include <array>
#include <string>

#include "engine/render/ImageView.h"
#include "engine/scene/CompositeObject.h"
#include "platform/WinTypes.h"

class CanvasObject;

class NineGridFrame : public CompositeObject {
public:
    NineGridFrame() = default;
    ~NineGridFrame() override = default;

    // As Create, with the client cell painted with clientImage.
    virtual void CreateWithImage(const ImageView* skin, const ImageView* clientImage, int clientWidth,
                                 int clientHeight);
    // Makes the canvases and draws a frame around a client of clientWidth x clientHeight filled with
    // clientFill (the colour key 0xFF00FF leaves it transparent).
    virtual void Create(const ImageView* skin, COLORREF clientFill, int clientWidth, int clientHeight);
    // Stores the title (GBK, with the text renderer's tags) and draws it.
    virtual void SetTitle(const char* text);
    // Finds the nine cells of the skin; once the frame exists it keeps its outer size and the client
    // takes what the new borders leave.
    virtual void LoadSkin(const ImageView* skin);
    // Lays the cells out around a client of w x h (a negative size counts as 0) and redraws.
    virtual void SetClientSize(int w, int h);
    virtual void Resize(int w, int h) { SetClientSize(w, h); }
    virtual void DrawTitle();
    // Sizes and places the canvases and the content, and paints the frame.
    virtual void Redraw();

    // Makes the object the content, in place of (and deleting) the content before; the next Redraw
    // sizes it (a canvas is resampled too) and centres it on the client cell. The content already
    // there changes nothing; null leaves no content.
    void SetContent(BaseObject* object);
    // The client cell in frame coordinates (origin at the frame's top-left corner). Returns out.
    RECT* GetClientRect(RECT* out);
    // The content, made on first use as a transparent canvas of the client's size.
    BaseObject* GetClientCanvas();
    // The canvas the title is drawn on (for a DrawTitle of its own); null before Create.
    CanvasObject* GetTitleCanvas() { return TitleCanvas(); }

    // Cell i (0: the whole) of the skin, in the image's coordinates, and of the frame.
    RECT GetSourceCell(int i) const { return source_.at(i); }
    RECT GetFrameCell(int i) const { return dest_.at(i); }
    const std::string& GetTitle() const { return title_; }

private:
    enum Cell { kWhole = 0, kTopLeft = 1, kTop = 2, kTopRight = 3, kClient = 5, kBottomLeft = 7 };

    void Build(const ImageView* skin, int clientWidth, int clientHeight);
    CanvasObject* FrameCanvas();
    CanvasObject* TitleCanvas();
    BaseObject* Content();
    // Centres the part on the frame cell.
    void PlaceOnCell(BaseObject* part, int cell);
    void LinkContent(BaseObject* content);
    int LeftBorder() const;
    int RightBorder() const;
    int TopBorder() const;
    int BottomBorder() const;
    // Draws the view (whole, or the source rectangle given) scaled into the frame cell; nothing
    // for an empty source or cell.
    void DrawCell(CanvasObject* canvas, ImageView view, const RECT& from, const RECT& to);

    std::string title_;
    ImageView skin_;
    ImageView clientImage_;
    COLORREF clientFill_ = 0xFF00FF;
    int titleCanvasId_ = 0;
    int frameCanvasId_ = 0;
    int contentId_ = 0;
    std::array<RECT, 10> source_{};
    std::array<RECT, 10> dest_{};
};
