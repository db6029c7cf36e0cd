// RichTextObject: the engine's rich text box. GBK text in several faces, sizes, colours and
// styles, mixed with embedded objects (pictures, animations, image buttons) and hyperlinks, laid
// out in lines inside a fixed view, with optional skinned scroll bars, mouse selection, copying and
// an edit mode with a caret. Chat views, notices, lists and every input line are built on it.
//
// The content is a singly linked list of layout elements (TextElement), one per character, object
// or line break, taken from the box's own pool. Text enters through the markup scanner
// (AppendMarkup), which makes one element per character in the current style and hands tags to
// the two tag hooks; the elements of one call form a pending run that is laid out in one pass after
// the last line (or, in edit mode, at the caret). The box keeps at most maxLines completed lines and
// drops the oldest; dropping moves the top of the content (contentTop), never the elements kept.
//
// Drawing is deferred: every change asks for one redraw 5 ms later (or at once with
// kRedrawAtOnce), which draws the elements in view into the text canvas, copying glyphs that the
// previous redraw drew from a pixel cache, and places the embedded objects over the text.
//
// Every pointer the box keeps into its list (caret, selection, pending run, hints) is cleared or
// moved on when the element it names is freed; objects, zones, canvases and bars are held by id.
//
// The definitions spread over one source per concern: RichTextObject.cpp (construction and
// configuration, making elements, appending and clearing), RichTextObjectMarkup.cpp (the scanner
// and its hooks), RichTextObjectLayout.cpp (line breaking, trimming, the list's edits, re-layout),
// RichTextObjectDrawing.cpp (redraw, pixel cache, shown objects, scroll bars, background),
// RichTextObjectSelection.cpp (events, hit tests, selection, clipboard), RichTextObjectLinks.cpp,
// RichTextObjectCaret.cpp (the caret and deleting at it) and RichTextObjectScrolling.cpp.
// User-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/controls/richtext/FontFaceTable.h"
#include "engine/controls/richtext/TextElement.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CompositeObject.h"
#include "platform/WinTypes.h"

class BlockPool;
class CanvasObject;
class InlineElementObject;
class LinkZoneObject;
class ScrollBarObject;

// Bits of the box's flags (Create, ApplyFlags).
namespace RichTextFlags {
constexpr int kScrollBar = 0x1;         // a skinned vertical bar, or a horizontal one when single-line
constexpr int kKeepVisible = 0x2;       // the caret, or the end, stays in view after every append
constexpr int kMouseSelection = 0x4;    // selection and caret placement by the mouse
constexpr int kCreateExtra = 0x8;       // CreateExtra is called at configuration
constexpr int kBackgroundImage = 0x100; // set by SetBackgroundImage
constexpr int kBackgroundColour = 0x200;
constexpr int kLinksActive = 0x400; // "url=", "url_text=" and "url_btn=" make links
constexpr int kUrlLoad = 0x800;     // "url_load=" goes to OnUrlLoad
constexpr int kSingleLine = 0x2000; // one line that scrolls sideways
constexpr int kEditMode = 0x4000;   // text goes in at the caret; no pixel cache
constexpr int kFollowHeight = 0x8000;
constexpr int kMasked = 0x10000; // drawn as '*', never copied
constexpr int kRedrawAtOnce = 0x20000;
constexpr int kHistory = 0x40000;         // edit box
constexpr int kHideOnFocusLoss = 0x80000; // the box hides when it loses the keyboard focus
constexpr int kSubmitOnChange = 0x100000; // edit box
} // namespace RichTextFlags

class RichTextObject : public CompositeObject {
public:
    // The box's own event codes: none is a scroll bar part's code (80000002-80000007), whose records
    // carry an input state in p2.
    static constexpr int kRedrawDue = 80000702;
    static constexpr int kCopySelectionEvent = 80000703;
    static constexpr int kPointEvent = 80000704; // p2 points to a POINT
    static constexpr int kClearEvent = 80000705;
    static constexpr int kOpenUrlRunEvent = 80000706; // p1: an element of the run
    static constexpr int kOpenUrlEvent = 80000707;    // p1: the URL text, or 0 for the next queued one
    static constexpr int kAppendTextEvent = 80000008; // p1: a heap text (NewEventText) the box frees
    // Sent to an embedded object with the view size (p1, p2): a chance to fit.
    static constexpr int kBoxResizedEvent = 1050;

    static constexpr int kDefaultMaxLines = 1000;
    // The largest "size=" the markup takes.
    static constexpr int kMaxMarkupFontSize = 72;
    // The largest element side: elements keep 16-bit sizes.
    static constexpr int kMaxElementSide = TextElement::kMaxSide;
    // A markup object larger than this on either side is shown at its image's own size.
    static constexpr int kMaxMarkupObjectSide = 4096;
    static constexpr int kNoCache = 0xF000000;
    static constexpr unsigned kRedrawDelayMs = 5;
    static constexpr COLORREF kSelectionColour = 0x7CA781;
    // The image setting keys of the scroll bars' skins: track, thumb, grip, first and second arrow.
    static constexpr int kVerticalSkinSettings = 22;
    static constexpr int kHorizontalSkinSettings = 27;
    static constexpr int kFontSizeSetting = 5;
    static constexpr int kDefaultFontSize = 14;

    // The current character style: size and face are saved and restored as one, colour and style
    // flags beside them.
    struct Style {
        int fontSize = kDefaultFontSize;
        std::array<char, FontFaceTable::kEntryBytes> faceName{};
        COLORREF colour = 0x010101;
        int styleFlags = 0; // ElementFlags::kStyleBits
    };

    RichTextObject();
    // Frees the elements and deletes every embedded object and link zone the box made or took.
    ~RichTextObject() override;

    // The base operation, then the clip rectangles follow.
    void SetPos(double x, double y) override;
    void MoveBy(double dx, double dy) override;
    // The base operation, then the view takes the box's new size.
    void ScaleBy(double sx, double sy) override;
    // Whatever the argument: a drag on the background moves the box.
    void SetDraggable(bool draggable) override;
    int OnEvent(EventRecord* record) override;
    // A deferred redraw whose task was cancelled can be asked for again.
    int OnTaskEnded(EventRecord* record) override;

    // Makes the background and text canvases (width x height), configures the flags, lays out the
    // view, fills the face table ("宋体", "黑体", "幼圆") and takes the engine's font size. Call
    // once, after registering. The reserved argument has no effect.
    virtual void Create(int width, int height, int flags, int reserved);
    // Called at configuration when flag kCreateExtra is set; nothing in this class.
    virtual void CreateExtra() {}
    virtual void CreateScrollBars();
    // The background canvas cleared, and its image drawn on it with kBackgroundImage.
    virtual void RedrawBackground();
    // The box's view takes the size (the vertical bar, when shown, takes its width from it), and
    // the whole text is laid out again; the element at the top of the view stays at the top. A
    // size below 1 is ignored.
    virtual void Resize(int width, int height);
    virtual void Refresh() { RequestRedraw(); }
    // The number of completed lines kept (0 or less counts as 1); the oldest go at once.
    virtual void SetMaxLines(int n);
    virtual void ResizeBackground(int width, int height);
    virtual void SetBackgroundColour(COLORREF colour);
    virtual void SetBackgroundImage(const char* name);
    virtual void DrawBackgroundImage(ImageView image, int x, int y, int w, int h);
    // The markup hooks: true when the tag was handled. A subclass that does not handle a tag calls
    // the base hook. The style keys: notify, e=b, e=u, e=i, c=, color=, #, size=, face=, url=,
    // url_text=, url_load=; the object keys: z=, m=, url_btn=.
    virtual bool ParseStyleTag(std::string_view tag);
    virtual bool ParseObjectTag(std::string_view tag);
    // Appends a face to the table; the new count, or 0 when the table is full.
    virtual int AddFontFace(const char* face);
    virtual int GetViewWidth() { return static_cast<int>(viewWidth_); }
    virtual int GetViewHeight() { return static_cast<int>(viewHeight_); }
    // The depth for embedded objects: just above the text canvas.
    virtual double GetTextZ();
    virtual int GetElementCount() { return elementCount_; }
    // AppendText, then frees the text (a heap text from NewEventText).
    virtual void AppendTextAndFree(char* text);
    // Appends markup: at the end, or in edit mode at the caret, in place of the selection. 0 for
    // an empty text, which changes nothing; 1 otherwise.
    virtual int AppendText(const char* text);
    // Appends a registered object as one element (at the caret in edit mode). An object larger
    // than the view is first sent kBoxResizedEvent.
    virtual void AppendObject(InlineElementObject* object);
    // The scanner: characters in the current style, tags to the hooks; the style the call began
    // with is in force again afterwards.
    virtual void AppendMarkup(const char* text);
    // Keeps the caret or the end in view (kKeepVisible), or the view as tall as the content
    // (kFollowHeight).
    virtual void KeepVisible();
    // One redraw soon (at once with kRedrawAtOnce); asks made before it ask for nothing more.
    virtual void RequestRedraw();
    // The character before the caret, or the selection.
    virtual void DeleteBackward();
    // The character after the caret, or the selection.
    virtual void DeleteForward();
    // The element at that position (hidden ones counted); nothing past the end.
    virtual void DeleteElementAt(int index);
    // Deletes [first, end) and lays the rest out again; end == first deletes only first, a null
    // end deletes to the end. Nothing when first is not in the list. The caret goes to the element
    // after the gap.
    virtual void DeleteRange(TextElement* first, TextElement* end);
    virtual void DeleteElement(TextElement* e);
    // The element of the first object element with that id; with deleteObject false the object
    // stays registered and is taken off the text.
    virtual void RemoveObjectElement(int objectId, bool deleteObject);
    virtual void HideElement(int index);
    virtual void UnhideElement(int index);
    virtual void UnhideAll();
    // Returns an element to the pool: its object or link zone is deleted (delayed) and every
    // pointer the box keeps to it is cleared or moved on.
    virtual void FreeElement(TextElement* e);
    virtual void ReservedElementHook(int) {}
    // Back to empty; canvases, flags, style, scroll bars and caret stay.
    virtual void Clear();
    virtual void UpdateScrollBars();
    // Opens the URL in the user's browser when it is an http or https address (IsOpenableUrl).
    virtual void OpenUrl(const char* url);
    virtual void ScrollUp() { ScrollUpLines(); }
    virtual void ScrollDown() { ScrollDownLines(); }
    // "url_load=": a hook; 0 (not handled) in this class.
    virtual int OnUrlLoad(const char* a, const char* b, int flag, const char* d);
    virtual void OnPointEvent(int x, int y);
    virtual void OnMouseMove(int x, int y);
    virtual void OnDragSelect(int x, int y);
    virtual void OnButtonDown(int x, int y);
    virtual void OnButtonUp(int x, int y);
    virtual void OnKey(int key, int keyFlags);
    virtual void OnDoubleClick(int x, int y);
    virtual void OnFocusLost();
    virtual void CreateCaret();
    // The caret before e (null: after the last element), blinking, with the input method's
    // window beside it.
    virtual void ShowCaretAt(TextElement* e);
    virtual void HideCaret();
    virtual void SetHandCursor();
    virtual void SetArrowCursor();
    // Draws the elements in view; with useCache, glyphs the previous redraw drew are copied.
    virtual void Redraw(bool useCache);
    // An engine point into content coordinates, in place.
    virtual void WindowToContent(POINT* p);
    // Drops the oldest lines beyond maxLines and adds the bottom margin.
    virtual void TrimLines();
    // The line breaker: lays out the elements from first to the end of the list, continuing the
    // open line at (x, y); returns where the next element goes.
    virtual std::pair<int, int> LayoutRun(int x, int y, TextElement* first, int count);

    // Configuration (Create calls it): the flags, subscriptions, selection canvas, caret, bars.
    void ApplyFlags(int flags);
    // The face entry of that name (see FontFaceTable::FindOrAdd).
    const char* FindOrAddFace(const char* name);
    // Adds one character of p in the current style to the pending run; the bytes used.
    int AddCharElement(const char* p);
    // An element for a registered object, placed at the text depth and clipped to the text area.
    TextElement* MakeObjectElement(InlineElementObject* object);
    // Adds the element to the pending run.
    void AppendElement(TextElement* e);
    void LayoutPending();
    // The next element after e that is not hidden; null at the end.
    TextElement* NextVisible(TextElement* e);
    // Drops the first line; false when there was nothing to drop.
    bool DropFirstLine();
    void RecountLines();
    // Cuts the list before e; the element before it (null when e was the first or is not in the
    // list).
    TextElement* DetachFrom(TextElement* e);
    // Frees [first, end); returns end, or null when the list ended first.
    TextElement* FreeRange(TextElement* first, TextElement* end);
    // Links the elements from e to their end after the list and lays them out.
    void AppendList(TextElement* e);
    void RelayoutObjects();
    void UpdateClip();
    // The text area in world pixels, around the text canvas's centre.
    RECT GetTextRect();
    int GetContentHeight() { return contentHeight_; }
    TextElement* LastElement() { return last_; }
    // The first visible element whose bottom lies below y.
    TextElement* ElementAtY(int y);
    void MapElementToObject(TextElement* e, int id);
    // The registered object mapped to the element, or null.
    BaseObject* ObjectForElement(TextElement* e);
    // Deletes every embedded object and link zone (delayed) and empties the element map.
    void DeleteAllObjects();
    // The current colour, which the caret takes too.
    void SetTextColour(COLORREF colour);
    // Held within [1, 1000].
    void SetFontSize(int size);
    // The largest size a tag may set; 1 at least.
    void SetMaxFontSize(int size) { maxFontSize_ = size > 0 ? size : 1; }
    int GetMaxFontSize() const { return maxFontSize_; }
    // A gap of px pixels between lines (instead of a share of the line height).
    void SetLineGap(int px);
    void EnableLinks(bool enable);
    void SetTextOffset(int x, int y);

    // Hit tests in content coordinates.
    TextElement* ElementAt(int x, int y);
    // The element the caret goes before at that point; null: after the last element.
    TextElement* CaretHit(int x, int y);
    TextElement* SelectionHit(int x, int y);
    // The last element of e's line.
    TextElement* LineEnd(TextElement* e);
    // The element before e; the last for null.
    TextElement* ElementBefore(TextElement* e);
    void SelectRange(TextElement* first, TextElement* end);
    void UpdateSelection();
    void ClearSelection();
    void SelectWordAt(int x, int y);
    void SelectAll();
    // The highlighted text to the clipboard (objects as their copy texts); nothing in a masked box.
    void CopySelection();
    // The clipboard's text, literally (no markup; line breaks dropped in a single-line box).
    void PasteClipboard();
    // Opens the run of URL-text elements that holds e; e is only compared, never read.
    void OpenUrlRunAt(const TextElement* e);
    LinkZoneObject* FindLinkZone(TextElement* e);
    // A link zone or image button of this box asks for its URL to be opened at the next update.
    void QueueUrl(std::string url);
    void CaretLeft();
    void CaretRight();
    void CaretUp();
    void CaretDown();
    void SetCaretColour(COLORREF colour);
    void ScrollTo(int v);
    void ScrollUpLines();
    void ScrollDownLines();
    void ScrollToTop();
    void ScrollToEnd();
    int GetLineStep();

    // State, for the box's users and tests.
    int GetBoxFlags() const { return flags_; }
    TextElement* GetHead() const { return head_; }
    TextElement* GetCaretElement() const { return caretElement_; }
    TextElement* GetSelectionFirst() const { return selectionFirst_; }
    TextElement* GetSelectionEnd() const { return selectionEnd_; }
    bool HasSelection() const { return selectionFirst_ != nullptr && selectionFirst_ != selectionEnd_; }
    int GetLineCount() const { return lineCount_; }
    int GetMaxLines() const { return maxLines_; }
    int GetContentTop() const { return contentTop_; }
    int GetContentWidth() const { return contentWidth_; }
    int GetScrollX() const { return scrollX_; }
    int GetScrollY() const { return scrollY_; }
    int GetHoveredZoneId() const { return hoveredZone_; }
    const Style& GetStyle() const { return style_; }
    const FontFaceTable& GetFaces() const { return faces_; }
    CanvasObject* GetTextCanvas();
    CanvasObject* GetBackgroundCanvas();
    CanvasObject* GetSelectionCanvas();
    CanvasObject* GetCaretCanvas();
    ScrollBarObject* GetVerticalBar();
    ScrollBarObject* GetHorizontalBar();
    bool IsVerticalBarShown() const { return verticalBarShown_ != 0; }
    bool IsHorizontalBarShown() const { return horizontalBarShown_ != 0; }
    int GetRedrawCount() const { return redrawCount_; }
    bool IsMouseSelecting() const { return mouseSelecting_ != 0; }

protected:
    bool InEditMode() const { return (flags_ & RichTextFlags::kEditMode) != 0; }
    bool IsSingleLine() const { return (flags_ & RichTextFlags::kSingleLine) != 0; }
    // The line gap below an element, counted as part of it by hit tests.
    int GapExtra(const TextElement& e) const;
    // The distance from a line's top to the next line's top for a line of height c.
    int LineAdvance(int c) const;
    // The pending run: the elements the current scanner call made.
    TextElement* PendingFirst() const { return pendingFirst_; }
    TextElement* PendingTail() const { return pendingTail_; }
    int PendingCount() const { return pendingCount_; }
    bool CaretShown();
    void SetBoxFlags(int flags) { flags_ = flags; }
    // The style the scanner is writing in, for the tag hooks of subclasses (the URL-text bit among
    // them); the scanner restores it at the end of each call.
    Style& CurrentStyle() { return style_; }
    // A link to url showing text in the link style (plain text while links are off).
    void AddHyperlink(std::string_view url, std::string_view text, std::string_view hoverImage);
    // For a tag hook: the text after the "<...>" tag being parsed, to the end of the scanned text
    // (empty for the '#' codes).
    std::string_view ScanRemainder() const { return scanRest_; }
    // For a tag hook that handles its tag: the scan goes on that many bytes of the remainder later.
    void SkipAfterTag(std::size_t bytes) { scanSkip_ = bytes; }
    // The object CreateExtra made, deleted when kCreateExtra is configured away.
    void SetExtraPart(BaseObject* part) { extraPartId_ = part != nullptr ? part->GetId() : 0; }

private:
    TextElement* NewElement();
    // Adds the character at pos of text; the bytes used (at least 1).
    std::size_t AddCharAt(std::string_view text, std::size_t pos);
    // The characters of text, '\r' left out.
    void AddLiteral(std::string_view text);
    void PushPending(TextElement* e);
    void ResetPending();
    void ScanHash(std::string_view text, std::size_t& pos);
    bool AddPictureTag(std::string_view value, bool animation);
    bool AddButtonTag(std::string_view value);
    void SetFaceName(std::string_view name);
    const char* CurrentFace();
    // Detaches from e; found tells whether e was in the list.
    TextElement* Detach(TextElement* e, bool* found);
    // The first visible element of the line whose top is y.
    TextElement* FirstOfLine(int y);
    // Where a hit test at content height y starts its walk: the first element of the last indexed
    // line whose top is at or above y, found by binary search; the head above every such line.
    TextElement* HitWalkStart(int y);
    // Indexes the lines after the last one indexed (all of them after the index was forgotten).
    void CompleteLineStarts();
    // Forgets the lines from that top down, which are being laid out again.
    void ForgetLineStartsFrom(int top);
    // Forgets every line: an edit that the index does not follow.
    void ForgetLineStarts();
    // e leaves the list: an indexed line it begins goes too (the first line: only that entry).
    void ForgetLineStartOf(const TextElement* e);
    // Places [start, stop) on the line at top y of height c from x; the x after them.
    int PlaceLine(TextElement* start, TextElement* stop, int x, int y, int c);
    std::pair<int, int> LayoutSingleLine(int x, int y, TextElement* first);
    void DrawElement(TextElement* e, bool useCache, CanvasObject& text);
    void CopyFromCache(const TextElement& e, CanvasObject& text);
    void PlaceObject(TextElement* e, CanvasObject& text);
    void RemoveShownObjects();
    void ClipShownObjects(const RECT& clip);
    void DeleteBars();
    void UpdateBar(ScrollBarObject* bar, bool vertical);
    ScrollBarObject* MakeBar(bool vertical);
    LinkZoneObject* HoveredZone();
    void LeaveHoveredZone(int x, int y);
    // Where an append goes: the end outside edit mode, the caret in place of the selection in it.
    void TakeInsertionPoint();
    // The element at that position (hidden ones counted); null past the end.
    TextElement* ElementAtIndex(int index);
    // With a selection: the caret goes to `to` and the selection away; false without one.
    bool CollapseSelection(TextElement* to);
    // With a selection: it is deleted and the caret shown in its place; false without one.
    bool DeleteSelection();
    void SetIme(int left, int top, int height);
    int TextLeft();
    int TextTop();

    static constexpr std::uint32_t kElementsPerBlock = 1024;

    int backgroundId_ = 0;
    int textId_ = 0;
    int selectionId_ = 0;
    int caretId_ = 0;
    int flags_ = 0x202;
    int maxLines_ = kDefaultMaxLines;
    int lineCount_ = 0;
    int elementCount_ = 0;
    int maxFontSize_ = kMaxMarkupFontSize;
    int bottomMargin_ = 0;
    double lineGap_ = 0.2;
    int charSpacing_ = 0;
    std::unordered_map<const TextElement*, int> elementMap_;
    TextElement* pendingTail_ = nullptr;
    TextElement* pendingFirst_ = nullptr;
    int pendingCount_ = 0;
    const char* scanText_ = nullptr;
    int scanPos_ = 0;
    std::string_view scanRest_;
    std::size_t scanSkip_ = 0;
    int scanDepth_ = 0; // scanner calls in progress (a hook may append)
    int redrawPending_ = 0;
    unsigned lastRedrawTime_ = 0;
    unsigned viewWidth_ = 0;
    unsigned viewHeight_ = 0;
    std::string backgroundImageName_;
    int textOffsetX_ = 0;
    int textOffsetY_ = 0;
    int contentTop_ = 0;
    int scrollX_ = 0;
    int scrollY_ = 0;
    int cacheY_ = 0;
    int contentHeight_ = 0;
    int contentWidth_ = 0;
    std::unique_ptr<BlockPool> pool_;
    std::vector<int> shownObjects_;
    Style style_;
    std::vector<std::uint32_t> pixelCache_;
    int layoutX_ = 0;
    int layoutY_ = 0;
    int currentLineHeight_ = 0;
    TextElement* head_ = nullptr;
    TextElement* last_ = nullptr;
    TextElement* caretElement_ = nullptr;
    TextElement* selectionFirst_ = nullptr;
    TextElement* selectionEnd_ = nullptr;
    int cacheValidX_ = 0;
    int cacheValidY_ = 0;
    int hoveredZone_ = 0; // id
    int anchorX_ = 0;
    int anchorY_ = 0;
    int endX_ = 0;
    int endY_ = 0;
    int mouseSelecting_ = 0;
    FontFaceTable faces_;
    int verticalBarId_ = 0;
    int horizontalBarId_ = 0;
    int extraPartId_ = 0;
    int verticalBarShown_ = 0;
    int horizontalBarShown_ = 0;

    // Hints that save walks from the head; each is cleared when its element is freed.
    TextElement* openLineFirst_ = nullptr; // first element of the open line
    TextElement* viewLineFirst_ = nullptr; // first element of the line at the top of the last redraw
    // The hit tests' index of lines, by top, in list order: a line is entered by its first visible
    // element when no element before that one reaches down to its top (each lies on a line above,
    // and ends, with its gap, at or above the top), so that a hit walk from it answers exactly as a
    // walk from the head; a line that does not qualify is left out, and its points are looked for
    // from the line above. Appends add lines at the end (made at the next hit test, from the last
    // line indexed) and dropped lines leave the front; every other edit of the list, its elements'
    // places, flags or gaps forgets the whole index, which the next hit test makes again.
    struct LineStart {
        int top = 0;
        TextElement* first = nullptr;
    };
    // The entries from lineStartsFront_ on are the index; the ones before it are dropped lines'
    // taken out in a batch now and then, so that a drop per append costs no copy of the rest.
    std::span<const LineStart> IndexedLines() const;
    std::vector<LineStart> lineStarts_;
    std::size_t lineStartsFront_ = 0;
    bool lineStartsComplete_ = false; // every line after the last entry has been looked at
    // The face entry of the current style, found again after the face or the table changed.
    const char* currentFace_ = nullptr;
    bool faceChanged_ = true;
    std::deque<std::string> queuedUrls_;
    int redrawCount_ = 0;
};
