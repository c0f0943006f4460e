/* picklist: a box showing one of a list of menu items, its records and
   the calls its four source files share (the item model, the painting
   and mouse, the folder population, the legacy forms).  Main thread,
   except for messages from a scheduler thread, which touch no file. */
#ifndef ZEK_PLUGINS_PICKLIST_H
#define ZEK_PLUGINS_PICKLIST_H

#include <string>
#include <vector>

#include "zek/zek.h"

namespace picklist {

enum { PICKLIST_MAXTYPES = 64, PICKLIST_TEXTMAX = 255, PICKLIST_SHOWNMAX = 511, PICKLIST_MAXDEPTH = 64 };
enum { PICKLIST_NORMAL = 1, PICKLIST_SCROLLING = 2, PICKLIST_LABEL = 3, PICKLIST_TOGGLE = 4 };

struct t_ubuitem {
  t_object ob;
  t_atom *atoms;
  int32_t count;
  char *text;
  char checked;
  char disabled;
};

struct t_picklist {
  t_jbox box;
  t_outlet *textout;
  t_outlet *indexout;
  t_outlet *dumpout;
  t_linklist *items;
  int32_t count;
  int32_t current;
  double dragrest;
  t_jrgba bgcolor, bgcolor2, textcolor, textcolor2, framecolor, arrowcolor, arrowbgcolor, hltcolor, discolor,
      togcolor;
  char mode;
  char labelclick;
  char togglestate;
  char arrow, arrowframe, arrowlink;
  char rounded;
  int32_t truncate;
  t_symbol *prefix;
  int32_t prefix_mode;
  char autopopulate;
  int32_t types[PICKLIST_MAXTYPES];
  int32_t typecount;
  int16_t prefixfolder;
  int32_t depth;
  int32_t align;
  char pattrmode;
  char menumode;
  char underline;
  char showdotfiles;
  t_symbol *annotation_name;
  int32_t checkchar;
  t_jsurface *checkimage;
  int32_t import;
};

/* every item in order, in one walk of the list */
std::vector<t_ubuitem *> all_items(t_picklist *x);
/* the item at an index, or null */
t_ubuitem *item_at(t_picklist *x, long index);
/* the text of atoms as an item holds it; disabled when in parentheses */
std::string atoms_to_text(long ac, const t_atom *av, bool *disabled);
/* the text shown for an item's text (parenthesis wrappers removed) */
std::string shown_text(const char *text);
/* appends an item (with the import flag's dash rule), no report */
void add_item(t_picklist *x, long ac, const t_atom *av);
/* removes every item, no report */
void clear_items(t_picklist *x);
void report_items(t_picklist *x);
void report_modified(t_picklist *x);
/* selects an index; report: notify "modified" */
void doint(t_picklist *x, long index, bool report);
/* sends out the current item, then its index, then notifies "bang" */
void bang(t_picklist *x);
/* "set" with atoms */
void set(t_picklist *x, long ac, t_atom *av);
/* the toggle state set, reported and sent out as "toggle" does */
void toggle_to(t_picklist *x, long state, bool report, bool output);
void update_arrow_attrs(t_picklist *x);

/* painting and mouse */
void paint_initclass(t_class *c);
void setcheck_update(t_picklist *x, long code);
/* UTF-8 of a Unicode scalar value; false for surrogates, negatives and
   values above 0x10FFFF */
bool int2utf8(long code, char *out);

/* folders */
void folder_initclass(t_class *c);
void dopopulate(t_picklist *x);
/* a type code from a symbol's first four characters, blank-padded */
int32_t type_from_symbol(t_symbol *s);

/* legacy forms */
void legacy_initclass(t_class *c);
/* the "ancient" items, split at commas */
void add_ancient(t_picklist *x, long ac, t_atom *av);

extern t_symbol *ps_empty, *ps_none, *ps_toggle, *ps_backdash, *ps_dash, *ps_separator, *ps_comma, *ps_items,
    *ps_emptyitems, *ps_folder, *ps_modified, *ps_poundX, *ps_populate;

}  // namespace picklist

#endif
