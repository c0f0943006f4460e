/* The patcher symbol list every box bundle interns when it loads: 188
   symbols in a fixed order, each in a global ps_<text> ("position" in
   ps_jp_position, "set" in ps__set).  Each bundle carries its own copy;
   none depends on the host's list.  Main thread, from main. */
#ifndef ZEK_PLUGINS_COMMON_JPATCHER_SYMS_H
#define ZEK_PLUGINS_COMMON_JPATCHER_SYMS_H

#include "zek/zek.h"

/* X(global suffix, text), in the order of interning */
#define JPATCHER_SYMS(X) \
  X(key_return, "key_return") \
  X(key_enter, "key_enter") \
  X(key_spacebar, "key_spacebar") \
  X(key_leftarrow, "key_leftarrow") \
  X(key_rightarrow, "key_rightarrow") \
  X(key_uparrow, "key_uparrow") \
  X(key_downarrow, "key_downarrow") \
  X(key_home, "key_home") \
  X(key_end, "key_end") \
  X(key_pageup, "key_pageup") \
  X(key_pagedown, "key_pagedown") \
  X(key_backspace, "key_backspace") \
  X(key_clear, "key_clear") \
  X(key_delete, "key_delete") \
  X(key_tab, "key_tab") \
  X(key_insert, "key_insert") \
  X(key_esc, "key_esc") \
  X(key_backslash, "key_backslash") \
  X(key_vertbar, "key_vertbar") \
  X(key_grave, "key_grave") \
  X(key_tilde, "key_tilde") \
  X(key_optionspace, "key_optionspace") \
  X(key_helpkey, "key_helpkey") \
  X(object, "object") \
  X(patcher, "patcher") \
  X(jpatcher, "jpatcher") \
  X(jpatchline, "jpatchline") \
  X(patcherview, "patcherview") \
  X(juiobject, "juiobject") \
  X(patchernotify, "patchernotify") \
  X(boxnotify, "boxnotify") \
  X(linenotify, "linenotify") \
  X(user, "user") \
  X(rect, "rect") \
  X(free, "free") \
  X(imbed, "imbed") \
  X(unimbed, "unimbed") \
  X(snaptogrid, "snaptogrid") \
  X(invis, "invis") \
  X(toolbarvisible, "toolbarvisible") \
  X(newobject, "newobject") \
  X(redraw, "redraw") \
  X(textchanged, "textchanged") \
  X(grabfocus, "grabfocus") \
  X(bfixwidth, "bfixwidth") \
  X(fontchanged, "fontchanged") \
  X(linechanged, "linechanged") \
  X(box, "box") \
  X(count, "count") \
  X(locked, "locked") \
  X(firstobject, "firstobject") \
  X(lastobject, "lastobject") \
  X(firstline, "firstline") \
  X(firstview, "firstview") \
  X(title, "title") \
  X(name, "name") \
  X(filepath, "filepath") \
  X(filename, "filename") \
  X(dirty, "dirty") \
  X(bglocked, "bglocked") \
  X(bghidden, "bghidden") \
  X(fghidden, "fghidden") \
  X(font, "font") \
  X(bgcolor, "bgcolor") \
  X(gridsize, "gridsize") \
  X(controller, "controller") \
  X(zekclass, "zekclass") \
  X(parentclass, "parentclass") \
  X(parentpatcher, "parentpatcher") \
  X(toppatcher, "toppatcher") \
  X(scrolloffset, "scrolloffset") \
  X(scrollorigin, "scrollorigin") \
  X(wind, "wind") \
  X(noedit, "noedit") \
  X(collective, "collective") \
  X(cansave, "cansave") \
  X(newdefault, "newdefault") \
  X(connect, "connect") \
  X(hiddenconnect, "hiddenconnect") \
  X(disconnect, "disconnect") \
  X(apply, "apply") \
  X(applydeep, "applydeep") \
  X(applyif, "applyif") \
  X(applydeepif, "applydeepif") \
  X(remove, "remove") \
  X(getnamed, "getnamed") \
  X(getlogical, "getlogical") \
  X(bringtofront, "bringtofront") \
  X(sendtoback, "sendtoback") \
  X(unlockedinteraction, "unlockedinteraction") \
  X(presentation_rect, "presentation_rect") \
  X(patching_rect, "patching_rect") \
  X(jp_position, "position") \
  X(presentation_position, "presentation_position") \
  X(patching_position, "patching_position") \
  X(size, "size") \
  X(presentation_size, "presentation_size") \
  X(patching_size, "patching_size") \
  X(hint, "hint") \
  X(fontname, "fontname") \
  X(fontsize, "fontsize") \
  X(fontface, "fontface") \
  X(textcolor, "textcolor") \
  X(hidden, "hidden") \
  X(nextobject, "nextobject") \
  X(prevobject, "prevobject") \
  X(varname, "varname") \
  X(id, "id") \
  X(canhilite, "canhilite") \
  X(zorder, "zorder") \
  X(color, "color") \
  X(background, "background") \
  X(ignoreclick, "ignoreclick") \
  X(drawfirstin, "drawfirstin") \
  X(outline, "outline") \
  X(growy, "growy") \
  X(growboth, "growboth") \
  X(nogrow, "nogrow") \
  X(drawinlast, "drawinlast") \
  X(transparent, "transparent") \
  X(mousedragdelta, "mousedragdelta") \
  X(textfield, "textfield") \
  X(opaque, "opaque") \
  X(useimagebuffer, "useimagebuffer") \
  X(message, "message") \
  X(help, "help") \
  X(subpatcher, "subpatcher") \
  X(understands, "understands") \
  X(startpoint, "startpoint") \
  X(endpoint, "endpoint") \
  X(pending, "pending") \
  X(nummidpoints, "nummidpoints") \
  X(midpoints, "midpoints") \
  X(box1, "box1") \
  X(outletnum, "outletnum") \
  X(box2, "box2") \
  X(inletnum, "inletnum") \
  X(boundingbox, "boundingbox") \
  X(straightthresh, "straightthresh") \
  X(straightstart, "straightstart") \
  X(straightend, "straightend") \
  X(nextline, "nextline") \
  X(visible, "visible") \
  X(presentation, "presentation") \
  X(zoomfactor, "zoomfactor") \
  X(nextview, "nextview") \
  X(jgraphics, "jgraphics") \
  X(insertsegment, "insertsegment") \
  X(removesegment, "removesegment") \
  X(setmidpoint, "setmidpoint") \
  X(completeconnection, "completeconnection") \
  X(focusgained, "focusgained") \
  X(focuslost, "focuslost") \
  X(key, "key") \
  X(keyfilter, "keyfilter") \
  X(mouseenter, "mouseenter") \
  X(mousemove, "mousemove") \
  X(mousedown, "mousedown") \
  X(mousedrag, "mousedrag") \
  X(mouseup, "mouseup") \
  X(mousedoubleclick, "mousedoubleclick") \
  X(mousewheel, "mousewheel") \
  X(mouseleave, "mouseleave") \
  X(dropfiles, "dropfiles") \
  X(moved, "moved") \
  X(resized, "resized") \
  X(vis, "vis") \
  X(owner, "owner") \
  X(textmargins, "textmargins") \
  X(editonclick, "editonclick") \
  X(selectallonedit, "selectallonedit") \
  X(noactivate, "noactivate") \
  X(readonly, "readonly") \
  X(wordwrap, "wordwrap") \
  X(useellipsis, "useellipsis") \
  X(autoscroll, "autoscroll") \
  X(wantsreturn, "wantsreturn") \
  X(autofixwidth, "autofixwidth") \
  X(emptytext, "emptytext") \
  X(red, "red") \
  X(green, "green") \
  X(blue, "blue") \
  X(alpha, "alpha") \
  X(rgba, "rgba") \
  X(_set, "set") \
  X(defaultname, "defaultname") \
  X(varname_set, "varname_set") \
  X(varname_unset, "varname_unset")

/* In the plug-ins' own namespace: a test that links the list beside the
   host sees no clash with the host's globals of the same names. */
namespace ext {

// Turns one list entry into one extern declaration by pasting the suffix onto ps_. X(jp_position,
// "position") becomes extern t_symbol *ps_jp_position, and X(_set, "set") becomes ps__set with two
// underscores, because the suffix brings its own. The suffix must therefore be able to end a C++
// identifier, while the text may be any string and plays no part here; it is used only when the
// .cpp builds its text table. The macro is undefined straight after use so that its name does not
// leak into the files that include this header.
#define JPATCHER_SYMS_DECLARE(g, text) extern t_symbol *ps_##g;
// Only declares; the definitions, the address table and the texts come from expanding the same
// list in the .cpp, so a new symbol needs one new X line and a matching change to
// JPATCHER_SYMS_COUNT. Each line but the last must end in a backslash, or the list is cut short
// there. An entry put in the middle shifts the table index of those after it. A repeated suffix
// passes here, since extern declarations may repeat, but fails as a redefinition in the .cpp. The
// pointers are null until jpatcher_syms_init has run, so code that compares against them must run
// later.
JPATCHER_SYMS(JPATCHER_SYMS_DECLARE)
#undef JPATCHER_SYMS_DECLARE

enum { JPATCHER_SYMS_COUNT = 188 };

/* Interns the list once per bundle; later calls change nothing. */
void jpatcher_syms_init();

/* The globals in the order of interning, for checks of the list. */
t_symbol **const *jpatcher_syms_table();

}  // namespace ext

#endif
