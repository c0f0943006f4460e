/* The web view box "jweb" shared between its files: the record, the
   request and product-scheme entry points, the history (jweb_history.cpp)
   and the view component's calls back into the box.  Main thread. */
#ifndef ZEK_DIALOGS_WEB_JWEB_H
#define ZEK_DIALOGS_WEB_JWEB_H

#include <string>
#include <vector>

#include "zek/zek.h"
#include "zek/zek_jweb.h"

/* the pending-operation codes of a walk over the views */
enum {
  JWEB_NOTHING = 0,
  JWEB_NAVIGATE = 1,
  JWEB_BACK = 2,
  JWEB_FORWARD = 3,
  JWEB_RELOAD = 4,
  JWEB_SHOW = 5,
  JWEB_HIDE = 6,
  JWEB_FINDNEXT = 7,
  JWEB_FINDPREV = 8,
  JWEB_COPY = 9,
};

typedef struct _jweb {
  t_jbox j_box;
  t_outlet *j_outlet;
  t_symbol *j_url;       /* attribute "url" */
  t_symbol *j_loadedurl; /* what the views were last told while painting */
  t_symbol *j_title;
  t_linklist *j_views; /* the view components; not owned */
  char j_pendingop;
  char j_scrollbars;
  char j_res_report;
  char j_autosize;
  double j_rightmargin;
  double j_bottommargin;
  t_linklist *j_history;   /* entries, newest first; owned */
  t_linklist *j_backstack; /* URL symbols, newest first */
  int32_t j_backpos;
  char j_pushnext;
  t_symbol *j_prevurl;
  t_symbol *j_prevtitle;
  t_symbol *j_pendingurl;
  char j_patcher_title;
  t_symbol *j_patcher_title_prefix;
  char j_enablefind;
  t_object *j_findview;
  char *j_findtext;
} t_jweb;

typedef struct _jweb_history {
  t_object h_ob;
  t_symbol *url;
  t_symbol *title;
  int32_t views;
  uint32_t last_access; /* seconds since 1904: past 2040 a signed field goes negative */
} t_jweb_history;

void jweb_read(t_jweb *x, t_symbol *url);
void jweb_zekmessage(t_jweb *x, long flag, const char *text);
void make_atom(t_atom *a, const char *text);
/* the atoms of a link's text, split at each "/" that is neither first nor
   after a backslash, each piece percent-decoded */
std::vector<t_atom> jweb_link_atoms(const char *text);
void jweb_getmargins(void *component, t_jweb *x);

/* the history's entry points */
t_jweb_history *jweb_history_add(t_jweb *x, std::string &text, t_symbol *title);
t_symbol *jweb_history_back(t_jweb *x);
t_symbol *jweb_history_forward(t_jweb *x);
void jweb_history_canback(t_jweb *x, char *can);
void jweb_history_canforward(t_jweb *x, char *can);
void jweb_history_get(t_jweb *x);
void jweb_history_write(t_jweb *x, t_symbol *s, long ac, t_atom *av);
void jweb_history_freeall(t_jweb *x);

/* the box's callbacks the view component hands to the bridge */
void jweb_titlecallback(void *box, const char *title);
void jweb_historycallback(void *box, const char *url);
void jweb_errorcallback(void *box, const char *description);
void jweb_resourcecallback(void *box, long count, long completed, long failed);
void jweb_zekurlcallback(void *box, long flag, const char *text);

#endif
