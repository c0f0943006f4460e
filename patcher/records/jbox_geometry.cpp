/* Box geometry: the inlet and outlet lists a box takes from its object,
   their placement and hit testing, which outlet may reach which inlet,
   the order in which an outlet serves its cords, and the rectangles with
   their size rules and text fitting.  Placement and hit testing allocate
   nothing and never lay out text.  Main thread. */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/cords/inlet_layout.h"
#include "patcher/plain_attr.h"
#include "patcher/records/jbox_calls.h"
#include "patcher/records/jbox_private.h"
#include "zek/zek_jdesktop.h"
#include "zek/zek_preferences.h"
#include "kernel/symbols/literal_symbol.h"
#include "patcher/patcher_upcalls.h"

// Symbols are compared by pointer throughout, so a name has to come through this macro for == to
// match the t_symbol held elsewhere.
#define SYM(lit) ZEK_LITERAL_SYMBOL(lit)

extern "C" {
}

namespace {


t_jpatcher *patcher_of(t_jbox *b) { return b ? b->b_patcher : nullptr; }

/* the held object, or null while the box holds none */
t_object *held(t_jbox *b) { return b ? b->b_firstin : nullptr; }

/* An object with no inlet of its own keeps its extension table in a
   stand-in at the head of its inlet list until a real inlet takes the
   slot: that stand-in is no inlet, and no cord may reach it. */
t_inlet *first_inlet_record(t_object *o) {
  t_inlet *i = o ? o->o_inlet : nullptr;
  return inlet_is_placeholder(i) ? nullptr : i;
}

long count_inlet_records(t_object *o) {
  long n = 0;
  for (t_inlet *i = first_inlet_record(o); i; i = i->i_next) n++;
  return n;
}
long count_outlet_records(t_object *o) {
  long n = 0;
  for (t_outlet *i = o ? o->o_outlet : nullptr; i; i = i->o_next) n++;
  return n;
}

// Steps n records along the list. The last test of n-- leaves it at -1 once the walk has gone far
// enough; a list that runs out first ends with a null record. A negative n would give the first
// record, so callers turn it away beforehand.
t_inlet *inlet_record(t_object *o, long n) {
  t_inlet *i = first_inlet_record(o);
  while (i && n-- > 0) i = i->i_next;
  return n < 0 ? i : nullptr;
}
t_outlet *outlet_record(t_object *o, long n) {
  t_outlet *i = o ? o->o_outlet : nullptr;
  while (i && n-- > 0) i = i->o_next;
  return n < 0 ? i : nullptr;
}

bool is_inlet_record(void *r) {
  // Validity is tested before the class name is asked for, since the pointer may be an object of
  // another kind.
  return r && object_valid(r) && object_classname((t_object *)r) == SYM("inlet");
}

/* the layout a text field gives at a width and height */
struct Layout {
  // Width and height start as the size asked for and are overwritten with what the text takes, so
  // a width above the one asked for means the text sticks out of its box.
  double width = 0, height = 0;
  long lines = 0;
  // charwidth serves as the narrowest width a text box may take, and charheight as the least
  // height.
  double charwidth = 0, charheight = 0;
  // Stays false when there is no text field or it has no getlayoutinfo method; callers then leave
  // the rectangle as it is.
  bool ok = false;
};

/* The last measure a box's text field gave, with everything the measure
   reads: a box being made or refitted asks the same question several
   times in a row (line count, then the size checks), and the answer
   depends on nothing else. */
struct MeasureKey {
  std::string text;
  t_symbol *fontname = nullptr;
  double fontsize = 0;
  long weight = 0, slant = 0;
  double margins[4] = {0, 0, 0, 0};
  char wordwrap = 0, underline = 0;
  double width = 0, height = 0;
  // The cheap members are compared first and the text last, so most misses end before a string
  // compare. Margins are compared bit by bit; a zero of the other sign merely costs a fresh
  // measure.
  bool operator==(const MeasureKey &o) const {
    return fontname == o.fontname && fontsize == o.fontsize && weight == o.weight && slant == o.slant &&
           wordwrap == o.wordwrap && underline == o.underline && width == o.width && height == o.height &&
           !memcmp(margins, o.margins, sizeof margins) && text == o.text;
  }
};
// The key does not name the text field: two boxes with equal text, font, margins and size share
// one result. That is why the char sizes are kept separately, to be written into whichever field
// is asking.
struct LastMeasure {
  bool held = false;
  MeasureKey key;
  Layout result;
  double charwidth = 0, charheight = 0; /* what the measure leaves in the text field */
};
// One result per thread, replaced by the next measure that goes through to the text field.
thread_local LastMeasure t_last_measure;

constexpr size_t LONG_KEY = 16384;

/* the key of a measure that can be kept: not while editing or with a
   frozen text, which the measure reads besides the text */
bool measure_key(t_jbox *b, t_textfield *tf, double width, double height, MeasureKey *k) {
  if (tf->isediting || tf->owner != (t_object *)b || object_attr_get(b, SYM("frozen_text"))) return false;
  /* a long text is not copied to be kept: the copy would stand beside it */
  if (tf->text && strnlen(tf->text, LONG_KEY + 1) > LONG_KEY) return false;
  /* the box's font as jbox_fontface_to_weight_slant and the attributes give it */
  long face = (long)zek_patcher::attr_long(b, SYM("fontface"));
  k->weight = face == 1 || face == 3;
  k->slant = face == 2 || face == 3;
  k->fontname = zek_patcher::attr_sym(b, SYM("fontname"));
  k->fontsize = zek_patcher::attr_float(b, SYM("fontsize"));
  memcpy(k->margins, tf->textmargins, sizeof k->margins);
  k->wordwrap = tf->wordwrap;
  k->underline = tf->underline;
  k->width = width;
  k->height = height;
  k->text = tf->text ? tf->text : "";
  return true;
}

// All measuring in these fitting routines goes through here. A text field with its own
// getlayoutinfo is called directly and its answer is not kept, because what it reads is unknown;
// the standard one is answered from the last measure when the key matches.
Layout layout(t_jbox *b, double width, double height) {
  Layout l;
  if (!b || !b->b_textfield) return l;
  method m = zgetfn(b->b_textfield, SYM("getlayoutinfo"));
  if (!m) return l;
  l.width = width;
  l.height = height;
  if (!zek::patcher_up::is_textfield_method(m)) {
    object_method(b->b_textfield, SYM("getlayoutinfo"), (void *)1, &l.width, &l.height, &l.lines, &l.charwidth,
                  &l.charheight);
    l.ok = true;
    return l;
  }
  t_textfield *tf = (t_textfield *)b->b_textfield;
  LastMeasure &last = t_last_measure;
  MeasureKey key;
  bool keep = measure_key(b, tf, width, height, &key);
  if (keep && last.held && last.key == key) {
    // A real measure also sets these two in the text field, so a remembered answer must leave the
    // same values behind.
    tf->charwidth = last.charwidth;
    tf->charheight = last.charheight;
    return last.result;
  }
  zek::patcher_up::textfield_getlayoutinfo(tf, 1, &l.width, &l.height, &l.lines, &l.charwidth, &l.charheight);
  l.ok = true;
  // A measure that cannot be kept also drops the earlier one, as result and key must belong
  // together. The key is moved in just below, so it is not to be read after that.
  last.held = keep;
  if (keep) {
    last.key = std::move(key);
    last.result = l;
    last.charwidth = tf->charwidth;
    last.charheight = tf->charheight;
  }
  return l;
}

// The two rectangles are the only names known here. Null for any other name is how the callers
// tell a name they must ignore or refuse.
t_rect *rect_field(t_jbox *b, t_symbol *name) {
  if (name == SYM("patching_rect")) return &b->b_patching_rect;
  if (name == SYM("presentation_rect")) return &b->b_presentation_rect;
  return nullptr;
}

void view_state(t_object *view, long *locked, long *presentation) {
  *locked = *presentation = 0;
  if (!view) return;
  *locked = object_attr_getlong(view, SYM("locked")) != 0;
  // A patcher that allows interaction while unlocked counts as locked here, so a hit test in it
  // goes to the box's content instead of its inlets and outlets.
  if (object_attr_getchar(view, SYM("unlockedinteraction"))) *locked = 1;
  *presentation = object_attr_getlong(view, SYM("presentation")) != 0;
}

void read_pair(t_class *cls, t_symbol *key, double *a, double *b, bool *found) {
  long ac = 0;
  t_atom *av = nullptr;
  *found = false;
  if (!cls) return;
  // The value arrives in a freshly allocated atom array, which is released below whether or not it
  // held the two numbers needed. Leaving found false makes the caller ignore the pair.
  if (class_attr_attr_getvalueof(cls, SYM("patching_size"), key, &ac, &av) == 0 && ac >= 2 && av) {
    *a = (float)atom_getfloat(av);
    *b = (float)atom_getfloat(av + 1);
    *found = true;
  }
  if (av) sysmem_freeptr(av);
}

// The limits are read from the class's attributes once and then kept with the box defaults, for as
// long as those are present. Without them each call reads the attributes again. A rule for a null
// class is not stored.
zek_patcher::SizeRule size_rule(t_object *box) {
  t_class *cls = object_class(box);
  zek_patcher::PasteKept *kept = zek_patcher::g_box_defaults.box ? zek_patcher::g_box_defaults.kept : nullptr;
  if (kept)
    for (const zek_patcher::SizeRule &r : kept->size_rules)
      if (r.c == cls) return r;
  zek_patcher::SizeRule r{cls, false, false, {0, 0}, {0, 0}};
  // The min pair gives lower limits and the rir pair upper ones, as jbox_checksize applies them.
  read_pair(cls, SYM("min"), &r.min[0], &r.min[1], &r.has_min);
  read_pair(cls, SYM("rir"), &r.rir[0], &r.rir[1], &r.has_rir);
  if (kept && cls) kept->size_rules.push_back(r);
  return r;
}

/* Widening a text one pixel at a time until it fits on one line lays it
   out at every width.  Fitting on one line only gets easier as the width
   grows, so the first width of those steps that fits is found by probing
   a few of them: the one-line width gives a guess, and halving the steps
   between a width that does not fit and one that does settles it.  The
   steps are the same sums as the loop's own (w, w + 1, ...), so the loop
   that follows from the width returned meets what it met before. */
double first_one_line_width(t_jbox *b, double w0, double H) {
  // From w0 = 100 the steps run 100, 101, ... 1201: the loop adds one more after the last width up
  // to 1200, so the final entry is the first one past the limit.
  std::vector<double> steps{w0};
  while (steps.back() <= 1200) steps.push_back(steps.back() + 1);
  long last = (long)steps.size() - 1; /* the first step past 1200, where the loop gives up */
  // With one or two steps there is nothing to gain from probing, and the caller's loop simply
  // starts at w0.
  if (last < 2) return w0;
  Layout far = layout(b, steps[last], H);
  // If even the widest step needs several lines, no narrower one can do with one. Returning the
  // width past 1200 makes the caller's loop give up on its first turn.
  if (far.lines != 1) return steps[last];
  /* lo does not fit (or is before the first step), hi fits */
  long lo = -1, hi = last;
  // With w0 = 100 and a one-line width of 180.4 the guess is step 81, width 181. Testing steps 80
  // and 81 settles the usual case in two layouts; the clamp keeps the guess inside the list.
  long guess = std::clamp((long)std::ceil(far.width - w0), 0L, last);
  if (guess > 0) {
    if (layout(b, steps[guess - 1], H).lines == 1) hi = guess - 1;
    else lo = guess - 1;
  }
  if (lo == guess - 1 && guess < hi) {
    if (layout(b, steps[guess], H).lines == 1) hi = guess;
    else lo = guess;
  }
  // lo stays a step that does not fit and hi one that does, so when they are neighbours hi is the
  // first width that fits.
  while (lo + 1 < hi) {
    long mid = lo + (hi - lo) / 2;
    if (layout(b, steps[mid], H).lines == 1) hi = mid;
    else lo = mid;
  }
  return steps[hi];
}

}  // namespace

/* ---- inlets and outlets ---- */

extern "C" void *jbox_getinlet(t_jbox *b, long n) {
  t_object *o = held(b);
  if (!o || n < 0) return nullptr;
  if (b->b_drawfirstin) return n == 0 ? (void *)o : inlet_record(o, n - 1);
  return inlet_record(o, n);
}

extern "C" void *jbox_getoutlet(t_jbox *b, long n) {
  if (n < 0) return nullptr;
  return outlet_record(held(b), n);
}

// Has to agree with jbox_getinlet: the object's own inlet adds one to the records, so valid
// indices run from 0 to this count less one.
extern "C" long jbox_numinlets(t_jbox *b) {
  t_object *o = held(b);
  if (!o) return 0;
  return count_inlet_records(o) + (b->b_drawfirstin ? 1 : 0);
}

extern "C" long jbox_numoutlets(t_jbox *b) { return count_outlet_records(held(b)); }

// Counts records from 1, with 0 for not found, and leaves out the object's own inlet. The first
// record is thus 1 here, but jbox_getinlet's index 1 when b_drawfirstin is set and 0 when it is
// not.
extern "C" long jbox_getinletindex(t_jbox *b, void *inlet) {
  long n = 1;
  for (t_inlet *i = first_inlet_record(held(b)); i; i = i->i_next, n++)
    if (i == inlet) return n;
  return 0;
}

extern "C" long jbox_getoutletindex(t_jbox *b, void *outlet) {
  long n = 1;
  for (t_outlet *i = held(b) ? held(b)->o_outlet : nullptr; i; i = i->o_next, n++)
    if (i == outlet) return n;
  return 0;
}

extern "C" void jbox_io(t_jbox *b) {
  if (!b) return;
  jbox_updateinletoutletxpos(b);
}

// Sets the flag for a class that has an inlet of its own but does not clear it for others;
// jbox_setinlet clears it first. Placement comes last because the flag shifts every record by one
// place.
extern "C" void jbox_iosetup(t_jbox *b, t_object *o) {
  if (!b) return;
  t_class *c = o ? object_class(o) : nullptr;
  if (c && !c->c_noinlet) b->b_drawfirstin = 1;
  jbox_io(b);
}

extern "C" void jbox_setinlet(t_jbox *b, t_object *o) {
  if (!b) return;
  jbox_redraw(b);
  b->b_drawfirstin = 0;
  b->b_firstin = o;
  // An object with an imbed method takes over from here, so neither the flag nor the placement is
  // set up for it on this path.
  if (o && zgetfn(o, SYM("imbed"))) {
    object_method(o, SYM("imbed"), b);
    return;
  }
  jbox_iosetup(b, o);
}

namespace {

/* re-sort one record of a list by its stored position: out of the list,
   back before the first record standing further right */
template <typename R, typename Next, typename Pos>
void resort(R **head, R *rec, Next next, Pos pos) {
  // The rest of the list has to be in order already, as one record alone is moved. With places 10,
  // 50, 90, a record whose place went from 10 to 60 ends up as 50, 60, 90. Records with equal
  // places let the moved one go behind them.
  R **p = head;
  while (*p && *p != rec) p = &next(*p);
  // A record that is not in this list is left alone; linking it in would tie two lists together.
  if (!*p) return;
  *p = next(rec);
  p = head;
  while (*p && pos(*p) <= pos(rec)) p = &next(*p);
  next(rec) = *p;
  *p = rec;
}

// A cord stores the number of the inlet or outlet it ends at, which goes stale when the list is
// re-sorted. Inlet numbers concern cords arriving at b (box2), outlet numbers those leaving it
// (box1).
void renumber_cords(t_jbox *b, bool inlets) {
  t_jpatcher *p = patcher_of(b);
  if (!p || !p->lines) return;
  for (t_jpatchline *l : zek_patcher::items<t_jpatchline>(p->lines)) {
    if (inlets && l->box2 == b) jpatchline_updateinletnum(l, 1);
    if (!inlets && l->box1 == b) jpatchline_updateoutletnum(l, 1);
  }
}

/* A subpatcher box's inlets (outlets) stand in the left-to-right order of
   the inlet (outlet) boxes inside, whatever order those were made in: the
   x of the box whose connection each record is, taken before the list is
   locked; a record no box names sorts last. */
struct IoKeys {
  std::vector<std::pair<void *, double>> keys;
  IoKeys(t_object *sub, bool outlets) {
    if (!sub) return;
    for (t_jbox *ib : zek_patcher::items<t_jbox>(((t_jpatcher *)sub)->boxes)) {
      void *rec = nullptr;
      t_symbol *cls = jbox_getclassname(ib);
      if (outlets ? cls == SYM("outlet") && joutlet_get_outlet(ib, &rec) == 0
                  : cls == SYM("inlet") && jinlet_get_inlet(ib, &rec) == 0)
        keys.emplace_back(rec, ib->b_patching_rect.x);
    }
  }
  double operator()(void *rec) const {
    for (const auto &k : keys)
      if (k.first == rec) return k.second;
    return 1e300;
  }
};

}  // namespace

// The list is relinked under the lock, and what follows depends on the new order: places first,
// then the numbers stored in the cords, then the notification, so that listeners find both up to
// date.
extern "C" void jbox_moveinlet(t_jbox *b, void *inlet) {
  t_object *o = held(b);
  if (!o || !inlet) return;
  jbox_updateinletoutletxpos(b);
  bool sub = zek_patcher::is_patcher(o);
  IoKeys key(sub ? o : nullptr, false);
  critical_enter(nullptr);
  if (sub)
    resort(&o->o_inlet, (t_inlet *)inlet, [](t_inlet *r) -> t_inlet *& { return r->i_next; },
           [&](t_inlet *r) { return key(r); });
  else
    resort(&o->o_inlet, (t_inlet *)inlet, [](t_inlet *r) -> t_inlet *& { return r->i_next; },
           [](t_inlet *r) { return r->i_xpos; });
  critical_exit(nullptr);
  jbox_io(b);
  renumber_cords(b, true);
  jpatcher_boxnotify(b->b_patcher, b, SYM("inletoutlet"));
  jbox_redraw(b);
}

extern "C" void jbox_moveoutlet(t_jbox *b, void *outlet) {
  t_object *o = held(b);
  if (!o || !outlet) return;
  jbox_updateinletoutletxpos(b);
  bool sub = zek_patcher::is_patcher(o);
  IoKeys key(sub ? o : nullptr, true);
  // The keys are complete by now: collecting them calls attribute getters, while inside the lock
  // just the finished table is searched.
  critical_enter(nullptr);
  if (sub)
    resort(&o->o_outlet, (t_outlet *)outlet, [](t_outlet *r) -> t_outlet *& { return r->o_next; },
           [&](t_outlet *r) { return key(r); });
  else
    resort(&o->o_outlet, (t_outlet *)outlet, [](t_outlet *r) -> t_outlet *& { return r->o_next; },
           [](t_outlet *r) { return r->o_xpos; });
  critical_exit(nullptr);
  jbox_io(b);
  renumber_cords(b, false);
  jpatcher_boxnotify(b->b_patcher, b, SYM("inletoutlet"));
  jbox_redraw(b);
}

extern "C" void jbox_inlet(t_jbox *b, void *inlet) {
  jbox_io(b);
  jbox_moveinlet(b, inlet);
}

extern "C" void jbox_outlet(t_jbox *b, void *outlet) {
  jbox_io(b);
  jbox_moveoutlet(b, outlet);
}

namespace {

/* the x of the inlet (outlet) box inside a subpatcher that a record of
   the holding box stands for; none sorts last */
double inner_inlet_key(t_inlet *rec) {
  t_object *who = rec ? rec->i_who : nullptr;
  t_object *box = nullptr;
  if (who && object_valid(who) && object_obex_lookup(who, SYM("#B"), &box) == 0 && box && zek_patcher::is_box(box))
    return ((t_jbox *)box)->b_patching_rect.x;
  return 1e300;
}
double inner_outlet_key(t_outlet *rec) {
  // An outlet record leads inside through its chain: the owner of the chained inlet is the inner
  // object whose box gives the place.
  t_inlet *chain = rec ? rec->o_chain : nullptr;
  t_object *owner = chain ? chain->i_owner : nullptr;
  t_object *box = nullptr;
  if (owner && object_valid(owner) && object_obex_lookup(owner, SYM("#B"), &box) == 0 && box &&
      zek_patcher::is_box(box))
    return ((t_jbox *)box)->b_patching_rect.x;
  return 1e300;
}

}  // namespace

// Puts one record in its place by the inner boxes and then refreshes the stored places. Unlike
// jbox_moveinlet it neither renumbers cords nor notifies.
extern "C" void jbox_inrelink(t_jbox *b, void *inlet) {
  t_object *o = held(b);
  if (!o || !inlet) return;
  critical_enter(nullptr);
  resort(&o->o_inlet, (t_inlet *)inlet, [](t_inlet *r) -> t_inlet *& { return r->i_next; },
         [](t_inlet *r) { return inner_inlet_key(r) - 1e-9; });
  critical_exit(nullptr);
  jbox_io(b);
}

extern "C" void jbox_outrelink(t_jbox *b, void *outlet) {
  t_object *o = held(b);
  if (!o || !outlet) return;
  critical_enter(nullptr);
  resort(&o->o_outlet, (t_outlet *)outlet, [](t_outlet *r) -> t_outlet *& { return r->o_next; },
         [](t_outlet *r) { return inner_outlet_key(r) - 1e-9; });
  critical_exit(nullptr);
  jbox_io(b);
}

// The inner box's inlet attribute must hold exactly one object, the record on the holding box. On
// failure the result is -1 and *out is left untouched.
extern "C" t_zek_err jinlet_get_inlet(t_jbox *b, void **out) {
  if (!b || !out) return -1;
  long ac = 0;
  t_atom *av = nullptr;
  // The attribute belongs to the held object; the box itself is asked when it holds none.
  t_zek_err err = object_attr_getvalueof(b->b_firstin ? b->b_firstin : (t_object *)b, SYM("inlet"), &ac, &av);
  bool one = !err && ac == 1 && atom_gettype(av) == ATOM_OBJECT;
  if (one) *out = atom_getobj(av);
  if (av) sysmem_freeptr(av);
  return one ? 0 : -1;
}

extern "C" t_zek_err joutlet_get_outlet(t_jbox *b, void **out) {
  if (!b || !out) return -1;
  long ac = 0;
  t_atom *av = nullptr;
  t_zek_err err = object_attr_getvalueof(b->b_firstin ? b->b_firstin : (t_object *)b, SYM("outlet"), &ac, &av);
  bool one = !err && ac == 1 && atom_gettype(av) == ATOM_OBJECT;
  if (one) *out = atom_getobj(av);
  if (av) sysmem_freeptr(av);
  return one ? 0 : -1;
}

/* ---- drawing parameters and placement ---- */

extern "C" void jbox_getdrawparams(t_jbox *b, t_object *view, t_jboxdrawparams *params) {
  if (!params) return;
  t_jpatcher *p = patcher_of(b);
  if (p) {
    params->d_inletheight = (float)p->inletheight;
    params->d_inletoffset = (float)p->inletoffset;
    params->d_outletheight = (float)p->outletheight;
    params->d_outletoffset = (float)p->outletoffset;
    params->d_cornersize = (float)p->cornersize;
    params->d_borderthickness = (float)p->borderthickness;
    params->d_bordercolor = p->bordercolor;
    params->d_boxfillcolor = p->boxfillcolor;
  } else {
    params->d_inletheight = params->d_outletheight = 3;
    params->d_inletoffset = params->d_outletoffset = 0;
    params->d_cornersize = 0;
    params->d_borderthickness = 1;
    params->d_bordercolor = {146 / 255.0, 146 / 255.0, 146 / 255.0, 1};
    params->d_boxfillcolor = {1, 1, 1, 0};
  }
  params->d_reserved = 0;
  if (b && !b->b_outline) params->d_borderthickness = 0;
  // The box's own method comes last, so it sees the finished defaults and can override any of
  // them, including the thickness zeroed above.
  if (b) jbox_call_getdrawparams((t_object *)b, view, params);
}

extern "C" long jbox_hiddenforview(t_jbox *b, t_object *view) {
  if (!b || !view) return 0;
  /* only what decides: asked several times for every box a view shows */
  if (b->b_hidden && zek_patcher::attr_long(view, SYM("locked"))) return -1;
  if (!b->b_presentation && zek_patcher::attr_long(view, SYM("presentation"))) return -1;
  return 0;
}

// The rectangle is relative to the box's top left corner and worked out from the patching size,
// whatever rectangle name or view is in use. Returns 0 on success and -1 for an index out of
// range, which jbox_updateinletoutletxpos relies on.
extern "C" long jbox_ioplacement(t_jbox *b, t_object *, long n, t_rect *r, double *corner, long outlet) {
  if (!b || !r) return -1;
  long k = outlet ? jbox_numoutlets(b) : jbox_numinlets(b);
  if (n < 0 || n >= k) return -1;
  t_jpatcher *p = patcher_of(b);
  double T = p ? p->inlettargetwidth : 9, R = p ? p->inletscaleratio : 0.85, inset = p ? p->inletinset : 5;
  double cornersize = p ? p->cornersize : 0;
  double W = b->b_patching_rect.width, H = b->b_patching_rect.height;
  if (outlet) {
    double oh = p ? p->outletheight : 3, oo = p ? p->outletoffset : 0;
    r->height = oh;
    r->y = H - oh - oo;
  } else {
    r->y = p ? p->inletoffset : 0;
    r->height = p ? p->inletheight : 3;
  }
  if (corner) *corner = p ? p->ioplacementvalue : 3;
  // m is the distance from the box's edge to the centre of the first and last place. With a target
  // width of 9 and an inset of 5 it is 9.5.
  double m = T * 0.5 + inset, w;
  if (k > 1) {
    // With three places in a box 100 wide this gives 81 * 0.85 / 2.15, about 32, which is cut to
    // 9. The centres fall at 9.5, 50 and 90.5, so x is 5, 45.5 and 86.
    w = (W - 2 * m) * R / (k - R);
    if (w > T) w = T;
    if (w < 4) {
      w = 4;
      // Places at the least width that still overlap are spread outwards. Eight in a box 40 wide
      // need 32 of the 25 available, so m drops from 9.5 to 6 and the centres stand 4 apart, edge
      // to edge. The corner size keeps them off a strong rounding.
      if (k * 4 > (W - 2 * m) + 4) m = std::max((W - (k - 1) * 4) * 0.5, 0.3 * cornersize);
    }
  } else {
    // A single place shrinks with the box. At the default 9 and 5 it is full width from a box
    // width of 17. A box 16 wide gives 7, ending 3 short of the right edge; one 14 wide gives a
    // fixed 6 at x = 5; one 5 wide gives 4 at x = 0.5.
    double E = W - 3;
    if (T * 0.5 + m <= E) {
      w = T;
    } else if (E - m >= 3) {
      w = 2 * (E - m);
    } else {
      if (E - 6 > 1) {
        r->x = E - 6;
        r->width = 6;
      } else {
        r->x = 0.1 * W;
        r->width = std::min(0.8 * W, 6.0);
      }
      return 0;
    }
  }
  // The last place needs no case of its own, since n = k - 1 gives W - m. For n = 0 or a lone
  // place the centre is m, which also avoids dividing by zero.
  double centre = (k > 1 && n > 0) ? m + n * (W - 2 * m) / (k - 1) : m;
  r->width = w;
  r->x = centre - w / 2;
  if (r->x < 0) r->x = 0;
  return 0;
}

/* an inlet's or outlet's place is kept in a short: a box whose rectangle
   is not a number, or far out, is not to be converted as it stands */
static short io_xpos(double x) {
  if (!(x == x)) return 0;
  // Converting a double outside the range of short is undefined, so the clamp comes first. The
  // fraction is cut off: 45.5 is stored as 45.
  return (short)std::clamp(x, -32768.0, 32767.0);
}

extern "C" void jbox_updateinletoutletxpos(t_jbox *b) {
  t_object *o = held(b);
  if (!o) return;
  t_rect r;
  // The object's own inlet occupies place 0 but has no record to store it in, so the records start
  // at place 1.
  long n = b->b_drawfirstin ? 1 : 0;
  for (t_inlet *i = o->o_inlet; i; i = i->i_next, n++)
    if (jbox_ioplacement(b, nullptr, n, &r, nullptr, 0) == 0) i->i_xpos = io_xpos(r.x);
  n = 0;
  for (t_outlet *i = o->o_outlet; i; i = i->o_next, n++)
    if (jbox_ioplacement(b, nullptr, n, &r, nullptr, 1) == 0) i->o_xpos = io_xpos(r.x);
}

extern "C" double jbox_iowidth(t_jbox *b, t_object *) {
  t_jpatcher *p = patcher_of(b);
  if (!p) return 0;
  long m = std::max(jbox_numinlets(b), jbox_numoutlets(b));
  double T = p->inlettargetwidth;
  // Room for the larger row at full width with half a width between places. Three places of 9 with
  // an inset of 5 need 10 + 27 + 9 = 46.
  return 2 * p->inletinset + m * T + (m - 1) * T / 2;
}

extern "C" void jbox_hittest(t_jbox *b, t_object *view, double x, double y, long *result, long *index) {
  if (result) *result = JBOX_HITNOTHING;
  if (!b || !result) return;
  long locked, presentation;
  view_state(view, &locked, &presentation);
  const t_rect &box = presentation ? b->b_presentation_rect : b->b_patching_rect;
  x -= box.x;
  y -= box.y;
  double width = box.width, height = box.height;
  t_jboxdrawparams dp;
  jbox_getdrawparams(b, view, &dp);
  // Inlets and outlets can be hit in an unlocked patching view alone. They are tried before the
  // test against the box's bounds, so a place that reaches past the edge can still be hit.
  if (!locked && !presentation) {
    t_pt pt = {x, y};
    t_rect r;
    double corner = 0;
    if (y <= dp.d_inletheight + dp.d_inletoffset) {
      for (long i = 0, n = jbox_numinlets(b); i < n; i++) {
        if (jbox_ioplacement(b, view, i, &r, &corner, 0) == 0 && jgraphics_ptinroundedrect(pt, r, corner, corner)) {
          *result = JBOX_HITINLET;
          if (index) *index = i;
          return;
        }
      }
    } else if (y >= height - dp.d_outletheight - dp.d_outletoffset) {
      for (long i = 0, n = jbox_numoutlets(b); i < n; i++) {
        if (jbox_ioplacement(b, view, i, &r, &corner, 1) == 0) {
          r.y -= 2;
          r.height += 2;
          if (jgraphics_ptinroundedrect(pt, r, corner, corner)) {
            *result = JBOX_HITOUTLET;
            if (index) *index = i;
            return;
          }
        }
      }
    }
  }
  // Points on all four edges count as inside here, whereas jbox_intersectspt leaves out the right
  // and bottom edge.
  if (y < 0 || y > height || x < 0 || x > width) return;
  if (method m = locked ? (method)zgetfn((t_object *)b, SYM("hittest")) : nullptr) {
    /* the modifiers go last: a box whose method takes only the point ignores them */
    auto hit = (long (*)(t_jbox *, t_object *, double, double, long))m;
    *result = hit(b, view, x, y, jkeyboard_getcurrentmodifiers()) ? JBOX_HITBOX : JBOX_HITNOTHING;
    return;
  }
  t_rect all = {0, 0, width, height};
  *result = jgraphics_ptinroundedrect({x, y}, all, dp.d_cornersize, dp.d_cornersize) ? JBOX_HITBOX : JBOX_HITNOTHING;
}

extern "C" long jbox_intersectsrect(t_jbox *b, t_symbol *rectname, t_rect *r) {
  if (!b || !r) return 0;
  t_rect mine = {0, 0, 0, 0};
  // An unknown name leaves the rectangle as it was, which is why it is zeroed first.
  jbox_getrect(b, rectname, &mine);
  return jgraphics_rectintersectsrect(&mine, r);
}

extern "C" long jbox_intersectspt(t_jbox *b, t_symbol *rectname, t_pt *pt) {
  if (!b || !pt) return 0;
  t_rect r = {0, 0, 0, 0};
  jbox_getrect(b, rectname, &r);
  // The right and bottom edges are left out, so a point on the border between two touching boxes
  // belongs to one of them.
  return (pt->x >= r.x && pt->y >= r.y && pt->x < r.x + r.width && pt->y < r.y + r.height) ? -1 : 0;
}

/* ---- connections ---- */

extern "C" long jbox_outletcanconnecttoinlet(t_jbox *dst, t_jbox *src, long outletnum, long inletnum) {
  if (!dst || !src || dst == src) return 0;
  long nin = jbox_numinlets(dst), nout = jbox_numoutlets(src);
  if (nin == 0 || nout == 0) return 0;
  if (outletnum >= nout || inletnum >= nin) return 0;
  if (outletnum < 0 && inletnum < 0) return 0;
  if (outletnum >= 0 && inletnum >= 0) {
    t_outlet *o = (t_outlet *)jbox_getoutlet(src, outletnum);
    t_object *in = (t_object *)jbox_getinlet(dst, inletnum);
    t_object *so = held(src), *dobj = held(dst);
    // The sending object is asked when both ends are given. Its 0 refuses, -1 leaves the decision
    // to outlet_canadd below, and any other value accepts.
    if (so && dobj && zgetfn(so, SYM("connectionaccept"))) {
      long r = (long)(t_ptr_int)object_method(so, SYM("connectionaccept"), dobj, (void *)(t_ptr_int)outletnum,
                                                (void *)(t_ptr_int)inletnum, o, in);
      if (r == 0) return 0;
      if (r != -1) return -1;
    }
    return outlet_canadd(o, in) ? -1 : 0;
  }
  if (outletnum >= 0) {
    t_outlet *o = (t_outlet *)jbox_getoutlet(src, outletnum);
    for (long i = 0; i < nin; i++)
      if (outlet_canadd(o, (t_object *)jbox_getinlet(dst, i))) return -1;
    return 0;
  }
  t_object *in = (t_object *)jbox_getinlet(dst, inletnum);
  for (long i = 0; i < nout; i++)
    if (outlet_canadd((t_outlet *)jbox_getoutlet(src, i), in)) return -1;
  return 0;
}

// Here b is the receiving box, and outletnum counts the outlets of other.
extern "C" long jbox_outletcanconnect(t_jbox *b, t_jbox *other, long outletnum) {
  return jbox_outletcanconnecttoinlet(b, other, outletnum, -1);
}

// Here b is the sending box, and inletnum counts the inlets of other.
extern "C" long jbox_inletcanconnect(t_jbox *b, t_jbox *other, long inletnum) {
  return jbox_outletcanconnecttoinlet(other, b, -1, inletnum);
}

namespace {

struct Where {
  t_dll *node;
  double x, y;
};

// A cord's target is either an inlet record or an object itself. For a record, its stored place
// within the box is added to the box's x, so cords into the same box are told apart by inlet. An
// object without a box counts as at the origin.
Where where_of(t_jpatcher *p, t_dll *node) {
  Where w{node, 0, 0};
  t_object *r = (t_object *)node->d_x1;
  double inx = 0;
  if (is_inlet_record(r)) {
    inx = ((t_inlet *)r)->i_xpos;
    r = ((t_inlet *)r)->i_owner;
  }
  t_jbox *box = p ? jpatcher_getjboxfromobj(p, r) : nullptr;
  w.x = inx;
  if (box) {
    w.x += box->b_patching_rect.x;
    w.y = box->b_patching_rect.y;
  }
  return w;
}

/* true when the entry e goes before the already sorted entry s */
bool before(const Where &e, const Where &s) {
  if (e.x == s.x) return (long)(e.y - s.y) >= 1;
  return (long)(e.x - s.x) >= 1;
}

}  // namespace

// Cords are served from the head of o_connections, so ends at x 10, 200 and 100 are relinked as
// 200, 100, 10. Places are gathered and sorted before the lock is taken; the nodes themselves are
// reused, so no connection is made or freed.
extern "C" void jbox_sort_outlet(t_jbox *b, void *outlet) {
  t_outlet *o = (t_outlet *)outlet;
  if (!b || !o) return;
  t_jpatcher *p = patcher_of(b);
  std::vector<Where> entries, sorted;
  for (t_dll *n = o->o_connections; n; n = n->d_next) entries.push_back(where_of(p, n));
  if (entries.size() < 2) return;
  sorted.reserve(entries.size());
  for (const Where &e : entries) {
    auto at = std::find_if(sorted.begin(), sorted.end(), [&](const Where &s) { return before(e, s); });
    sorted.insert(at, e);
  }
  critical_enter(nullptr);
  t_dll *prev = nullptr;
  for (const Where &w : sorted) {
    w.node->d_prev = prev;
    if (prev) prev->d_next = w.node;
    else o->o_connections = w.node;
    prev = w.node;
  }
  // At least two entries were found above, so prev is set here.
  prev->d_next = nullptr;
  critical_exit(nullptr);
}

/* ---- rectangles ---- */

extern "C" void jbox_getrect(t_jbox *b, t_symbol *rectname, t_rect *out) {
  if (!b || !out) return;
  if (t_rect *r = rect_field(b, rectname)) *out = *r;
}

extern "C" void jbox_checksize(t_jbox *b, t_symbol *rectname, t_rect *r) {
  if (!b || !r) return;
  // An all-zero presentation rectangle means none has been given yet; applying the minimum would
  // turn it into a real size.
  if (rectname == SYM("presentation_rect") && !b->b_presentation && r->width == 0 && r->height == 0) return;
  // The box's own method may adjust the rectangle first, and a zero from it ends the checks:
  // neither class limits nor text height are applied.
  if (!jbox_call_oksize((t_object *)b, r, rectname)) return;
  zek_patcher::SizeRule rule = size_rule((t_object *)b);
  if (rule.has_min) {
    r->width = std::max(r->width, rule.min[0]);
    r->height = std::max(r->height, rule.min[1]);
  }
  if (rule.has_rir) {
    // The upper limit comes second and wins over a larger minimum: with min 20 and an upper limit
    // of 10 the width is 10.
    r->width = std::min(r->width, rule.rir[0]);
    r->height = std::min(r->height, rule.rir[1]);
  }
  // For a text box that does not grow both ways the height follows from the text, whatever was
  // asked for. Widening to charwidth can change the line breaks, so the text is measured again
  // before the height is taken.
  if (b->b_textfield && !b->b_growboth) {
    Layout l = layout(b, r->width, r->height);
    if (!l.ok) return;
    if (l.charwidth > r->width) {
      r->width = l.charwidth;
      l = layout(b, r->width, r->height);
    }
    r->height = std::max(l.height, l.charheight);
  }
}

extern "C" t_zek_err jbox_setrect(t_jbox *b, t_symbol *rectname, double x, double y, double width, double height) {
  if (!b) return -1;
  t_rect *field = rect_field(b, rectname);
  // An unknown name is ignored and reported as success; jbox_set_rect_for_sym is the variant that
  // refuses it.
  if (!field) return 0;
  t_rect r = {x, y, width, height};
  jbox_checksize(b, rectname, &r);
  // The comparison is made after the size rules, so a request they turn back into the present
  // rectangle causes no redraw or notification.
  if (r.x == field->x && r.y == field->y && r.width == field->width && r.height == field->height) return 0;
  *field = r;
  bool patching = field == &b->b_patching_rect;
  // Inlet and outlet places come from the patching rectangle, so a change in presentation does not
  // move them.
  if (patching) jbox_io(b);
  jbox_redraw(b);
  jpatcher_boxnotify(b->b_patcher, b, rectname);
  t_jpatcher *p = patcher_of(b);
  // Moving an inlet or outlet box inside a subpatcher can change the order on the box that holds
  // it. The new rectangle is already stored at this point, and the holder's re-sort reads its x.
  if (patching && p && p->box && zek_patcher::is_box(p->box)) {
    t_jbox *holder = (t_jbox *)p->box;
    t_symbol *cls = jbox_getclassname(b);
    void *rec = nullptr;
    if (cls == SYM("inlet") && jinlet_get_inlet(b, &rec) == 0) jbox_moveinlet(holder, rec);
    else if (cls == SYM("outlet") && joutlet_get_outlet(b, &rec) == 0) jbox_moveoutlet(holder, rec);
    if (cls == SYM("inlet") || cls == SYM("outlet")) {
      jbox_redraw(b);
      jbox_redrawpeers(b);
    }
  }
  return 0;
}

extern "C" t_zek_err jbox_setrect_fromatoms(t_jbox *b, t_symbol *rectname, long ac, t_atom *av) {
  if (!b) return -1;
  t_rect *field = rect_field(b, rectname);
  if (!field) return 0;
  // Starting from the present rectangle lets a short list change just its first values: two atoms
  // move the box and keep its size. The loop relies on x, y, width and height lying in that order
  // in t_rect.
  t_rect r = *field;
  double *v = &r.x;
  for (long i = 0; i < ac && i < 4 && av; i++) v[i] = (float)atom_getfloat(av + i);
  return jbox_setrect(b, rectname, r.x, r.y, r.width, r.height);
}

extern "C" t_zek_err jbox_get_rect_for_sym(t_object *box, t_symbol *rectname, t_rect *out) {
  if (!zek_patcher::is_box(box) || !out || !rect_field((t_jbox *)box, rectname)) return -1;
  jbox_getrect((t_jbox *)box, rectname, out);
  return 0;
}

extern "C" t_zek_err jbox_set_rect_for_sym(t_object *box, t_symbol *rectname, t_rect *in) {
  if (!zek_patcher::is_box(box) || !in || !rect_field((t_jbox *)box, rectname)) return -1;
  return jbox_setrect((t_jbox *)box, rectname, in->x, in->y, in->width, in->height);
}

extern "C" t_zek_err jbox_set_patching_size(t_object *box, t_size *in) {
  if (!zek_patcher::is_box(box) || !in) return -1;
  t_jbox *b = (t_jbox *)box;
  return jbox_setrect(b, SYM("patching_rect"), b->b_patching_rect.x, b->b_patching_rect.y, in->width, in->height);
}

extern "C" t_zek_err jbox_set_presentation_size(t_object *box, t_size *in) {
  if (!zek_patcher::is_box(box) || !in) return -1;
  t_jbox *b = (t_jbox *)box;
  return jbox_setrect(b, SYM("presentation_rect"), b->b_presentation_rect.x, b->b_presentation_rect.y, in->width,
                      in->height);
}

/* ---- fitting text boxes ---- */

extern "C" t_symbol *jbox_whichviewrect(t_jbox *, long ac, t_atom *av, t_object **view) {
  if (view) *view = nullptr;
  t_symbol *name = SYM("patching_rect");
  for (long i = 0; i < ac && av; i++) {
    if (atom_gettype(av + i) == ATOM_SYMBOL) {
      t_symbol *s = atom_getsym(av + i);
      if (s == SYM("patching_rect") || s == SYM("presentation_rect")) name = s;
    } else if (atom_gettype(av + i) == ATOM_OBJECT) {
      t_object *v = (t_object *)atom_getobj(av + i);
      if (view) *view = v;
      name = object_attr_getlong(v, SYM("presentation")) ? SYM("presentation_rect") : SYM("patching_rect");
    }
  }
  return name;
}

namespace {
/* The toolkit lets a line's closing break hang past the width it wraps
   at, and the laid-out width counts it: a box left narrower than its
   text is widened to it by the next fit to the same line count, that is
   when the saved document is opened again.  A fit that sets the width
   widens it so at once, so that what is saved opens at the size saved. */
void widen_to_text(t_jbox *b, t_symbol *rectname) {
  // Each widening can change the line breaks and with them the laid-out width, hence several
  // tries. It ends early when the text fits or when the size rules in jbox_setrect did not let the
  // box grow. Callers must have checked the rectangle name.
  for (int tries = 0; tries < 4; tries++) {
    t_rect r = *rect_field(b, rectname);
    Layout l = layout(b, r.width, r.height);
    if (!l.ok || l.lines <= 0 || !(l.width > r.width)) return;
    jbox_setrect(b, rectname, r.x, r.y, l.width, r.height);
    if (!(rect_field(b, rectname)->width > r.width)) return;
  }
}
}  // namespace

namespace zek_patcher {
// Keeps the width and sets the height to what the text needs at it, then lets the width grow if
// the text sticks out.
void box_fit_lines(t_jbox *b, t_symbol *rectname) {
  if (!b || !b->b_textfield) return;
  t_rect *field = rect_field(b, rectname);
  if (!field) return;
  t_rect r = *field;
  Layout l = layout(b, r.width, r.height);
  if (!l.ok || l.lines <= 0) return;
  double h = std::max(l.height, l.charheight);
  if (h != r.height) jbox_setrect(b, rectname, r.x, r.y, r.width, h);
  widen_to_text(b, rectname);
}
}  // namespace zek_patcher

// Finds a width at which the text takes n lines. Zero means automatic: a text that just spilled
// into a second line is pulled back to one if a little more width allows it.
extern "C" void jbox_reline(t_jbox *b, t_symbol *rectname, long n) {
  if (!b || !b->b_textfield) return;
  t_rect *field = rect_field(b, rectname);
  if (!field) return;
  t_rect r = *field;
  bool automatic = n == 0;
  if (automatic) n = 1;
  Layout l = layout(b, r.width, r.height);
  if (!l.ok) return;
  double H = std::max(r.height, l.charheight);
  // The line count is right already, or there is no text to fit; the width is raised at most to
  // that of the text.
  if (l.lines == n || l.lines == 0) {
    if (l.width > r.width) jbox_setrect(b, rectname, r.x, r.y, l.width, H);
    return;
  }
  if (automatic) {
    if (l.lines != 2) return;
    // Automatic fitting grants 20 percent and no more. A box 100 wide is tried at 120; if the text
    // then needs just 110, the box becomes 110, and if it still takes two lines nothing changes.
    Layout wide = layout(b, r.width * 1.2, r.height);
    if (wide.lines == 2) return;
    jbox_setrect(b, rectname, r.x, r.y, wide.width, H);
    return;
  }
  // Too many lines call for a wider box, too few for a narrower one, one pixel at a time.
  double step = l.lines > n ? 1 : -1;
  double w = std::max(l.charwidth, l.width);
  if (n == 1) w = first_one_line_width(b, w, H);
  for (;;) {
    Layout t = layout(b, w, H);
    if (t.lines == n) {
      jbox_setrect(b, rectname, r.x, r.y, w, t.height);
      break;
    }
    // No width gave exactly n lines, which can happen when one step skips a count. The walk ends
    // at these bounds, and the box keeps its old width, or charwidth if that is larger.
    if (w < l.charwidth || w > 1200) {
      jbox_setrect(b, rectname, r.x, r.y, std::max(l.charwidth, r.width), t.height);
      break;
    }
    w += step;
  }
  widen_to_text(b, rectname);
  jpatcher_boxnotify(b->b_patcher, b, SYM("textchanged"));
}

extern "C" void jbox_bfixwidth(t_jbox *b, t_symbol *, long ac, t_atom *av) {
  if (!b || !b->b_textfield) return;
  t_object *view = nullptr;
  t_symbol *name = jbox_whichviewrect(b, ac, av, &view);
  t_rect r;
  jbox_getrect(b, name, &r);
  if (name == SYM("presentation_rect") && !b->b_presentation && !(r.width > 0 && r.height > 0)) return;
  const char *text = (const char *)object_method(b->b_textfield, SYM("getptr"));
  if (!text || !text[0]) return;
  double maxw = 600;
  if (view && zgetfn(view, SYM("getvisiblecanvasrect"))) {
    t_rect vis = {0, 0, 0, 0};
    object_method(view, SYM("getvisiblecanvasrect"), &vis);
    // The box may reach to 5 pixels before the visible right edge, and to 600 at most. With the
    // canvas visible from 0 to 500 and the box at 200, the text is laid out at 295.
    maxw = std::min(600.0, vis.x + vis.width - r.x - 5);
  }
  Layout l = layout(b, maxw, r.height);
  if (!l.ok) return;
  double ratio = zek::patcher_up::preferences_getfloat("fixwidthratio");
  if (!(ratio > 0)) ratio = 1;
  // The width covers the text plus 2 or the room for the inlets and outlets, whichever is larger.
  // A text 80 wide with places needing 46 gives 82, and 123 at a ratio of 1.5. A preference that
  // is not positive counts as 1.
  r.width = std::max(l.width + 2, jbox_iowidth(b, view)) * ratio;
  r.height = std::max(l.height, l.charheight);
  jbox_set_rect_for_sym((t_object *)b, name, &r);
  jpatcher_boxnotify(b->b_patcher, b, SYM("textchanged"));
}

extern "C" void jbox_set_to_defaultsize(t_jbox *b, t_symbol *, long ac, t_atom *av) {
  if (!b) return;
  t_symbol *name = jbox_whichviewrect(b, ac, av, nullptr);
  t_class *c = object_class(b);
  t_dictionary *proto = c ? dictionary_prototypefromclass(c) : nullptr;
  if (!proto) return;
  auto get = [&](t_symbol *key, t_rect *out) {
    long n = 0;
    t_atom *v = nullptr;
    if (dictionary_getatoms(proto, key, &n, &v) || n < 4) return false;
    *out = {atom_getfloat(v), atom_getfloat(v + 1), atom_getfloat(v + 2), atom_getfloat(v + 3)};
    return true;
  };
  t_rect r;
  bool found = get(name, &r);
  // A prototype without a usable presentation size falls back to its patching size, and either one
  // to a plain rect entry. A failed lookup leaves r alone, so found decides whether it may be
  // used.
  if (name == SYM("presentation_rect") && (!found || r.width == 0 || r.height == 0)) found = get(SYM("patching_rect"), &r);
  if (!found) found = get(SYM("rect"), &r);
  if (!found) return;
  // Just the size is taken from the prototype; the box stays where it is.
  t_size size = {r.width, r.height};
  if (name == SYM("presentation_rect")) jbox_set_presentation_size((t_object *)b, &size);
  else jbox_set_patching_size((t_object *)b, &size);
}

extern "C" void jbox_measuretext(t_jbox *b, t_symbol *rectname, long *lines, double *ratio) {
  if (!b || !b->b_textfield) return;
  t_rect r = {0, 0, 0, 0};
  jbox_getrect(b, rectname, &r);
  Layout l = layout(b, r.width, r.height);
  if (!l.ok) return;
  if (lines) *lines = l.lines;
  // The share of the box's width that the text fills: 80 in a box of 100 gives 0.8.
  if (ratio) *ratio = r.width != 0 ? l.width / r.width : 0;
}

extern "C" void jbox_fontfixwidth(t_jbox *b, t_symbol *rectname, long lines, double ratio) {
  if (!b || !b->b_textfield) return;
  jbox_reline(b, rectname, lines);
  t_rect r = {0, 0, 0, 0};
  jbox_getrect(b, rectname, &r);
  Layout l = layout(b, r.width, r.height);
  if (!l.ok || ratio == 0) return;
  jbox_setrect(b, rectname, r.x, r.y, std::ceil(l.width / ratio), r.height);
}

extern "C" void jbox_setrect_scalefontsize(t_jbox *b, t_symbol *rectname, t_rect *r) {
  if (!b || !r) return;
  t_rect *field = rect_field(b, rectname);
  if (!field) return;
  if (b->b_textfield && !b->b_growboth) {
    // Lines are counted before the font changes, since the new size may break the text
    // differently. If the measure fails the count stays 0, which jbox_reline takes as automatic.
    long lines = 0;
    jbox_measuretext(b, rectname, &lines, nullptr);
    // The font follows the height: 12 in a box going from 20 to 30 high becomes 18. It is set
    // before the rectangle because the size check in jbox_setrect measures the text with the font
    // then in force.
    if (field->height > 0) jbox_setfontsize(b, b->b_fontsize * r->height / field->height);
    jbox_setrect(b, rectname, r->x, r->y, r->width, r->height);
    jbox_reline(b, rectname, lines);
    return;
  }
  jbox_setrect(b, rectname, r->x, r->y, r->width, r->height);
}
