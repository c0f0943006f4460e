/* Patch cords: making from document entries and box references, the
   refusals and their error texts, placeholders growing inlets, midpoint
   snapping and straight ends, segment edits, hit testing, bounds,
   colours and the dictionary form. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/records/jpatcher_record.h"
#include "tests/support/box_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/patcher_fixture.h"

namespace {
t_symbol *S(const char *s) { return gensym(s); }

// Makes a cord the way a document does, from a patcher and an entry dictionary. The entry is freed
// straight after, so the cord must not need it later, and a refusal comes back as null.
t_jpatchline *from_entry(t_object *p, const char *text) {
  // Passing the text through "%s" keeps a percent sign in it from being read as a format.
  t_dictionary *d = dictionary_sprintf("%s", text);
  t_atom av[2];
  atom_setobj(av, p);
  atom_setobj(av + 1, d);
  t_jpatchline *l = (t_jpatchline *)object_new_typed(S("nobox"), S("jpatchline"), 2, av);
  object_free(d);
  return l;
}

// Looks for the text inside a message, so anything the console puts before or after it does not
// matter.
bool posted(ConsoleCapture &c, const std::string &text) {
  for (const std::string &t : c.texts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

// Reads the midpoints through the form that would be saved, so the tests see what a document would
// hold: "1.5 100. 1.5 140." for two points, empty text for none.
std::string midpoints(t_jpatchline *l) {
  t_dictionary *d = dictionary_new();
  jpatchline_appendtodictionary(l, d);
  std::string s = dict_text(d, "midpoints");
  object_free(d);
  return s;
}
}  // namespace

TEST(Patchline, MadeFromAnEntryConnectsAndLinksAtTheFront) {
  t_object *p = test_patcher();
  RecordingView view(p);
  t_jbox *a = iobox(p, 0, 0, 40, 20, 1, 1, "obj-a");
  t_jbox *b = iobox(p, 0, 100, 40, 20, 2, 0, "obj-b");
  t_jpatchline *l1 = from_entry(p, "@source obj-a 0 @destination obj-b 1");
  ASSERT_NE(l1, nullptr);
  EXPECT_EQ(l1->connected, 1);
  EXPECT_EQ(l1->straightthresh, 6);
  // Asks the outlet itself, so the cord's own connected flag is not taken at its word. The entry's
  // 1 means the second of obj-b's two inlets.
  EXPECT_EQ(outlet_connected((t_outlet *)jbox_getoutlet(a, 0), (t_object *)jbox_getinlet(b, 1)), 1);
  t_jpatchline *l2 = cord(p, a, 0, b, 0);
  ASSERT_NE(l2, nullptr);
  EXPECT_EQ(linklist_getindex(((t_jpatcher *)p)->lines, 0), (void *)l2) << "newest first";
  // The next cord is the older one, as new cords go in at the front of the list.
  EXPECT_EQ(jpatchline_get_nextline((t_object *)l2), (t_object *)l1);
  EXPECT_EQ(view.count("linenotify newobject"), 2);
  // Freeing a cord on its own must undo both links: the one from outlet to inlet and its place in
  // the patcher's list.
  object_free(l1);
  EXPECT_EQ(outlet_connected((t_outlet *)jbox_getoutlet(a, 0), (t_object *)jbox_getinlet(b, 1)), 0);
  EXPECT_EQ(linklist_getsize(((t_jpatcher *)p)->lines), 1);
  object_free(p);
}

TEST(Patchline, RefusalsPostTheirTexts) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 0, 0, 40, 20, 1, 1, "obj-a");
  iobox(p, 0, 100, 40, 20, 1, 0, "obj-b");
  {
    // A fresh capture for each block keeps a message from one refusal from satisfying the check
    // for another.
    ConsoleCapture c;
    // Entries count outlets from 0 and the message counts from 1, so index 3 is reported as outlet
    // number 4.
    EXPECT_EQ(from_entry(p, "@source obj-a 3 @destination obj-b 0"), nullptr);
    EXPECT_TRUE(posted(c, "jpatchline_new: index out of range"));
    EXPECT_TRUE(posted(c, "jpatchline_plugin: box missing outlet number 4"));
  }
  {
    /* the last outlet number a document can give is still counted from 1 */
    ConsoleCapture c;
    // 2147483647 + 1 does not fit a signed 32-bit integer, so the sum has to be made in a wider
    // type to print as 2147483648 and not as a negative number.
    EXPECT_EQ(from_entry(p, "@source obj-a 2147483647 @destination obj-b 0"), nullptr);
    EXPECT_TRUE(posted(c, "jpatchline_plugin: box missing outlet number 2147483648"));
  }
  {
    ConsoleCapture c;
    // The outlet exists this time, so the cord gets past its first end and is refused while its
    // second end is being completed.
    EXPECT_EQ(from_entry(p, "@source obj-a 0 @destination obj-b 5"), nullptr);
    EXPECT_TRUE(posted(c, "jpatchline_completeconnection: index out of range."));
  }
  {
    ConsoleCapture c;
    // With neither end found there is nothing to draw from, and the refusal is silent, unlike the
    // bad index cases above.
    EXPECT_EQ(from_entry(p, "@source nobody 0 @destination nobody 0"), nullptr) << "neither end found";
    EXPECT_TRUE(c.texts().empty());
  }
  {
    ConsoleCapture c;
    t_jpatchline *open = from_entry(p, "@source obj-a 0 @destination nobody 0");
    ASSERT_NE(open, nullptr) << "an open end, as while drawing";
    EXPECT_EQ(open->connected, 0);
    EXPECT_TRUE(c.texts().empty());
    EXPECT_EQ(object_attr_getlong(open, S("pending")), 1);
    // A missing box is refused without spoiling the cord: it stays open, and the call after next
    // completes it.
    EXPECT_EQ(jpatchline_completeconnection(open, nullptr, 0), -1);
    EXPECT_TRUE(posted(c, "jpatchline_completeeconnection: not enough information."));
    EXPECT_EQ(jpatchline_completeconnection(open, (t_jbox *)jpatcher_getboxfromid((t_jpatcher *)p, S("obj-b")), 0), 0);
    // Once both ends are set a further call is refused, so a completed cord cannot be moved to
    // another box this way.
    EXPECT_EQ(jpatchline_completeconnection(open, a, 0), -1);
    EXPECT_TRUE(posted(c, "jpatchline_completeconnection: connection already completed."));
  }
  {
    ConsoleCapture c;
    // A number stands where the patcher object belongs, and there is no second argument, so the
    // missing patcher has to be noticed first.
    t_atom bad;
    atom_setlong(&bad, 1);
    EXPECT_EQ(object_new_typed(S("nobox"), S("jpatchline"), 1, &bad), nullptr);
    EXPECT_TRUE(posted(c, "jpatchline_new: missing patcher"));
  }
  // The cord opened above is not freed by the test; it is left to go with its patcher.
  object_free(p);
}

TEST(Patchline, PlaceholderGrowsTheInletItNeeds) {
  t_object *p = test_patcher();
  iobox(p, 0, 0, 40, 20, 1, 1, "obj-a");
  // Making a box of an unknown class may post to the console; the capture is here to take that,
  // not to be checked.
  ConsoleCapture c;
  t_dictionary *d = dictionary_sprintf("@zekclass nosuchthing @id obj-z @patching_rect 0 100 40 20");
  // Zeroed so that a call that leaves the result unset is not read as a stray pointer.
  t_atom a, rv = {};
  atom_setobj(&a, d);
  jpatcher_newobject((t_jpatcher *)p, S("newobject"), 1, &a, &rv);
  object_free(d);
  t_jbox *z = (t_jbox *)atom_getobj(&rv);
  ASSERT_NE(z, nullptr);
  t_jpatchline *l = from_entry(p, "@source obj-a 0 @destination obj-z 3");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->connected, 1);
  // Inlet indexes start at 0, so index 3 needs at least four inlets. A placeholder has no real
  // class to set a limit, which is why it grows where obj-b above refused.
  EXPECT_GE(jbox_numinlets(z), 4);
  object_free(p);
}

TEST(Patchline, MidpointsSnapAndStraightenTheStart) {
  t_object *p = test_patcher();
  /* outlet centre x = 1.5: 6 wide at 3 on a box 12 wide; end far to the right */
  t_jbox *a = iobox(p, -4.5, 0, 12, 21, 1, 1);
  t_jbox *b = iobox(p, 400, 300, 40, 20, 1, 0);
  t_jpatchline *l = cord(p, a, 0, b, 0);
  ASSERT_NE(l, nullptr);
  t_pt s;
  ASSERT_EQ(jpatchline_getstartpoint(l, &s), 0);
  // The centre comes from the box's left edge, the outlet's offset and half its width: -4.5 + 3 +
  // 3 = 1.5.
  EXPECT_DOUBLE_EQ(s.x, 1.5);
  EXPECT_DOUBLE_EQ(s.y, 20);
  t_atom av[4];
  double v[4] = {0, 100, 2, 140};
  for (int i = 0; i < 4; i++) atom_setfloat(av + i, v[i]);
  object_attr_setvalueof(l, S("midpoints"), 4, av);
  // Both points move. The first x, 0, lies within 6 of the start at 1.5 and takes its x; the
  // second, 2, is 0.5 from that and follows. The y values are 40 apart, so they stay.
  EXPECT_EQ(midpoints(l), "1.5 100. 1.5 140.");
  EXPECT_EQ(l->straightstart, 1);
  // The end lies near x = 400, far beyond 6 from the last midpoint, so just the first segment is
  // straightened.
  EXPECT_EQ(l->straightend, 0);
  object_free(p);
}

TEST(Patchline, SegmentEdits) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 0, 0, 40, 20, 1, 1), *b = iobox(p, 300, 300, 40, 20, 1, 0);
  t_jpatchline *l = cord(p, a, 0, b, 0);
  // With the threshold at 0 the midpoints do not snap to one another, so the edits below show
  // exactly the numbers given.
  l->straightthresh = 0;
  t_atom av[4];
  double v[4] = {100, 50, 100, 200};
  for (int i = 0; i < 4; i++) atom_setfloat(av + i, v[i]);
  jpatchline_settrail(l, 4, av);
  t_atom args[3], rv;
  // Two midpoints make three segments: 0 from the outlet to the first, 1 between them, 2 from the
  // second to the inlet. Segment 1 has a midpoint at both ends and is free to move.
  atom_setlong(args, 1);
  atom_setfloat(args + 1, 10);
  atom_setfloat(args + 2, 10);
  EXPECT_EQ(jpatchline_movesegment(l, S("movesegment"), 3, args, &rv), 0);
  EXPECT_EQ(midpoints(l), "110. 50. 110. 200.") << "a vertical segment moves in x only";
  // The last segment ends on the inlet, so it is refused and the points stay as they were.
  atom_setlong(args, 2);
  EXPECT_EQ(jpatchline_movesegment(l, S("movesegment"), 3, args, &rv), -1);
  // An index past the end adds the point last: removing index -1, which means the last one, brings
  // back the two points from before.
  jpatchline_insertsegment(l, 99, 5, 6);
  EXPECT_EQ(jpatchline_getnummidpoints(l), 3);
  jpatchline_removesegment(l, -1);
  EXPECT_EQ(midpoints(l), "110. 50. 110. 200.");
  EXPECT_EQ(jpatchline_setmidpoint(l, 7, 1, 2), 0);
  EXPECT_EQ(midpoints(l), "110. 50. 1. 2.") << "out of range addresses the last";
  // Shifts both points by the same amount in x and y, so the shape of the cord is kept.
  jpatchline_offsetmidpoints(l, 1, 1);
  EXPECT_EQ(midpoints(l), "111. 51. 2. 3.");
  jpatchline_removesegment(l, 0);
  jpatchline_removesegment(l, 0);
  // The two calls differ on an empty cord: setting a midpoint fails because there is none to
  // address, while removing one counts as done and returns 0.
  EXPECT_EQ(jpatchline_setmidpoint(l, 0, 1, 1), -1) << "no midpoints";
  EXPECT_EQ(jpatchline_removesegment(l, 0), 0);
  object_free(p);
}

/* Cords without midpoints read an empty block; the first point of one
   cord gives it a block of its own that no other cord sees. */
TEST(Patchline, MidpointsOfOneCordAreItsOwn) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 0, 0, 40, 20, 1, 1), *b = iobox(p, 300, 300, 40, 20, 1, 0);
  t_jbox *c = iobox(p, 200, 300, 40, 20, 1, 0), *d = iobox(p, 100, 300, 40, 20, 1, 0);
  t_jpatchline *l = cord(p, a, 0, b, 0), *m = cord(p, a, 0, c, 0);
  ASSERT_NE(l, nullptr);
  ASSERT_NE(m, nullptr);
  // Even a cord without midpoints has a block, so code may read count without testing the pointer.
  ASSERT_NE(l->trail, nullptr);
  EXPECT_EQ(l->trail->count, 0);
  EXPECT_EQ(midpoints(l), "");
  // Removing from an empty cord must leave the common empty block unwritten, or the count would go
  // wrong for the other cords reading it.
  EXPECT_EQ(jpatchline_removesegment(l, 0), 0);
  // The first point moves the cord off the common block. Had it been written in place, the second
  // cord would report a midpoint too, which the checks below rule out.
  EXPECT_EQ(jpatchline_insertsegment(l, 0, 5, 6), 0);
  EXPECT_EQ(jpatchline_getnummidpoints(l), 1);
  EXPECT_GE(l->trail->capacity, 10);
  EXPECT_EQ(jpatchline_getnummidpoints(m), 0);
  EXPECT_EQ(m->trail->count, 0);
  /* an empty set of points still gives a block of ten */
  EXPECT_EQ(jpatchline_settrail(m, 0, nullptr), 0);
  EXPECT_EQ(m->trail->capacity, 10);
  EXPECT_EQ(jpatchline_getnummidpoints(m), 0);
  // 24 numbers make 12 points, two more than the block of ten can hold, so the block must grow.
  // Point k is (20k, 20k + 10), the last being (220, 230).
  t_atom av[24];
  for (int i = 0; i < 24; i++) atom_setfloat(av + i, 10 * i);
  EXPECT_EQ(jpatchline_settrail(m, 24, av), 0);
  EXPECT_EQ(jpatchline_getnummidpoints(m), 12);
  EXPECT_EQ(jpatchline_getnummidpoints(l), 1);
  // A cord made after the others have grown still starts with none, which shows that the common
  // block was left empty.
  t_jpatchline *fresh = cord(p, a, 0, d, 0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(jpatchline_getnummidpoints(fresh), 0);
  object_free(p);
}

TEST(Patchline, HitTestAndBounds) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 0, 0, 40, 20, 1, 1), *b = iobox(p, 0, 200, 40, 20, 1, 0);
  t_jpatchline *l = cord(p, a, 0, b, 0);
  t_atom r[4], rv;
  // Both are left, top, width and height. The first spans x 0 to 40 and crosses the cord at 9.5;
  // the second starts at x 100 and misses it.
  double across[4] = {0, 100, 40, 10}, aside[4] = {100, 100, 10, 10};
  for (int i = 0; i < 4; i++) atom_setfloat(r + i, across[i]);
  jpatchline_hittest(l, S("hittest"), 4, r, &rv);
  EXPECT_EQ(atom_getlong(&rv), 0) << "no midpoints: the one segment is 0";
  for (int i = 0; i < 4; i++) atom_setfloat(r + i, aside[i]);
  jpatchline_hittest(l, S("hittest"), 4, r, &rv);
  EXPECT_EQ(atom_getlong(&rv), -1);
  // A miss is reported in rv with -1, while a rectangle of three numbers fails the call itself.
  // The two must not be confused, since segment 0 is a hit.
  EXPECT_EQ(jpatchline_hittest(l, S("hittest"), 3, r, &rv), -1);

  t_rect bounds;
  jpatchline_getbounds(l, &bounds);
  /* a vertical path at x 9.5, from y 19.5 to 200.5, margin 7 */
  EXPECT_DOUBLE_EQ(bounds.x, 9.5 - 7);
  // The path has no width of its own, so the 14 is the margin of 7 taken on both sides.
  EXPECT_DOUBLE_EQ(bounds.width, 14);
  EXPECT_DOUBLE_EQ(bounds.y, 19.5 - 7);
  EXPECT_DOUBLE_EQ(bounds.height, 181 + 14);
  object_free(p);
}

TEST(Patchline, ColourAndDictionaryForm) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 0, 0, 40, 20, 1, 1, "obj-a"), *b = iobox(p, 0, 200, 40, 20, 1, 0, "obj-b");
  t_jpatchline *l = cord(p, a, 0, b, 0);
  t_dictionary *d = dictionary_new();
  jpatchline_appendtodictionary(l, d);
  EXPECT_EQ(dict_text(d, "source"), "obj-a 0");
  EXPECT_EQ(dict_text(d, "destination"), "obj-b 0");
  EXPECT_EQ(dict_text(d, "hidden"), "0");
  EXPECT_EQ(dict_text(d, "color"), "<missing>") << "the default colour is not written";
  // The key is written even without points: an absent one would read "<missing>", as the colour
  // does.
  EXPECT_EQ(dict_text(d, "midpoints"), "");
  object_free(d);

  t_atom c[3];
  atom_setfloat(c, 1);
  atom_setfloat(c + 1, 0);
  atom_setfloat(c + 2, 0);
  // Three parts are the least a colour can be set from. The refused call must leave the colour as
  // it was, or the dictionary would hold a half-set one.
  EXPECT_EQ(object_attr_setvalueof(l, S("color"), 2, c), -1);
  object_attr_setvalueof(l, S("color"), 3, c);
  // This flag marks the colour as chosen, and the entry now appears in the dictionary. The alpha
  // that was not given is written as 1.
  EXPECT_EQ(l->colorset, 1);
  d = dictionary_new();
  jpatchline_appendtodictionary(l, d);
  EXPECT_EQ(dict_text(d, "color"), "1. 0. 0. 1.");
  object_free(d);
  object_free(p);
}

TEST(Patchline, EndsStraightenAtAFixedSixWhateverTheThreshold) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, -4.5, 0, 12, 21, 1, 1), *b = iobox(p, 400, 300, 40, 20, 1, 0);
  t_jpatchline *l = cord(p, a, 0, b, 0);
  // Turns off snapping between midpoints alone; straightening at the ends goes by its own distance
  // of 6 and must still happen.
  l->straightthresh = 0;
  t_atom av[4];
  double v[4] = {6, 100, 300, 140};
  for (int i = 0; i < 4; i++) atom_setfloat(av + i, v[i]);
  jpatchline_settrail(l, 4, av);
  EXPECT_EQ(l->straightstart, 1) << "6 - 1.5 lies within 6";
  EXPECT_EQ(midpoints(l), "1.5 100. 300. 140.") << "no snapping between midpoints";
  object_free(p);
}

/* What a cord stores is what its document holds: setting the stored
   midpoints again must give them back.  Here the straightened end lands
   exactly 6 from the point before it, which a second reading snapped. */
TEST(Patchline, StoredMidpointsReadBackToThemselves) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, -4.5, 0, 12, 21, 1, 1), *b = iobox(p, 400, 300, 40, 20, 1, 0);
  t_jpatchline *l = cord(p, a, 0, b, 0);
  t_pt e;
  // The cases are built around the real end point, so they keep testing the edge at 6 even if the
  // place of the inlet within its box changes.
  ASSERT_EQ(jpatchline_getendpoint(l, &e), 0);
  // In the first case the last point, at e.x + 3, is straightened onto e.x, exactly 6 from the
  // point at e.x - 6. The fourth straightens at the start instead, as 0 lies within 6 of 1.5.
  const std::vector<std::vector<double>> cases = {
      {e.x - 6, 100, e.x + 3, 200},
      {e.x - 6, 100, e.x - 3, 200},
      {3, 50, 15, 90, e.x - 6, 150, e.x + 1, 250},
      {0, 100, 2, 140},
  };
  for (const auto &v : cases) {
    std::vector<t_atom> av(v.size());
    for (size_t i = 0; i < v.size(); i++) atom_setfloat(&av[i], v[i]);
    jpatchline_settrail(l, (long)av.size(), av.data());
    std::string once = midpoints(l);
    // Zero and null ask the attribute to allocate the atoms, so the test has to free them.
    long ac = 0;
    t_atom *stored = nullptr;
    ASSERT_EQ(object_attr_getvalueof(l, S("midpoints"), &ac, &stored), 0);
    // The threshold keeps its default of 6 here, so a second reading could snap as well as
    // straighten; neither may move a point that has already been stored.
    jpatchline_settrail(l, ac, stored);
    sysmem_freeptr(stored);
    EXPECT_EQ(midpoints(l), once) << "from " << v[0] << " " << v[1] << " " << v[2] << " " << v[3];
  }
  object_free(p);
}

TEST(Patchline, PasteOffsetShiftsOnlyWhatIsRead) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 0, 0, 40, 20, 1, 1), *b = iobox(p, 300, 300, 40, 20, 1, 0);
  t_jpatchline *l = cord(p, a, 0, b, 0);
  // No snapping, so the result shows the paste offset and nothing else.
  l->straightthresh = 0;
  jpatcher_setoffset((t_jpatcher *)p, 10, 20);
  t_atom av[2];
  atom_setfloat(av, 100);
  atom_setfloat(av + 1, 100);
  jpatchline_settrail(l, 2, av);
  // The offset is cleared before the points are read back. They still come out shifted, 100 + 10
  // and 100 + 20, so it was added on the way in and is not added again on writing.
  jpatcher_setoffset((t_jpatcher *)p, 0, 0);
  EXPECT_EQ(midpoints(l), "110. 120.") << "written as stored";
  object_free(p);
}

TEST(Patchline, TypedCordsHaveTheNarrowerMargin) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 0, 0, 40, 20, 1, 1), *b = iobox(p, 0, 200, 40, 20, 1, 0);
  t_jpatchline *l = cord(p, a, 0, b, 0);
  // Setting the name has to find a paint method as well, and having one is what narrows the margin
  // from 7 to 3.
  object_attr_setsym(l, S("defpaintmethod"), S("signal"));
  ASSERT_NE(l->paintmethod, nullptr);
  t_rect bounds;
  jpatchline_getbounds(l, &bounds);
  EXPECT_DOUBLE_EQ(bounds.x, 9.5 - 3);
  // Again the path is vertical and has no width, so 3 on both sides gives 6.
  EXPECT_DOUBLE_EQ(bounds.width, 6);
  object_free(p);
}

/* Bounds asked before any drawing keep no path of the cord's own; the path
   made when it is first drawn spans the same bounds, and a change that drops
   it leaves the shared stand-in alone for the other cords. */
TEST(Patchline, BoundsAskedBeforeDrawingKeepNoPathOfTheirOwn) {
  t_object *p = test_patcher();
  t_jbox *a = iobox(p, 0, 0, 40, 20, 1, 1), *b = iobox(p, 0, 200, 40, 20, 1, 0), *c = iobox(p, 100, 200, 40, 20, 1, 0);
  t_jpatchline *l1 = cord(p, a, 0, b, 0), *l2 = cord(p, a, 0, c, 0);
  t_rect r1, r2;
  jpatchline_getbounds(l1, &r1);
  jpatchline_getbounds(l2, &r2);
  ASSERT_NE(l1->path, nullptr);
  EXPECT_EQ(l1->path, l2->path) << "one shared stand-in, not a copy each";
  EXPECT_DOUBLE_EQ(r1.height, 181 + 14);

  // The surface is there to get a drawing context. Its size does not matter, because extents are
  // measured on the path and not on the pixels.
  t_jsurface *s = jgraphics_image_surface_create(0, 4, 4);
  t_jgraphics *g = jgraphics_create(s);
  jgraphics_append_path(g, (t_jpath *)l1->path);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  jgraphics_fill_extents(g, &x1, &y1, &x2, &y2);
  // Width and height are added together; neither can be negative, so a sum of 0 means both are 0.
  EXPECT_EQ(x2 - x1 + y2 - y1, 0) << "the stand-in draws nothing";

  jpatchline_updatepath(l1);
  EXPECT_NE(l1->path, l2->path);
  // Clears the context's current path, or the extents would also take in what was appended before.
  jgraphics_new_path(g);
  jgraphics_append_path(g, (t_jpath *)l1->path);
  jgraphics_fill_extents(g, &x1, &y1, &x2, &y2);
  t_rect drawn;
  jpatchline_getbounds(l1, &drawn);
  EXPECT_DOUBLE_EQ(drawn.x, r1.x);
  EXPECT_DOUBLE_EQ(drawn.height, r1.height);
  // The path carries no margin. Taking 7 off its left edge gives the bounds, and its height of 181
  // needs 14 more.
  EXPECT_DOUBLE_EQ(x1 - 7, r1.x);
  EXPECT_DOUBLE_EQ(y2 - y1 + 14, r1.height);

  jpatchline_notifychanged(l2); /* drops the stand-in, must not free it */
  EXPECT_EQ(l2->path, nullptr);
  // Moving the box from y 200 to 300 puts the cord's end at 300.5, so the path runs 300.5 - 19.5 =
  // 281 high.
  t_rect moved = {100, 300, 40, 20};
  jbox_set_patching_rect((t_object *)c, &moved);
  // Told again after the move, so that the bounds are worked out from the box's new place.
  jpatchline_notifychanged(l2);
  jpatchline_getbounds(l2, &r2);
  EXPECT_DOUBLE_EQ(r2.height, 281 + 14);
  jpatchline_notifychanged(l1);
  t_jpatchline *l3 = cord(p, a, 0, b, 0);
  jpatchline_getbounds(l3, &r1);
  jgraphics_new_path(g);
  jgraphics_append_path(g, (t_jpath *)l3->path);
  jgraphics_fill_extents(g, &x1, &y1, &x2, &y2);
  EXPECT_EQ(x2 - x1 + y2 - y1, 0);
  // The context draws on the surface, so it goes first.
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
  object_free(p);
}
