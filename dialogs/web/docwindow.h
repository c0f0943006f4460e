/* The documentation window's parts shared between its files: the
   related-pages table (docwindow_related.cpp) and the search results
   page (docwindow_search.cpp).  Main thread. */
#ifndef ZEK_DIALOGS_WEB_DOCWINDOW_H
#define ZEK_DIALOGS_WEB_DOCWINDOW_H

#include <functional>
#include <string>
#include <vector>

#include "zek/zek.h"
#include "zek/zek_jweb.h"

namespace zek::docs {

struct RelatedEntry {
  t_symbol *name;
  t_symbol *title; /* or null */
  t_symbol *file;  /* patch file, or null */
};

struct RelatedList {
  std::vector<RelatedEntry> entries;
  t_symbol *suffix = nullptr;
  bool hasFiles = false;
  long flags = 0; /* bit 0: every page has a help patcher named after it */
};

/* what the head of a page (its first 2 KB) says of it */
struct PageInfo {
  bool hasTitle = false, hasFile = false, isPrivate = false;
  std::string title, file;
};
PageInfo page_info(const std::string &head, const char *titlekey, const char *filekey);

/* builds the lists from a documentation folder (the "docs" folder) */
void related_build(const std::string &docsFolder);
void related_clear();
bool related_built();
const RelatedList *related_lookup(const std::string &key);
/* whether a comes before b in a related list */
bool related_before(const RelatedEntry &a, const RelatedEntry &b);
/* refpages|zek-ref for a URL ending in docs/refpages/zek-ref/metro.zekref.xml;
   empty when the URL names no documentation page */
std::string related_key(const std::string &url);
/* the patch a page opens ("metro.zekhelp" or the entry's file); empty when none */
std::string related_patch(const std::string &url);
/* the documentation web site's address of a local page; empty when none */
std::string docs_web_address(const std::string &url, const std::string &host);

/* the rows of one role's query: name, file name and content (help
   patchers: no content) */
struct SearchRows {
  std::vector<std::vector<std::string>> rows;
};
enum { ROLE_VIGNETTE, ROLE_TUTORIAL, ROLE_REFFILE, ROLE_HELPFILE, ROLE_COUNT };

/* the "file://" URL of a file found in the search path, or false */
using FileToURL = std::function<bool(const std::string &file, std::string &url)>;

std::string html_escape(const std::string &text);
std::string search_snippet(const std::string &content, const std::string &text);
/* the results page, one line feed after every line */
std::vector<std::string> results_page(const std::string &text, const SearchRows (&roles)[ROLE_COUNT],
                                      const FileToURL &tourl);
/* writes the page into the per-user results folder under a name of its
   own, never through a link; the full path, or empty after posting */
std::string write_results(const std::vector<std::string> &lines, long number, const std::string &folder);
/* the per-user temporary tree that results pages live in (made 0700) */
std::string results_folder();
/* runs the four queries on a "sqlite" object and shows nothing on failure */
bool run_search(const std::string &text, SearchRows (&roles)[ROLE_COUNT]);

/* the rectangle windows of a kind open at (a kind without its own: the
   document one) */
void kind_rect(t_symbol *kind, double out[4]);
/* a documentation window's patcher view, or null */
t_object *docwindow_view(void *docwindow);

}  // namespace zek::docs

#endif
