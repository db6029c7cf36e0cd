// HtmlPageWorker: the view's side of one page's worker, the program mrvt-page-worker in a limited
// process of its own (platform/LimitedChild.h): the page renderer cannot be stopped in its style
// matching, layout or drawing, so a page is worked there, where it can be ended at any moment, and
// the view gets back pixels and places. A worker serves one page (its layouts for each width and
// each picture that comes) and is ended with it; it holds the pictures it was given, so that each
// goes over once it has been drawn with (after a refusal it goes again: the worker may have run out
// of memory before it stored it). A worker that failed (Failed) works no more: its page's next
// layout goes to another.
//
// Threads: Start on any one thread at a time; Ask on the view's thread, then Render for it on a
// worker thread started after it, one layout at a time; End on any thread, never waiting. The
// process is reaped off every caller's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "framework/shell/HtmlCanvasPainter.h"
#include "framework/shell/HtmlPageWire.h"
#include "platform/LimitedChild.h"

class HtmlPageWorker {
public:
    static constexpr const char* kProgram = "mrvt-page-worker";

    // Not started. The processor time is for each layout, the memory for the whole page; the
    // program is the worker's file name beside the executable.
    HtmlPageWorker(int cpuSecondsPerLayout, std::uint64_t memoryBytes, std::string program = kProgram);

    // Starts the process, whose fonts open while the page is fetched. False, with *error set, when
    // it cannot be started (Render then says why).
    [[nodiscard]] bool Start(std::string* error);
    // Asks for the page read, laid out for the width and drawn (at most maxImageHeight rows) with
    // the pictures. A request that brings no new picture goes to the worker at once, so that it is
    // at work before the thread that waits for it is under way; one with pictures is made and sent
    // by Render, off the view's thread.
    void Ask(const std::string& html, const std::string& base, int width, int maxImageHeight,
             const HtmlPictures& pictures);
    // The page asked for last; null with *error when the worker refused the page, ran out of
    // processor time or memory, crashed, gave no answer to the request, or was ended (then *ended
    // is set).
    std::unique_ptr<HtmlRenderedPage> Render(std::string* error, bool* ended);
    // Runs on each answer's bytes before they are read (null: nothing), so that tests can stand in
    // for a worker a page took over. Before the first Ask.
    void SetAnswerHookForTesting(std::function<void(std::string* answer)> hook) { answerHook_ = std::move(hook); }
    // Ends the worker at once; a Render under way returns. Any thread.
    void End()
    {
        failed_.store(true);
        child_.End();
    }
    // The process id while it has not been reaped, or -1.
    int Pid() const { return child_.Pid(); }
    // Whether its process has ended since it started (killed from outside while it waited, say).
    bool HasEnded() const { return child_.HasEnded(); }
    // Whether the worker has failed a request (it could not start, crashed, ended, was killed, gave
    // no answer or one that is no answer to the request) or was ended: it does no more work, and
    // its page needs another worker. A refusal of the page is no failure. Any thread.
    bool Failed() const { return failed_.load(); }

private:
    platform::LimitedChild child_;
    HtmlPageRequest request_; // the layout asked for last
    bool sentAhead_ = false;
    std::set<std::string> given_; // pictures the worker holds; Render's only
    std::function<void(std::string* answer)> answerHook_;
    std::atomic<bool> failed_{false};
};
