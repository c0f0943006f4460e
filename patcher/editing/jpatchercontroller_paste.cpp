/* The controller's clipboard and text operations: copy, cut, paste (from
   the clipboard, a dictionary, a message list or a file), duplicate,
   replace, text editing with its box and text snapshots, box prototypes,
   all through the "clipboard" class.  Main thread. */
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/objects/live_objects.h"
#include "patcher/patcher_upcalls.h"
#include "patcher/editing/controller_private.h"
#include "zek/zek_compression.h"
#include "zek/zek_json.h"

extern "C" {
t_zek_err jpatcher_pastefrombinbuf(t_jpatcher *x, t_binbuf *b, long into);
t_zek_err jpatcher_connectobj(t_jpatcher *x, t_object *src, long outlet, t_object *dst, long inlet, long, short color,
                              char hidden);
}


using namespace zek_controller;

namespace {

// Type values handed to the clipboard's "hasdatatype". m_paste asks for CLIP_JSON before
// CLIP_LEGACY, so a clipboard holding both is pasted from its dictionary.
enum { CLIP_TEXT = 1, CLIP_LEGACY = 2, CLIP_JSON = 4 };

/* ---- pasting ---- */

t_zek_err paste_with(t_jpatchercontroller *x, long flags, bool dictionary, t_dictionary *d, t_binbuf *b) {
  // Shared tail of the paste paths: exactly one of d and b is used, chosen by the dictionary flag,
  // and it stays the caller's to free. The callers open the transaction before coming here and
  // close it afterwards.
  t_jpatcher *p = patcher_of(x);
  // A caller that has already placed the patcher offset sets offsetdisabled, and then neither this
  // line nor the reset at the end touches it. Otherwise the running pasteoffset decides where the
  // boxes land.
  if (!x->offsetdisabled) jpatcher_setoffset(p, x->pasteoffset.x, x->pasteoffset.y);
  // The log of new objects may already have been opened by an outer caller. It is closed below
  // only if it was not open on entry, so that the outer caller can still read it.
  bool had = p->newobjects != nullptr;
  jpatcher_beginlognewobjects(p);
  if (dictionary) jpatcher_pastefromdictionary(p, d);
  else jpatcher_pastefrombinbuf(p, b, 0);
  // This has to run while the log is open, because the boxes just pasted are known through it.
  t_zek_err err = newbox_steps(x, flags);
  if (!had) jpatcher_endlognewobjects(p);
  if (!x->offsetdisabled) jpatcher_setoffset(p, 0, 0);
  return err;
}

t_zek_err m_paste(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  long flags = ac > 0 && av ? (long)atom_getlong(av) : (long)JPC_FLAGS_PASTE;
  begin_command(x, "paste");
  t_object *clip = new_clipboard();
  // The offset grows with each paste and copy() sets it back to zero, so repeated pastes form a
  // cascade: the first after a copy lands at 15, 15, the second at 30, 30.
  x->pasteoffset.x += 15;
  x->pasteoffset.y += 15;
  // Stays -1 when the clipboard cannot be made, holds neither type or fails to convert, so the
  // caller can tell that no paste took place.
  t_zek_err err = -1;
  if (clip && object_method(clip, S("hasdatatype"), (void *)(t_ptr_int)CLIP_JSON)) {
    t_dictionary *d = nullptr;
    if (object_method(clip, S("todictionary"), &d) == 0 && d) {
      err = paste_with(x, flags, true, d, nullptr);
      // The dictionary made by "todictionary" belongs to this method, which releases it once the
      // paste is done.
      object_free(d);
    }
  } else if (clip && object_method(clip, S("hasdatatype"), (void *)(t_ptr_int)CLIP_LEGACY)) {
    t_binbuf *b = binbuf_new();
    short header = 0;
    if (b && object_method(clip, S("tobinbuf"), b, &header) == 0) err = paste_with(x, flags, false, nullptr, b);
    if (b) object_free(b);
  }
  if (clip) object_free(clip);
  jpatchercontroller_endtransaction(x);
  return err;
}

t_zek_err copy(t_jpatchercontroller *x, long ac, t_atom *av, bool compressed) {
  // A new copy restarts the paste cascade. This happens before the boxes are looked at, so it also
  // applies when the call then returns -1 because no box was found.
  x->pasteoffset = {0, 0};
  t_dictionary *d = jpatchercontroller_copytodictionary(x, ac, av);
  if (!d) return -1;
  t_object *clip = new_clipboard();
  t_zek_err err = -1;
  if (clip) {
    // The two variants differ in this message alone; the dictionary is built the same way for both
    // and freed here after the clipboard has received it.
    err = (t_zek_err)(t_ptr_int)object_method(clip, S(compressed ? "fromdictionary_compress" : "fromdictionary"), d);
    object_free(clip);
  }
  object_free(d);
  return err;
}

t_zek_err m_copy(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) { return copy(x, ac, av, false); }
t_zek_err m_copycompressed(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) { return copy(x, ac, av, true); }

t_zek_err m_cut(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  // Copying comes first and its error ends the command, so boxes are not removed unless the
  // clipboard took them. The transaction covers the removal; a failed copy leaves no undo step
  // behind.
  t_zek_err err = copy(x, ac, av, false);
  if (err) return err;
  begin_command(x, "cut");
  err = jpatchercontroller_removeobjects(x, ac, av);
  jpatchercontroller_endtransaction(x);
  return err;
}

t_zek_err m_replace(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  // Arguments are an optional long with flags, then the replacement dictionary, then at least one
  // box. With flags and two boxes ac is 4 and first is 1: the dictionary is av[1], and 4 - 1 - 1 =
  // 2 boxes start at av[2].
  long first = 0, flags = 0;
  if (ac > 0 && av && atom_gettype(av) == ATOM_LONG) {
    flags = (long)atom_getlong(av);
    first = 1;
  }
  if (ac - first < 2 || !atomisdictionary(av + first)) return -1;
  std::vector<t_jbox *> boxes = boxes_from(x, ac - first - 1, av + first + 1);
  if (boxes.empty()) return -1;
  t_jpatcher *p = patcher_of(x);
  jpatchercontroller_begintransaction(x, localized("replace").c_str());
  // The removal is recorded while the boxes still exist; after jpatcher_replace their state could
  // no longer be read for undo.
  record_removal(x, nullptr, boxes);
  bool had = p->newobjects != nullptr;
  jpatcher_beginlognewobjects(p);
  // jpatcher_replace gets the dictionary atom followed by the boxes that boxes_from resolved, not
  // the raw atoms of the caller.
  std::vector<t_atom> args = {av[first]};
  for (t_jbox *b : boxes) args.push_back(A_obj(b));
  jpatcher_replace(p, S("replace"), (long)args.size(), args.data());
  t_zek_err err = newbox_steps(x, flags);
  if (!had) jpatcher_endlognewobjects(p);
  jpatchercontroller_endtransaction(x);
  return err;
}

t_zek_err m_pastereplace(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  t_object *clip = new_clipboard();
  t_dictionary *d = nullptr;
  // All tests come before begin_command, so a clipboard without a usable dictionary ends here with
  // no transaction opened.
  if (!clip || !object_method(clip, S("hasdatatype"), (void *)(t_ptr_int)CLIP_JSON) ||
      object_method(clip, S("todictionary"), &d) || !d) {
    if (clip) object_free(clip);
    return -1;
  }
  object_free(clip);
  begin_command(x, "pastereplace");
  // This goes through m_replace, which opens a transaction of its own inside the one begun above.
  // Begin and end calls must therefore stay paired on each path.
  t_zek_err err = jpatchercontroller_replaceboxes(x, JPC_FLAGS_PASTEREPLACE, d, ac, av);
  jpatchercontroller_endtransaction(x);
  object_free(d);
  return err;
}

t_zek_err m_duplicate(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  // Duplicating travels through a private dictionary, so neither the clipboard nor the pasteoffset
  // cascade of copy and paste is changed.
  t_dictionary *d = jpatchercontroller_copytodictionary(x, ac, av);
  if (!d) return -1;
  t_jpatcher *p = patcher_of(x);
  begin_command(x, "dup");
  long was = x->offsetdisabled;
  // The copies land 15 to the right and 15 down, unless the caller had already disabled offsets
  // and so chosen the position. Setting offsetdisabled next keeps paste_with from replacing this
  // offset with pasteoffset; the earlier value is put back afterwards.
  if (!was) jpatcher_setoffset(p, 15, 15);
  x->offsetdisabled = 1;
  t_zek_err err = jpatchercontroller_pastefromdictionary(x, d, JPC_FLAGS_DUPLICATE);
  x->offsetdisabled = (int32_t)was;
  jpatcher_setoffset(p, 0, 0);
  jpatchercontroller_endtransaction(x);
  object_free(d);
  return err;
}

/* ---- text editing ---- */

void free_snapshots(t_jpatchercontroller *x) {
  // Frees whichever snapshots the controller still owns. A group given to record_group must have
  // its field set to null first, as m_entertext does, or it would be freed here as well.
  if (x->saveboxgroup) object_free(x->saveboxgroup);
  if (x->savetextgroup) object_free(x->savetextgroup);
  x->saveboxgroup = x->savetextgroup = nullptr;
}

void take_snapshots(t_jpatchercontroller *x, t_jbox *b) {
  // Two undo records are prepared because the outcome of typing is not known yet: saveboxgroup
  // describes the whole box, for when it gives way to new objects, and savetextgroup describes its
  // rectangles and text, for when it stays. Older snapshots are dropped first.
  free_snapshots(x);
  x->saveboxgroup = jundo_commandgroup_new("savebox");
  record_removal(x, x->saveboxgroup, {b});
  x->savetextgroup = jundo_commandgroup_new("savetext");
  record_rects(x, x->savetextgroup, S("patching_rect"), {b});
  record_rects(x, x->savetextgroup, S("presentation_rect"), {b});
  const char *text = b->b_textfield ? (const char *)object_method(b->b_textfield, S("getptr")) : nullptr;
  t_dictionary *m = jpatcher_monikerforobject(patcher_of(x), (t_object *)b);
  if (m) {
    // These are the arguments m_entertext itself reads: the box, here as a moniker dictionary, no
    // width fixing, and the former text as a string object. Undoing therefore replays "entertext".
    // A box without a text field is recorded with an empty string.
    t_atom av[3] = {A_obj(m), A_long(0), A_obj(string_new(text ? text : ""))};
    record_into(x, x->savetextgroup, nullptr, S("entertext"), 3, av);
  }
}

t_zek_err m_entertext(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
  // Takes a box, a fix-width flag and an optional string object. Without a string the box keeps
  // its present text and is just sent "enter".
  if (ac < 2 || !av) return -1;
  t_jpatcher *p = patcher_of(x);
  t_jbox *b = jpatcher_boxfromatom(p, av);
  if (!b) return -1;
  long fix = (long)atom_getlong(av + 1);
  const char *text = nullptr;
  if (ac > 2 && atom_gettype(av + 2) == ATOM_OBJECT && object_classname(atom_getobj(av + 2)) == S("string"))
    text = string_getptr((t_object *)atom_getobj(av + 2));
  // Snapshots taken by jpatchercontroller_beginentertext are kept, so undo goes back to the state
  // before editing began. Otherwise they are taken now, which must precede "settext", since that
  // overwrites the text being saved.
  if (!x->saveboxgroup) take_snapshots(x, b);
  jpatchercontroller_begintransaction(x, localized("typing").c_str());
  bool had = p->newobjects != nullptr;
  jpatcher_beginlognewobjects(p);
  zek::LiveRef alive;
  // "enter" can replace the box and free it. The live reference is asked again before b is used
  // for "bfixwidth".
  alive.set(b);
  if (text) object_method(b, S("settext"), text);
  object_method(b, S("enter"));
  t_zek_err err = 0;
  // An empty log means the same box survived, so the text snapshot becomes the undo step. New
  // objects mean the box was replaced, and the whole-box snapshot is recorded instead.
  if (jpatcher_getnewobjectssize(p) == 0) {
    record_group(x, x->savetextgroup);
    x->savetextgroup = nullptr;
    if (fix && alive.get() && zgetfn((t_object *)b, S("bfixwidth"))) {
      t_atom v = A_obj(x->view);
      object_method_typed(b, S("bfixwidth"), 1, &v, nullptr);
    }
  } else {
    record_group(x, x->saveboxgroup);
    x->saveboxgroup = nullptr;
    err = newbox_steps(x, fix ? JPC_NEW_FIXWIDTH : 0);
  }
  if (!had) jpatcher_endlognewobjects(p);
  jpatchercontroller_endtransaction(x);
  // Releases the snapshot that was not recorded, and leaves both fields null so that the next edit
  // takes new ones.
  free_snapshots(x);
  return err;
}

struct Op {
  const char *name;
  t_zek_err (*fn)(t_jpatchercontroller *, t_symbol *, long, t_atom *);
};
// Message names bound by jpatchercontroller_registerclipops. Each is registered as ATOM_VARIABLE,
// so an entry must have the symbol, count and atoms signature of Op::fn.
const Op kOps[] = {
    {"copy", m_copy},       {"copycompressed", m_copycompressed}, {"cut", m_cut},
    {"paste", m_paste},     {"pastereplace", m_pastereplace},     {"replace", m_replace},
    {"duplicate", m_duplicate}, {"entertext", m_entertext},
};

}  // namespace

namespace zek_controller {

// The caller owns the object and frees it; the result may be null, which the callers here test
// for.
t_object *new_clipboard() { return (t_object *)object_new_typed(S("nobox"), S("clipboard"), 0, nullptr); }

/* the view's "clipboard" class, also where no view is ever made */
void clipboard_initclass() { zek::patcher_up::run(zek::g_patcher_upcalls.setup_clipboard); }

}  // namespace zek_controller

extern "C" void jpatchercontroller_registerclipops(t_class *c) {
  for (const Op &op : kOps) class_addmethod(c, (method)op.fn, op.name, ATOM_VARIABLE, 0);
}


namespace {
// A null boxes pointer gives an empty list whatever count says, so the wrapper below can build its
// arguments without a separate test.
std::vector<t_atom> boxes_args(long count, t_atom *boxes) {
  std::vector<t_atom> av;
  for (long i = 0; i < count && boxes; i++) av.push_back(boxes[i]);
  return av;
}
}  // namespace

extern "C" t_zek_err jpatchercontroller_copyboxes(t_jpatchercontroller *x, long count, t_atom *boxes, long compressed) {
  if (!x) return -1;
  return copy(x, count, boxes, compressed != 0);
}
extern "C" t_zek_err jpatchercontroller_cutboxes(t_jpatchercontroller *x, long count, t_atom *boxes) {
  return x ? m_cut(x, S("cut"), count, boxes) : -1;
}
extern "C" t_zek_err jpatchercontroller_paste(t_jpatchercontroller *x) {
  if (!x) return -1;
  t_atom f = A_long(JPC_FLAGS_PASTE);
  return m_paste(x, S("paste"), 1, &f);
}
extern "C" t_zek_err jpatchercontroller_pasteat(t_jpatchercontroller *x, double px, double py) {
  if (!x) return -1;
  t_jpatcher *p = patcher_of(x);
  // The offset is set first and offsetdisabled then makes paste_with leave it alone, which puts
  // the boxes at px, py instead of at the cascade position. The flag is restored rather than
  // cleared, in case an outer caller had set it.
  jpatcher_setoffset(p, px, py);
  long was = x->offsetdisabled;
  x->offsetdisabled = 1;
  t_atom f = A_long(JPC_FLAGS_PASTEAT);
  t_zek_err err = m_paste(x, S("paste"), 1, &f);
  x->offsetdisabled = (int32_t)was;
  jpatcher_setoffset(p, 0, 0);
  return err;
}
extern "C" t_zek_err jpatchercontroller_pastereplaceboxes(t_jpatchercontroller *x, long count, t_atom *boxes) {
  return x ? m_pastereplace(x, S("pastereplace"), count, boxes) : -1;
}
extern "C" t_zek_err jpatchercontroller_replaceboxes(t_jpatchercontroller *x, long flags, t_dictionary *d, long count,
                                                     t_atom *boxes) {
  if (!x || !d) return -1;
  // Packs the arguments in the order m_replace expects. With an empty box list there are two
  // atoms, one left after the flags, and m_replace answers -1.
  std::vector<t_atom> av = {A_long(flags), A_obj(d)};
  for (t_atom &a : boxes_args(count, boxes)) av.push_back(a);
  return m_replace(x, S("replace"), (long)av.size(), av.data());
}
extern "C" t_zek_err jpatchercontroller_duplicateboxes(t_jpatchercontroller *x, long count, t_atom *boxes) {
  return x ? m_duplicate(x, S("duplicate"), count, boxes) : -1;
}
extern "C" t_zek_err jpatchercontroller_entertext(t_jpatchercontroller *x, t_object *box, long fixwidth,
                                                  const char *text) {
  if (!x) return -1;
  std::vector<t_atom> av = {A_obj(box), A_long(fixwidth)};
  // The string object lives just for this call and is freed after it. With a null text it is left
  // out, which m_entertext reads as "keep the text".
  t_object *s = text ? string_new(text) : nullptr;
  if (s) av.push_back(A_obj(s));
  t_zek_err err = m_entertext(x, S("entertext"), (long)av.size(), av.data());
  if (s) object_free(s);
  return err;
}
extern "C" t_zek_err jpatchercontroller_beginentertext(t_jpatchercontroller *x, t_atom *box) {
  if (!x || !box) return -1;
  t_jbox *b = jpatcher_boxfromatom(patcher_of(x), box);
  if (!b) return -1;
  // Call this before the user starts typing; a later m_entertext finds the groups and does not
  // retake them. A second call discards the first snapshots.
  take_snapshots(x, b);
  return 0;
}

extern "C" t_object *jpatchercontroller_createobject(t_jpatchercontroller *x, t_dictionary *d, long flags) {
  if (!x || !d) return nullptr;
  // jpatchercontroller_newobjects takes the description under a "box" key, so d is wrapped for the
  // call.
  t_dictionary *wrap = dictionary_new();
  dictionary_appenddictionary(wrap, S("box"), (t_object *)d);
  // Keeps the log of new objects readable after jpatchercontroller_newobjects returns. That is why
  // this method clears the flag and ends the log itself, once the first logged object has been
  // fetched.
  x->keepnewobjects = 1;
  t_atom a = A_obj(wrap);
  jpatchercontroller_newobjects(x, flags, 1, &a);
  t_object *box = nullptr;
  long ac = 0;
  t_atom *av = nullptr;
  if (jpatcher_getnewobjects(patcher_of(x), &ac, &av) == 0) {
    box = (t_object *)atom_getobj(av);
    sysmem_freeptr(av);
  }
  x->keepnewobjects = 0;
  jpatcher_endlognewobjects(patcher_of(x));
  // d still belongs to the caller. It is detached from the wrapper first, because freeing the
  // wrapper with the entry in place would free d too.
  dictionary_chuckentry(wrap, S("box"));
  object_free(wrap);
  return box;
}

extern "C" t_zek_err jpatchercontroller_connectobjects(t_jpatchercontroller *x, t_object *src, long outlet,
                                                       t_object *dst, long inlet) {
  if (!x) return -1;
  jpatcher_connectobj(patcher_of(x), src, outlet, dst, inlet, 0, 0, 0);
  return 0;
}

extern "C" t_dictionary *jpatchercontroller_copytodictionary(t_jpatchercontroller *x, long count, t_atom *boxes) {
  if (!x || count < 1 || !boxes) return nullptr;
  // Atoms that name no box drop out here; if none is left the answer is null. Otherwise the caller
  // receives a dictionary of the form "patcher" holding boxes and lines, and must free it.
  std::vector<t_atom> bav = atoms_of(boxes_from(x, count, boxes));
  if (bav.empty()) return nullptr;
  t_jpatcher *p = patcher_of(x);
  t_dictionary *outer = dictionary_new(), *d = dictionary_new();
  jpatcher_appendboxestodictionary(p, d, (long)bav.size(), bav.data());
  long nl = 0;
  t_atom *lines = nullptr;
  if (jpatcher_getfullyconnectedlines(p, (long)bav.size(), bav.data(), &nl, &lines) == 0 && nl > 0)
    jpatcher_appendlinestodictionary(p, d, nl, lines);
  else {
    // With no lines to copy, an empty array is stored so that the "lines" key is present either
    // way.
    t_atomarray *none = atomarray_new(0, nullptr);
    dictionary_appendatomarray(d, S("lines"), (t_object *)none);
  }
  if (lines) sysmem_freeptr(lines);
  // The inner dictionary now belongs to outer, so freeing the result is enough.
  dictionary_appenddictionary(outer, S("patcher"), (t_object *)d);
  return outer;
}

extern "C" t_zek_err jpatchercontroller_pastefromdictionary(t_jpatchercontroller *x, t_dictionary *d, long flags) {
  if (!x || !d) return -1;
  // d is read, not taken over: m_duplicate and jpatchercontroller_pastefileat both free it after
  // this returns.
  jpatchercontroller_begintransaction(x, "pastefromdictionary");
  t_zek_err err = paste_with(x, flags, true, d, nullptr);
  jpatchercontroller_endtransaction(x);
  return err;
}

extern "C" t_zek_err jpatchercontroller_pastefrombinbuf(t_jpatchercontroller *x, t_binbuf *b, long, long flags) {
  if (!x || !b) return -1;
  jpatchercontroller_begintransaction(x, "pastefrombinbuf");
  t_zek_err err = paste_with(x, flags, false, nullptr, b);
  jpatchercontroller_endtransaction(x);
  return err;
}

/* a file that is missing or cannot be read answers -1: callers must be
   able to tell that nothing was pasted */
extern "C" t_zek_err jpatchercontroller_pastefileat(t_jpatchercontroller *x, const char *filename, double px,
                                                    double py) {
  if (!x || !filename) return -1;
  t_jpatcher *p = patcher_of(x);
  t_pt oldoffset;
  // The previous offset is saved and put back at the end, because this can run while another
  // placement is in force. jpatchercontroller_pasteat, by contrast, resets to zero.
  jpatcher_getoffset(p, &oldoffset);
  long was = x->offsetdisabled;
  jpatcher_setoffset(p, px, py);
  x->offsetdisabled = 1;
  // locatefile_extended gets a writable copy of the name. strncpy adds no terminator when the name
  // fills the space, so the last byte is set by hand; names are cut at 2047 characters.
  char name[2048];
  strncpy(name, filename, sizeof name - 1);
  name[sizeof name - 1] = 0;
  t_fourcc types[3] = {ZEK_FOURCC('J', 'S', 'O', 'N'), ZEK_FOURCC('z', 'e', 'k', 'b'), ZEK_FOURCC('T', 'E', 'X', 'T')};
  short path = 0;
  t_fourcc type = 0;
  t_zek_err err = -1;
  if (locatefile_extended(name, &path, &type, types, 3) == 0) {
    if (type == types[0]) {
      t_dictionary *d = nullptr;
      if (dictionary_read(name, path, &d) == 0 && d) {
        t_object *inner = nullptr;
        // A JSON file without a "patcher" dictionary leaves err at -1. The test uses inner, but
        // the paste receives the enclosing d, and inner is released along with it.
        if (dictionary_getdictionary(d, S("patcher"), &inner) == 0 && inner)
          err = jpatchercontroller_pastefromdictionary(x, d, JPC_FLAGS_PASTEAT);
        object_free(d);
      }
    } else {
      t_binbuf *b = binbuf_new();
      // Types other than the first are read as a binbuf; the last argument is true just for the
      // second entry of types.
      if (b && binbuf_read(b, name, path, type == types[1]) == 0)
        err = jpatchercontroller_pastefrombinbuf(x, b, 0, JPC_FLAGS_PASTEAT);
      if (b) object_free(b);
    }
  }
  x->offsetdisabled = (int32_t)was;
  jpatcher_setoffset(p, oldoffset.x, oldoffset.y);
  return err;
}

extern "C" t_zek_err jpatchercontroller_pastefileintoobject(t_jpatchercontroller *x, t_object *o, const char *filename) {
  if (!x || !o || !filename) return -1;
  t_zek_err err = -1;
  long index = 0;
  // object_subpatcher advances index on each round until it answers null. Subpatchers without a
  // controller are skipped, and one successful paste is enough for a result of 0.
  while (t_object *sub = (t_object *)object_subpatcher(o, &index, nullptr)) {
    t_object *c = zek_patcher::is_patcher(sub) ? ((t_jpatcher *)sub)->controller : nullptr;
    if (c && jpatchercontroller_pastefileat((t_jpatchercontroller *)c, filename, 0, 0) == 0) err = 0;
  }
  return err;
}

/* 0 once the prototype was applied: a caller must be able to tell */
extern "C" t_zek_err jpatchercontroller_applyboxprototype(t_jpatchercontroller *x, t_object *box, t_symbol *name,
                                                          long flags) {
  if (!x || !zek_patcher::is_box(box) || !name) return -1;
  t_symbol *cls = jbox_getclassname((t_jbox *)box);
  t_dictionary *d = nullptr;
  if (prototype_getdictionary(cls, name, &d) || !d) {
    // With no dictionary prototype, the binbuf form is converted: it is pasted into a temporary
    // patcher and its first box is written out in the "patcher" layout that the replace step
    // takes.
    d = nullptr;
    t_binbuf *b = nullptr;
    if (prototype_getbinbuf(cls, name, &b) == 0 && b) {
      t_jpatcher *tmp = (t_jpatcher *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr);
      if (tmp) {
        jpatcher_pastefrombinbuf(tmp, b, 0);
        t_object *first = (t_object *)linklist_getindex(tmp->boxes, 0);
        if (first) {
          t_atom a = A_obj(first);
          d = dictionary_new();
          t_dictionary *pd = dictionary_new();
          // The box belongs to tmp, so it must be written to the dictionary before tmp is freed.
          jpatcher_appendboxestodictionary(tmp, pd, 1, &a);
          dictionary_appenddictionary(d, S("patcher"), (t_object *)pd);
        }
        object_free(tmp);
      }
      object_free(b);
    }
  }
  if (!d) return -1;
  char title[512];
  snprintf(title, sizeof title, "%s (%s)", localized("applyprototype").c_str(), name->s_name);
  // This encloses the transaction that m_replace opens, and carries the title with the prototype's
  // name.
  jpatchercontroller_begintransaction(x, title);
  t_atom a = A_obj(box);
  t_zek_err err = jpatchercontroller_replaceboxes(x, flags, d, 1, &a);
  jpatchercontroller_endtransaction(x);
  object_free(d);
  return err;
}
