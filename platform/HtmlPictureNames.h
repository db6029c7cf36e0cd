// HtmlPictureNames: the pictures a page's markup names, found by the client itself in the markup it
// fetched, so that what the page worker answers (a process a page may have taken over) never
// decides alone which addresses the client reaches: the worker may only pick among these. The
// scan is one pass over the markup without the page renderer, and takes every place the renderer
// asks for a picture: an img element's src, a background attribute, and each url() in a style
// element or a style attribute (backgrounds, list markers, generated content), resolved as the
// renderer resolves them, against the page's address and against the address its base elements
// make. It errs towards naming more: a url() in a rule that no element matches is named too. Any
// thread; no state.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

namespace platform {

// No address longer than this is named (nor fetched), and no more than kMaxHtmlPictureNames
// different references of a page (in page order), so that a page of half a megabyte of references
// against a long base makes no more than a few MiB of addresses.
constexpr std::size_t kMaxHtmlPictureAddressBytes = 2048;
constexpr std::size_t kMaxHtmlPictureNames = 1024;

// The addresses the UTF-8 markup of the page at base names as pictures, resolved (ResolveHtmlUrl in
// HtmlDocument.h); only what resolves to an address at all.
std::set<std::string> HtmlPictureNames(std::string_view html, const std::string& base);

} // namespace platform
