/* Private: the data view's records, the interface through which the model
   reaches its view components, and the prototypes of the client methods
   that the data view calls through the untyped call (so that caller and
   client agree on where doubles and pointers go). */
#ifndef ZEK_TOOLWINDOWS_JDATAVIEW_PRIVATE_H
#define ZEK_TOOLWINDOWS_JDATAVIEW_PRIVATE_H

#include <vector>

#include "zek/zek.h"
#include "zek/zek_jdataview.h"


struct hashtab;
struct _qelem;

namespace zek {

/* What the model asks of one view component.  The toolkit's component
   implements it; tests put a recording one in the list.  Answers marked
   "none" mean the component has no such part (no table, no bar). */
class DataViewComponentIface {
 public:
  virtual ~DataViewComponentIface() = default;
  virtual void handleNotification(t_jdataview *dv, t_symbol *name, void *data) = 0;
  virtual void patchervis(t_object *pv) = 0;
  virtual void patcherinvis(t_object *pv) = 0;
  virtual t_object *getPatcherView() = 0;
  virtual void deferredInitHack() = 0;
  /* the id of the column shown at index n, 0 when none */
  virtual long getColumnIdOfIndex(long n, long onlyvisible) = 0;
  virtual void appendColumnInfo(struct _dictionary *d) = 0;
  virtual long getSortColumn() = 0;
  virtual void selectAll() = 0;
  virtual void deselectAll() = 0;
  virtual long selectedRowCount() = 0;
  /* row references in display order; an empty vector when none */
  virtual std::vector<void *> selectedRows() = 0;
  virtual std::vector<void *> allRows() = 0;
  /* false when the component shows no table */
  virtual bool selectRowInView(long row) = 0;
  virtual bool scrollToCell(long row, long colid) = 0;
  /* false when the component has no such scroll bar or viewport */
  virtual bool getScrollValues(bool vertical, double *min, double *max, double *start, double *size) = 0;
  virtual bool setScrollValues(bool vertical, double start, double size) = 0;
  virtual bool setScrollBarsShown(bool vertical, bool horizontal) = 0;
  virtual char enableCellTextMenu(bool enable) = 0;
  virtual void cellCut() = 0;
  virtual void cellCopy() = 0;
  virtual void cellPaste() = 0;
  virtual void cellClear() = 0;
};

/* Makes the component for a patcher view; installed by the view layer
   (and by tests).  Without a factory no view shows a data view. */
typedef DataViewComponentIface *(*DataViewComponentFactory)(t_jdataview *dv, t_object *pv);
void dataview_setcomponentfactory(DataViewComponentFactory f);

}  // namespace zek

struct _jcolumn {
  t_object c_ob;
  t_symbol *c_name;
  t_object *c_dataview;
  long c_id;
  long c_width;
  long c_maxwidth;
  long c_minwidth;
  char c_autosize;
  t_symbol *c_label;
  t_symbol *c_customsort;
  char c_overridesort;
  t_symbol *c_custompaint;
  t_symbol *c_valuemsg;
  t_symbol *c_beginchangemsg;
  t_symbol *c_endchangemsg;
  t_symbol *c_rowcomponentmsg;
  t_symbol *c_custommenu_setmsg;
  t_symbol *c_custommenu_resultmsg;
  char c_sortable;
  long c_initiallysorted;
  long c_sortdirection;
  long c_component;
  char c_canhide;
  char c_hidden;
  char c_numeric;
  char c_draggable;
  char c_casesensitive;
  void *c_reference;
  double c_indentspacing;
  t_symbol *c_insertbefore;
  t_symbol *c_cellcluemsg;
  t_symbol *c_celltextcolormsg;
  t_symbol *c_celltextstylemsg;
};

struct _ncentry {
  char n_text[32];
  void *n_rowref;
};

struct _jdataview {
  t_object d_ob;
  std::vector<zek::DataViewComponentIface *> *d_components;
  t_object *d_client;
  struct hashtab *d_colname;
  struct hashtab *d_colid;
  t_linklist *d_columns;
  t_indexmap *d_rowmap;
  long d_numcols;
  double d_rowheight;
  char d_autoheight;
  t_jrgba d_rowcolor1;
  t_jrgba d_rowcolor2;
  t_jrgba d_selectcolor;
  t_jrgba d_bordercolor;
  char d_bordercolorset;
  char d_canselectmultiple;
  char d_cancopy;
  char d_canpaste;
  long d_inset;
  char d_autosizeright;
  char d_autosizebottom;
  char d_dragenabled;
  t_symbol *d_fontname;
  double d_fontsize;
  t_symbol *d_colheadercluemsg;
  char d_autosizerightcolumn;
  char d_customselectcolor;
  struct _qelem *d_qelem;
  double d_colheaderheight;
  char d_drawgrid;
  long d_rowinset[2];
  long d_borderthickness;
  char d_keyfocusable;
  char d_enabledeletekey;
  char d_usegradient;
  char d_inchange;
  char d_horizscrollvisible;
  char d_vertscrollvisible;
  char d_scrollvisibilityset;
  char d_overridefocus;
  char d_usesystemfont;
  t_jcolumn *d_searchcolumn;
  t_jcolumn *d_returnkeycolumn;
  std::vector<_ncentry> *d_navcache;
  char d_usecharheight;
  /* columns taken out by jdataview_deletecolumn, freed with the data view */
  std::vector<t_jcolumn *> *d_deleted;
};

/* Client methods with doubles or several outputs, as the client defines
   them and the data view calls them. */
typedef long (*jdataview_containersizechange_fn)(t_object *client, double width, double height,
                                                 double *newwidth, double *newheight, long autoright,
                                                 long autobottom);
typedef void (*jdataview_clientpaint_fn)(t_object *client, t_object *pv, t_symbol *colname, void *rowref,
                                         double width, double height, long selected);
/* a custom sort message is used as the compare function itself */
typedef long (*jdataview_compare_fn)(void *a, void *b);

#endif
