/* imgbox: shows a raster picture, an SVG drawing, a picture embedded in
   the patcher or a surface handed over by other code, at its own size
   with an offset, stretched to the box or into a destination rectangle.
   Invariants: at most one of surface and svg is set; the embedded bytes,
   when held, are the encoding of the picture shown (a new load drops
   them); a surface is held by reference, so its giver may keep it.
   Loads run on the main thread (deferred from any other). */
#include <cstddef>
#include <cstring>
#include <strings.h>

#include "plugins/common/ext_common.h"
#include "zek/zek_jdrag.h"
#include "patcher/records/jbox_calls.h"
#include "plugins/common/jpatcher_syms.h"
#include "plugins/common/uibox.h"
#include "plugins/imgbox/imgbox_data.h"
#include "zek/zek_patcherview.h"

using namespace ext;
using namespace imgbox;

namespace {

// Shows one picture in a patcher box, held either as a pixel surface or as an SVG. The read
// messages and the pic attribute both defer to load, which builds the new picture before it drops
// the old one. A saved patcher brings its picture in through decode_embedded or take_old_picture
// while the box is built. Paint then places a surface by source, destrect, autofit and the
// offsets, while an SVG uses only autofit and the offsets. On save, jsave writes the encoded bytes
// back, encoding the surface first when none are held.
enum {
  IMGBOX_BOXCLASSFLAGS = JBOX_FLAG20,
  IMGBOX_BOXFLAGS =
      JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_FLAG3 | JBOX_GROWBOTH | JBOX_HILITE | JBOX_FLAG10
};
enum { IMGBOX_MOD_COMMAND = 1, IMGBOX_MOD_SHIFT = 2 };
enum { IMGBOX_CURSOR_ARROW = 1, IMGBOX_CURSOR_DRAGGING = 7 };
enum { IMGBOX_NAME_MAX = 2047 };

struct t_jimgbox {
  t_jbox box;
  t_jsurface *surface;
  t_jsvgimage *svg;
  // The whole surface in pixels, set by take_surface; noscale copies it back into destrect.
  t_rect source;
  char autofit;
  // x, y, width and height in box coordinates, used for surfaces while autofit is 0.
  double destrect[4];
  double xoffset, yoffset;
  // The last mouse point, meaningful only while dragging is 1.
  double lastx, lasty;
  int32_t dragging;
  t_symbol *pic;
  // The default folder at the time the box was made, the first place tried when the file search
  // finds nothing.
  int16_t defaultpath;
  // The folder of the last file loaded, tried after defaultpath; 0 means there is none yet.
  int16_t filepath;
  // Borrowed from the saved dictionary during construction only; decode_embedded clears it and
  // never frees it.
  t_object *data;
  char embed;
  // Encoded bytes owned by the box, kept so that saving again writes them as they are instead of
  // encoding the surface each time.
  void *embedded;
  int32_t embeddedcount;
  double alpha;
  t_symbol *embeddedformat;
};

t_class *s_imgbox_class;
// Compared by pointer, which works because gensym returns the same symbol for the same text.
t_symbol *ps_none, *ps_read, *ps_readany, *ps_pict, *ps_png, *ps_poundK, *ps_imagefile, *ps_empty;

// Also runs when nothing is held. The format goes back to the empty symbol, not to null, which is
// the state jimgbox_new starts from.
void drop_embedded(t_jimgbox *x) {
  if (x->embedded) sysmem_freeptr(x->embedded);
  x->embedded = nullptr;
  x->embeddedcount = 0;
  x->embeddedformat = ps_empty;
}

// Destroying the surface gives back only the box's reference, so the pixels live on while another
// holder has one. Both pointers must end null because paint picks what to draw by testing them.
void drop_picture(t_jimgbox *x) {
  if (x->surface) jgraphics_surface_destroy(x->surface);
  if (x->svg) jsvg_destroy(x->svg);
  x->surface = nullptr;
  x->svg = nullptr;
}

void set_dest(t_jimgbox *x, const t_rect &r) {
  x->destrect[0] = r.x;
  x->destrect[1] = r.y;
  x->destrect[2] = r.width;
  x->destrect[3] = r.height;
}

/* a surface the box now shows, with the rectangles it is drawn from */
void take_surface(t_jimgbox *x, t_jsurface *s) {
  drop_picture(x);
  x->surface = s;
  // A 640 by 480 surface gives source and destrect {0, 0, 640, 480}, so it is drawn at its own
  // size unless autofit is set. Any destination rectangle set before is overwritten.
  x->source = {0, 0, (double)jgraphics_image_surface_get_width(s), (double)jgraphics_image_surface_get_height(s)};
  set_dest(x, x->source);
}

bool is_svg_name(const char *name) {
  size_t n = strlen(name);
  // The name needs at least one character before the extension: "a.SVG" has five characters and
  // matches, ".svg" has four and does not.
  return n > 4 && strcasecmp(name + n - 4, ".svg") == 0;
}

/* The load of a picture file, from a message or from the "pic" setter. */
void load(t_jimgbox *x, t_symbol *s, long ac, t_atom *av) {
  char name[ZEK_PATH_CHARS] = "";
  short path = 0;
  // Without a symbol as first argument the user is asked for a file; with one, the name is
  // searched for.
  if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL) {
    long count = 0;
    long *types = nullptr;
    char alloc = 0;
    t_fourcc list[64];
    short n = 0;
    // For readany the list stays empty, so the dialog is given a null list and a count of 0, with
    // no types to filter by.
    if (s != ps_readany) {
      jgraphics_getfiletypes(x, &count, &types, &alloc);
      for (long i = 0; i < count && i < 64 && types; i++) list[n++] = (t_fourcc)types[i];
      // The types are freed only when the callee reports that it allocated them; otherwise the
      // memory is not ours.
      if (alloc && types) sysmem_freeptr(types);
    }
    t_fourcc type = 0;
    // A non-zero result ends the load here, with the current picture, pic and filepath untouched.
    if (open_dialog(name, &path, &type, n ? list : nullptr, n)) return;
  } else {
    t_symbol *given = atom_getsym(av);
    if (!given || given == ps_none || !given->s_name) return;
    if (strlen(given->s_name) > IMGBOX_NAME_MAX) return;
    strncpy_zero(name, given->s_name, sizeof name);
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0)) {
      t_fileinfo info;
      // The search had the buffer to write in, so the given name is copied afresh before the two
      // known folders are tried. If neither holds the file, the load ends without a message.
      strncpy_zero(name, given->s_name, sizeof name);
      if (!path_fileinfo(name, x->defaultpath, &info)) path = x->defaultpath;
      else if (x->filepath && !path_fileinfo(name, x->filepath, &info)) path = x->filepath;
      else return;
    }
  }
  if (is_svg_name(name)) {
    // The new drawing is made before the old picture is dropped, so a file that fails to load
    // leaves the box showing what it had.
    t_jsvgimage *svg = jsvg_create_from_file(name, path);
    if (!svg) {
      object_error((t_object *)x, "can't load file %s", name);
      return;
    }
    drop_picture(x);
    x->svg = svg;
  } else {
    t_jsurface *surface = jgraphics_image_surface_create_from_file(name, path);
    if (!surface) {
      object_error((t_object *)x, "can't load file %s", name);
      return;
    }
    take_surface(x, surface);
  }
  /* the bytes of the picture before would otherwise be saved for this one */
  drop_embedded(x);
  // This is the name as the search or dialog left it; pic_deferred puts back the symbol that was
  // set when the two differ.
  x->pic = gensym(name);
  x->filepath = path;
  jbox_redraw(&x->box);
}

// The message name travels along in s, because load treats readany differently from read and pict.
void jimgbox_read(t_jimgbox *x, t_symbol *s, long ac, t_atom *av) {
  defer(x, (method)load, s, (short)ac, av);
}

/* deferred like "read": a load must never run beside the paint */
void pic_deferred(t_jimgbox *x, t_symbol *, long ac, t_atom *av) {
  load(x, ps_read, ac, av);
  // Runs even when the load gave up, so the attribute reads back what was set whether or not a
  // file was found.
  if (ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL && atom_getsym(av) != x->pic) x->pic = atom_getsym(av);
}

// Nothing is stored yet when this returns: pic changes once the deferred call runs, and a missing
// file cannot be reported through the result.
t_zek_err jimgbox_setpic(t_jimgbox *x, void *, long ac, t_atom *av) {
  defer(x, (method)pic_deferred, ps_read, (short)ac, av);
  return 0;
}

t_zek_err jimgbox_setautofit(t_jimgbox *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  char v = (char)atom_getlong(av);
  // The offsets are cleared only when the mode really changes. With autofit 1 and an xoffset of
  // 20, sending 1 again keeps the 20, while sending 0 resets it.
  if (v != x->autofit) {
    x->autofit = v;
    x->xoffset = x->yoffset = 0;
  }
  jbox_redraw(&x->box);
  return 0;
}

t_zek_err jimgbox_setxoffset(t_jimgbox *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  // The value is rounded to float precision before it is stored as a double; the offset message
  // stores its doubles unrounded.
  x->xoffset = (float)atom_getfloat(av);
  jbox_redraw(&x->box);
  return 0;
}

t_zek_err jimgbox_setyoffset(t_jimgbox *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->yoffset = (float)atom_getfloat(av);
  jbox_redraw(&x->box);
  return 0;
}

t_zek_err jimgbox_setdestrect(t_jimgbox *x, void *, long ac, t_atom *av) {
  if (ac < 4 || !av) return 0;
  for (int i = 0; i < 4; i++) x->destrect[i] = (float)atom_getfloat(av + i);
  // Paint ignores destrect while autofit is set, so a rectangle with any size switches autofit
  // off. All zeros leave autofit as it was.
  if (x->destrect[2] != 0 || x->destrect[3] != 0) x->autofit = 0;
  jbox_redraw(&x->box);
  return 0;
}

// Back to own size at the top left corner: a surface gets its full source rectangle as
// destination, and an SVG is unscaled once autofit is 0.
void jimgbox_noscale(t_jimgbox *x) {
  x->xoffset = x->yoffset = 0;
  x->autofit = 0;
  set_dest(x, x->source);
  jbox_redraw(&x->box);
}

// The values replace the offset and are not added to it: sending 10 5 twice leaves 10 5.
void jimgbox_offset(t_jimgbox *x, double dx, double dy) {
  x->xoffset = dx;
  x->yoffset = dy;
  jbox_redraw(&x->box);
}

void jimgbox_rect(t_jimgbox *x, double l, double t, double w, double h) {
  x->destrect[0] = l;
  x->destrect[1] = t;
  x->destrect[2] = w;
  x->destrect[3] = h;
  if (w != 0 || h != 0) x->autofit = 0;
  jbox_redraw(&x->box);
}

// Accepts the matrix message with any arguments and does nothing with them.
void jimgbox_nothing(t_jimgbox *, t_symbol *, long, t_atom *) {}
void jimgbox_scalemode(t_jimgbox *, t_atom_long) {}

void jimgbox_mousedown(t_jimgbox *x, t_object *view, t_pt pt, long modifiers) {
  // Both modifiers are needed to start a drag: the mask is 3, so modifiers of 1 or 2 return here,
  // while 3 or 7 go on.
  if ((modifiers & (IMGBOX_MOD_COMMAND | IMGBOX_MOD_SHIFT)) != (IMGBOX_MOD_COMMAND | IMGBOX_MOD_SHIFT)) return;
  x->dragging = 1;
  x->lastx = pt.x;
  x->lasty = pt.y;
  jmouse_setcursor(view, (t_object *)x, IMGBOX_CURSOR_DRAGGING);
}

void jimgbox_mousedrag(t_jimgbox *x, t_object *, t_pt pt, long) {
  if (!x->dragging) return;
  // Each event adds the movement since the one before. A press at x 100 followed by drags to 104
  // and 103 adds 4, then -1, so the offset grows by 3 in all.
  x->xoffset += pt.x - x->lastx;
  x->yoffset += pt.y - x->lasty;
  jbox_redraw(&x->box);
  x->lastx = pt.x;
  x->lasty = pt.y;
}

void jimgbox_mouseup(t_jimgbox *x, t_object *view, t_pt, long) {
  if (!x->dragging) return;
  x->dragging = 0;
  jmouse_setcursor(view, (t_object *)x, IMGBOX_CURSOR_ARROW);
}

/* Other code hands over its surface: the box holds a reference of its
   own, which it gives back when replaced, cleared or freed. */
void jimgbox_surfacebuffer(t_jimgbox *x, t_jsurface *s) {
  if (!s) return;
  // The reference must come before take_surface, which destroys the box's hold on the old surface:
  // if s is the one already shown, that could otherwise free it.
  jgraphics_surface_reference(s);
  take_surface(x, s);
  drop_embedded(x);
  // Such a surface comes with no file to load again, so embedding is switched on to let jsave
  // write its pixels.
  x->embed = 1;
  jbox_redraw(&x->box);
}

// Gives back the box's own reference and leaves an SVG alone. Afterwards jsave writes nothing,
// since it needs a surface.
void jimgbox_clearsurfacebuffer(t_jimgbox *x) {
  if (x->surface) jgraphics_surface_destroy(x->surface);
  x->surface = nullptr;
}

// Gives the same list load offers in its dialog. The asker frees *types when *alloc is set, as
// load does.
void jimgbox_getfiletypes(t_jimgbox *x, long *count, long **types, char *alloc) {
  jgraphics_getfiletypes(x, count, types, alloc);
}

long jimgbox_acceptsdrag_unlocked(t_jimgbox *x, t_object *drag, t_object *) {
  if (!jdrag_matchdragrole(drag, ps_imagefile, 0)) return 0;
  // The drop is tied to the read message, so a dropped file takes the same path through load as a
  // typed name.
  jdrag_box_add(drag, (t_object *)x, ps_read);
  return 1;
}

void jimgbox_paint(t_jimgbox *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_rect r;
  if (!g || jbox_get_rect_for_view((t_object *)x, view, &r)) return;
  const double w = r.width, h = r.height;
  // The outline shows only in an unlocked view. It comes before the alpha test, so a fully
  // transparent picture can still be found while editing.
  if (!patcherview_get_locked(view)) {
    jgraphics_set_source_shared(g, 0);
    jgraphics_set_line_width(g, 1);
    jgraphics_rectangle(g, 0, 0, w, h);
    jgraphics_stroke(g);
  }
  if (x->alpha == 0) return;
  if (x->surface) {
    jgraphics_set_source_rgba(g, 1, 1, 1, x->alpha);
    // The offset moves the result in both modes: with autofit in a 200 by 100 box, an xoffset of
    // 10 gives {10, 0, 200, 100}.
    t_rect dst = x->autofit ? t_rect{0, 0, w, h} : t_rect{x->destrect[0], x->destrect[1], x->destrect[2], x->destrect[3]};
    dst.x += x->xoffset;
    dst.y += x->yoffset;
    jgraphics_image_surface_draw(g, x->surface, x->source, dst);
    return;
  }
  if (!x->svg) return;
  // Shared by the direct and the offscreen drawing, so a change of alpha does not move the
  // picture.
  auto place = [x, w, h](t_jgraphics *c) {
    if (x->autofit) {
      double sw = 0, sh = 0;
      jsvg_get_size(x->svg, &sw, &sh);
      jgraphics_scale(c, w, h);
      // A 50 by 25 drawing in a 200 by 100 box is scaled by 200 and then 1/50, so by 4 across, and
      // likewise by 4 down. The axes are independent, so proportions may change; a size of 0 uses
      // the factor 1 to avoid dividing by zero.
      jgraphics_scale(c, sw > 0 ? 1 / sw : 1, sh > 0 ? 1 / sh : 1);
    } else {
      jgraphics_translate(c, x->xoffset, x->yoffset);
    }
  };
  if (x->alpha == 1) {
    // Save and restore keep the scaling or shift from reaching whatever is drawn next in this
    // context.
    jgraphics_save(g);
    place(g);
    jsvg_render(x->svg, g);
    jgraphics_restore(g);
    return;
  }
  if ((long)w < 1 || (long)h < 1) return;
  // jsvg_render takes no alpha, so the drawing is rendered in full into a surface that is then
  // blended as one picture. Overlapping shapes therefore do not show through each other.
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, (long)w, (long)h);
  if (!s) return;
  if (t_jgraphics *c = jgraphics_create(s)) {
    place(c);
    jsvg_render(x->svg, c);
    jgraphics_destroy(c);
    jgraphics_set_source_rgba(g, 1, 1, 1, x->alpha);
    jgraphics_image_surface_draw(g, s, {0, 0, w, h}, {0, 0, w, h});
  }
  jgraphics_surface_destroy(s);
}

t_zek_err jimgbox_notify(t_jimgbox *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  return jbox_notify(&x->box, s, msg, sender, data);
}

/* "left top right bottom" or "x y w h pic [xoff yoff ... mode l t r b]" */
void jimgbox_stdargs(t_dictionary *d, t_symbol *, long ac, t_atom *av) {
  if (!d || ac <= 3 || !av) return;
  // Arguments past the end read as 0, so the optional tail may stop at any point.
  auto num = [ac, av](long i) { return i < ac ? (double)atom_getlong(av + i) : 0.0; };
  auto corners = [&](long i) {
    // Corners are pulled in by one pixel on every side: 10 20 110 70 becomes x 11, y 21, width 98
    // and height 48.
    return t_rect{num(i) + 1, num(i + 1) + 1, num(i + 2) - num(i) - 2, num(i + 3) - num(i + 1) - 2};
  };
  t_rect r = ac == 4 ? corners(0) : t_rect{num(0), num(1), num(2), num(3)};
  dictionary_appendtrect(d, ps_patching_rect, &r);
  if (ac < 5) return;
  if (atom_gettype(av + 4) == ATOM_SYMBOL) dictionary_appendsym(d, gensym("pic"), atom_getsym(av + 4));
  if (ac < 6) return;
  dictionary_appendfloat(d, gensym("xoffset"), num(5));
  dictionary_appendfloat(d, gensym("yoffset"), num(6));
  // The mode is the twelfth argument. Mode 3 stretches to the box, mode 2 takes its rectangle from
  // the four corners after it, and any other value writes neither entry.
  long mode = (long)num(11);
  if (mode == 3) {
    dictionary_appendlong(d, gensym("autofit"), 1);
  } else if (mode == 2) {
    t_rect dr = corners(12);
    t_atom a[4];
    atom_setfloat(a, dr.x);
    atom_setfloat(a + 1, dr.y);
    atom_setfloat(a + 2, dr.width);
    atom_setfloat(a + 3, dr.height);
    dictionary_appendatoms(d, gensym("destrect"), 4, a);
  }
}

void jimgbox_fileusage(t_jimgbox *x, void *usage) {
  // A filepath of 0 means no file was loaded from a folder, so there is nothing to report.
  if (x->pic != ps_empty && x->pic != ps_none && x->filepath) fileusage_addfile((t_binbuf *)usage, 0, x->pic->s_name, x->filepath);
}

void jimgbox_jsave(t_jimgbox *x, t_dictionary *d) {
  // Only surfaces are embedded; a box showing an SVG writes no data entry.
  if (!d || !x->embed || !x->surface) return;
  if (!x->embedded) {
    void *bytes = nullptr;
    long size = 0;
    jgraphics_write_image_surface_to_filedata(x->surface, 0, &bytes, &size);
    if (!bytes || size <= 0) {
      // An encoder that gave a block but no size still has its block freed, and the entry is left
      // out of the save.
      if (bytes) sysmem_freeptr(bytes);
      return;
    }
    x->embedded = bytes;
    x->embeddedcount = (int32_t)size;
    x->embeddedformat = ps_png;
  }
  binarydata_appendtodictionary(x->embedded, x->embeddedcount, gensym("data"), x->embeddedformat, d);
}

void jimgbox_assist(t_jimgbox *, void *, long kind, long, char *text) {
  if (text && kind == 1) strncpy_zero(text, "read Changes File, offset Changes Visible Area", 512);
}

void decode_embedded(t_jimgbox *x) {
  void *bytes = nullptr;
  long count = 0;
  t_symbol *format = nullptr;
  t_object *data = x->data;
  /* the dictionary owns the entry and may go once the box is made */
  x->data = nullptr;
  if (imgbox_data_decode(data, &bytes, &count, &format)) {
    object_error((t_object *)x, "error decoding embedded image data");
    return;
  }
  t_jsurface *s = jgraphics_image_surface_create_from_filedata(bytes, count);
  if (!s) {
    // Nothing else owns the decoded block yet, so it must be freed on this path.
    sysmem_freeptr(bytes);
    object_error((t_object *)x, "error decoding embedded image data");
    return;
  }
  take_surface(x, s);
  // The old bytes go before the new ones are stored, or drop_embedded would free the block just
  // decoded. Keeping the bytes in their own format lets the next save write them unchanged.
  drop_embedded(x);
  x->embedded = bytes;
  x->embeddedcount = (int32_t)count;
  x->embeddedformat = format ? format : ps_empty;
}

/* an embedded picture of the old text form, left under "#K" */
void take_old_picture(t_jimgbox *x) {
  t_object *k = ps_poundK->s_thing;
  if (!k) return;
  /* "#K" also carries other boxes' old text: only a live picture is
     asked (an object that is not live has no class name) */
  if (object_classname(k) == ps_empty || !zgetfn(k, gensym("getpictsurface"))) return;
  t_jsurface *s = nullptr;
  // Cleared before the object is freed, so the symbol never points at a dead object and the next
  // box does not take the same picture.
  ps_poundK->s_thing = nullptr;
  object_method(k, gensym("getpictsurface"), &s);
  object_free(k);
  if (s) {
    jimgbox_surfacebuffer(x, s);
    /* the reference the old picture gave us is the only one */
    jgraphics_surface_destroy(s);
  }
}

void *jimgbox_new(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  if (!d) return nullptr;
  auto *x = (t_jimgbox *)object_alloc(s_imgbox_class);
  if (!x) return nullptr;
  x->defaultpath = path_getdefault();
  // Must not stay null, since jimgbox_fileusage reads the name through this pointer once a file
  // has been loaded.
  x->pic = ps_empty;
  x->embeddedformat = ps_empty;
  x->alpha = 1;
  jbox_new(&x->box, IMGBOX_BOXFLAGS, ac, av);
  x->box.b_firstin = (t_object *)x;
  t_atom_long fit = 0;
  double xo = 0, yo = 0;
  // Stored before attr_dictionary_process so that the autofit setter finds no change. With a saved
  // autofit of 1 and xoffset of 20, a field still at 0 would make the setter wipe the offset.
  if (!dictionary_getlong(d, gensym("autofit"), &fit)) x->autofit = (char)fit;
  if (!dictionary_getfloat(d, gensym("xoffset"), &xo)) x->xoffset = xo;
  if (!dictionary_getfloat(d, gensym("yoffset"), &yo)) x->yoffset = yo;
  attr_dictionary_process(x, d);
  if (x->data) decode_embedded(x);
  else take_old_picture(x);
  // Comes last, when the picture and all fields are in place, because the box may be drawn from
  // here on.
  jbox_ready(&x->box);
  return x;
}

void jimgbox_free(t_jimgbox *x) {
  drop_picture(x);
  drop_embedded(x);
  jbox_free(&x->box);
}

// With a null setter the value is written straight to the field at offset.
void attr(t_class *c, const char *name, const char *type, long offset, method setter) {
  class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, setter, offset));
}

/* a saved attribute that repaints, with its default, label and style */
void value_attr(t_class *c, const char *name, const char *type, long offset, method setter, const char *def,
                const char *label, const char *style) {
  attr(c, name, type, offset, setter);
  uibox_meta(c, name, "default", type, def);
  uibox_meta(c, name, "save", "long", "1");
  uibox_meta(c, name, "paint", "long", "1");
  if (style) uibox_symmeta(c, name, "style", style);
  uibox_label(c, name, label);
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  ext::common_symbols_init();
  ext::jpatcher_syms_init();
  t_class *c = class_new("imgbox", (method)jimgbox_new, (method)jimgbox_free, (long)sizeof(t_jimgbox), nullptr,
                         ATOM_VARIABLE, 0);
  // Has the constructor receive its arguments as a dictionary, which jimgbox_new requires.
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, IMGBOX_BOXCLASSFLAGS);
  jbox_addmethod(c, jbox_msg::paint, jimgbox_paint);
  class_addmethod(c, (method)jimgbox_read, "pict", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jimgbox_read, "read", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jimgbox_read, "readany", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jimgbox_noscale, "noscale", 0);
  class_addmethod(c, (method)jimgbox_offset, "offset", ATOM_FLOAT, ATOM_FLOAT, 0);
  class_addmethod(c, (method)jimgbox_rect, "rect", ATOM_FLOAT_DEFAULT, ATOM_FLOAT_DEFAULT, ATOM_FLOAT_DEFAULT,
                  ATOM_FLOAT_DEFAULT, 0);
  class_addmethod(c, (method)jimgbox_nothing, "matrix", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jimgbox_scalemode, "scalemode", ATOM_LONG_DEFAULT, 0);
  jbox_addmethod(c, jbox_msg::mousedown, jimgbox_mousedown);
  jbox_addmethod(c, jbox_msg::mousedrag, jimgbox_mousedrag);
  jbox_addmethod(c, jbox_msg::mouseup, jimgbox_mouseup);
  class_addmethod(c, (method)jimgbox_surfacebuffer, "surfacebuffer", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jimgbox_clearsurfacebuffer, "clearsurfacebuffer", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jimgbox_getfiletypes, "getfiletypes", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jimgbox_acceptsdrag_unlocked, "acceptsdrag_unlocked", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jimgbox_notify, "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jimgbox_stdargs, "stdargs", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jimgbox_jsave, "jsave", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jimgbox_assist, "assist", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jimgbox_fileusage, "fileusage", ATOM_UNTYPED, 0);

  uibox_category_begin(c, "Value");
  value_attr(c, "pic", "symbol", (long)offsetof(t_jimgbox, pic), (method)jimgbox_setpic, "<none>", "Image File",
             "imagefile");
  value_attr(c, "autofit", "char", (long)offsetof(t_jimgbox, autofit), (method)jimgbox_setautofit, "0",
             "Scale to Box", "onoff");
  value_attr(c, "xoffset", "float64", (long)offsetof(t_jimgbox, xoffset), (method)jimgbox_setxoffset, "0.",
             "Source X Offset", nullptr);
  value_attr(c, "yoffset", "float64", (long)offsetof(t_jimgbox, yoffset), (method)jimgbox_setyoffset, "0.",
             "Source Y Offset", nullptr);
  class_addattr(c, attr_offset_array_new("destrect", gensym("float64"), 4, 0, nullptr, (method)jimgbox_setdestrect, 0,
                                         (long)offsetof(t_jimgbox, destrect)));
  uibox_symmeta(c, "destrect", "style", "rect");
  uibox_label(c, "destrect", "Destination Rectangle");
  // Not saved with the patcher: each surface taken sets the rectangle anew from its own size.
  uibox_meta(c, "destrect", "save", "long", "0");
  // No setter and no repaint, since embed matters only when the patcher is saved.
  attr(c, "embed", "char", (long)offsetof(t_jimgbox, embed), nullptr);
  uibox_meta(c, "embed", "default", "char", "0");
  uibox_meta(c, "embed", "save", "long", "1");
  uibox_symmeta(c, "embed", "style", "onoff");
  uibox_label(c, "embed", "Embed Image in Patcher");
  uibox_category_end(c);
  attr(c, "data", "object", (long)offsetof(t_jimgbox, data), nullptr);
  uibox_meta(c, "data", "atomarray", "long", "1");
  // Hidden from the user: the attribute only carries the saved entry into x->data, and jsave
  // writes the entry itself.
  uibox_meta(c, "data", "invisible", "long", "1");
  value_attr(c, "alpha", "float64", (long)offsetof(t_jimgbox, alpha), nullptr, "1.", "Transparency", nullptr);
  uibox_symmeta(c, "alpha", "category", "Appearance");
  // Clipping to 0 and 1 lets paint test for exactly these two ends.
  attr_addfilter_clip(class_attr_get(c, gensym("alpha")), 0, 1, 1, 1);
  uibox_meta(c, "patching_rect", "default", "float64", "0. 0. 100. 50.");
  class_register(gensym("box"), c);
  s_imgbox_class = c;

  gensym("matchdragrole");
  ps_imagefile = gensym("imagefile");
  gensym("dropaction_addcustom");
  gensym("dropaction_addconnectedmessage");
  // These must be filled before the first box is made, since the constructor already uses ps_empty
  // and ps_poundK.
  ps_poundK = gensym("#K");
  ps_empty = gensym("");
  ps_none = gensym("<none>");
  ps_read = gensym("read");
  ps_readany = gensym("readany");
  ps_pict = gensym("pict");
  ps_png = gensym("png");
  return 0;
}
