/* imgbox: loading (lookup order, "<none>", SVG by suffix), the
   rectangles, offsets and alpha in pixels, SVG against the drawing done
   directly, embedding (saves that reuse their bytes, a new load that
   drops them, bad data), handed-over surfaces, dragging and drops, the
   old arguments. */
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "files/io/dialogs.h"
#include "tests/plugins/drag_answers.h"
#include "zek/zek_json.h"
#include "tests/plugins/uibox_fixture.h"

using uitest::paint;
using uitest::pixel;

extern "C" void jmouse_setcursor(t_object *, t_object *, long type) {
  droplog().push_back("cursor " + std::to_string(type));
}

namespace {

namespace fs = std::filesystem;

/* 8 x 8, four quadrants: red, green / blue, white */
t_jsurface *quadrants(const t_jrgba (&c)[4]) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 8, 8);
  for (long y = 0; y < 8; y++)
    for (long x = 0; x < 8; x++) {
      const t_jrgba &p = c[(y / 4) * 2 + x / 4];
      jgraphics_image_surface_set_pixel(s, x, y, p.red, p.green, p.blue, p.alpha);
    }
  return s;
}
const t_jrgba kFour[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
const t_jrgba kBlue[4] = {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}};

std::string png_bytes(t_jsurface *s) {
  void *data = nullptr;
  long size = 0;
  jgraphics_write_image_surface_to_filedata(s, 0, &data, &size);
  std::string out((const char *)data, (size_t)size);
  sysmem_freeptr(data);
  return out;
}

const char kSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
    "<rect x=\"0\" y=\"0\" width=\"5\" height=\"10\" fill=\"#ff0000\"/>"
    "<rect x=\"5\" y=\"0\" width=\"5\" height=\"10\" fill=\"#0000ff\"/></svg>";

class Imgbox : public uitest::UiBoxTest {
 protected:
  void SetUp() override {
    UiBoxTest::SetUp();
    dir = fs::temp_directory_path() / ("imgbox_test_" + std::to_string(getpid()));
    fs::create_directories(dir / "sub");
    t_jsurface *s = quadrants(kFour);
    write(dir / "four.png", png_bytes(s));
    jgraphics_surface_destroy(s);
    s = quadrants(kBlue);
    write(dir / "sub" / "blue.png", png_bytes(s));
    jgraphics_surface_destroy(s);
    write(dir / "halves.SVG", kSvg);
    write(dir / "broken.png", "not a picture");
    droplog().clear();
    set_locked(true);
  }
  void TearDown() override {
    UiBoxTest::TearDown();
    fs::remove_all(dir);
  }
  static void write(const fs::path &p, const std::string &bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
  }
  std::string path(const char *name) { return (dir / name).string(); }
  void read(t_jbox *b, const std::string &file, const char *msg = "read") {
    t_atom a;
    atom_setsym(&a, gensym(file.c_str()));
    typedmess((t_object *)b, gensym(msg), 1, &a);
    uitest::pump_queue();
  }
  std::string destrect(t_jbox *b) {
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(b, gensym("destrect"), &ac, &av);
    std::string out;
    for (long i = 0; i < ac; i++) out += (i ? " " : "") + boxtest::atom_text(av[i]);
    if (av) sysmem_freeptr(av);
    return out;
  }
  /* the embedded bytes a save writes, as the radix text */
  std::string saved(t_jbox *b) {
    t_dictionary *d = dictionary_new();
    object_method(b, gensym("jsave"), d);
    std::string out = "<none>";
    t_atomarray *a = nullptr;
    if (!dictionary_getatomarray(d, gensym("data"), (t_object **)&a) && a) {
      long ac = 0;
      t_atom *av = nullptr;
      atomarray_getatoms(a, &ac, &av);
      if (ac == 3) out = std::to_string((long)atom_getlong(av)) + " " + atom_getsym(av + 1)->s_name + " " +
                         string_getptr((t_object *)atom_getobj(av + 2));
    }
    object_free(d);
    return out;
  }
  static bool near(t_jrgba c, t_jrgba want, double tol = 0.05) {
    return std::fabs(c.red - want.red) < tol && std::fabs(c.green - want.green) < tol &&
           std::fabs(c.blue - want.blue) < tol && std::fabs(c.alpha - want.alpha) < tol;
  }
  fs::path dir;
};

TEST_F(Imgbox, LoadsAtItsOwnSizeThenFitsOffsetsAndFades) {
  t_jbox *b = make("imgbox @patching_rect 0 0 16 16");
  ASSERT_TRUE(b);
  read(b, path("four.png"));
  EXPECT_EQ(destrect(b), "0 0 8 8");
  EXPECT_EQ(std::string(object_attr_getsym(b, gensym("pic"))->s_name), "four.png") << "the file's own name";
  t_jsurface *s = paint(b, view, 16, 16);
  uitest::keep(s, "imgbox_own");
  EXPECT_TRUE(near(pixel(s, 1, 1), kFour[0]));
  EXPECT_TRUE(near(pixel(s, 6, 6), kFour[3]));
  EXPECT_EQ(pixel(s, 12, 12).alpha, 0) << "nothing outside the picture";
  jgraphics_surface_destroy(s);
  object_attr_setlong(b, gensym("autofit"), 1);
  s = paint(b, view, 16, 16);
  EXPECT_TRUE(near(pixel(s, 2, 2), kFour[0]));
  EXPECT_TRUE(near(pixel(s, 13, 2), kFour[1]));
  EXPECT_TRUE(near(pixel(s, 2, 13), kFour[2]));
  EXPECT_TRUE(near(pixel(s, 13, 13), kFour[3]));
  jgraphics_surface_destroy(s);
  /* an offset also shifts the stretched picture */
  run(b, "offset 4 4");
  s = paint(b, view, 16, 16);
  EXPECT_EQ(pixel(s, 1, 1).alpha, 0);
  EXPECT_TRUE(near(pixel(s, 5, 5), kFour[0]));
  jgraphics_surface_destroy(s);
  run(b, "noscale");
  object_attr_setfloat(b, gensym("alpha"), 0.5);
  s = paint(b, view, 16, 16);
  uitest::keep(s, "imgbox_alpha");
  EXPECT_NEAR(pixel(s, 1, 1).alpha, 0.5, 0.03);
  jgraphics_surface_destroy(s);
  object_attr_setfloat(b, gensym("alpha"), 3);
  EXPECT_EQ(object_attr_getfloat(b, gensym("alpha")), 1);
  /* "rect" with only x and y keeps autofit; a size turns it off */
  object_attr_setlong(b, gensym("autofit"), 1);
  run(b, "rect 2 3");
  EXPECT_EQ(object_attr_getlong(b, gensym("autofit")), 1);
  run(b, "rect 2 3 4 4");
  EXPECT_EQ(object_attr_getlong(b, gensym("autofit")), 0);
  EXPECT_EQ(destrect(b), "2 3 4 4");
  /* "<none>" and a missing file keep the picture; a bad one says so */
  read(b, "<none>");
  EXPECT_EQ(std::string(object_attr_getsym(b, gensym("pic"))->s_name), "four.png");
  read(b, path("nothere.png"));
  EXPECT_EQ(std::string(object_attr_getsym(b, gensym("pic"))->s_name), "four.png");
  ConsoleCapture cap;
  read(b, path("broken.png"));
  bool said = false;
  for (const std::string &t : cap.texts()) said |= t.find("can't load file") != std::string::npos;
  EXPECT_TRUE(said);
}

TEST_F(Imgbox, FindsAFileBesideTheLastOne) {
  t_jbox *b = make("imgbox @patching_rect 0 0 8 8");
  ASSERT_TRUE(b);
  read(b, path("sub/blue.png"));
  read(b, "four.png");
  EXPECT_EQ(std::string(object_attr_getsym(b, gensym("pic"))->s_name), "blue.png")
      << "not beside the last file: unchanged";
  read(b, path("four.png"));
  t_jsurface *s = quadrants(kBlue);
  write(dir / "other.png", png_bytes(s));
  jgraphics_surface_destroy(s);
  read(b, "other.png");
  EXPECT_EQ(std::string(object_attr_getsym(b, gensym("pic"))->s_name), "other.png");
  s = paint(b, view, 8, 8);
  EXPECT_TRUE(near(pixel(s, 1, 1), kBlue[0]));
  jgraphics_surface_destroy(s);
}

TEST_F(Imgbox, SvgInAnyCaseFitsLikeTheDirectDrawing) {
  t_jbox *b = make("imgbox @patching_rect 0 0 40 20 @autofit 1");
  ASSERT_TRUE(b);
  read(b, path("halves.SVG"));
  t_jsurface *s = paint(b, view, 40, 20);
  uitest::keep(s, "imgbox_svg_fit");
  t_jsurface *want = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 40, 20);
  t_jgraphics *g = jgraphics_create(want);
  char name[ZEK_PATH_CHARS];
  short id = 0;
  char file[ZEK_FILENAME_CHARS];
  path_frompathname(path("halves.SVG").c_str(), &id, file);
  strncpy_zero(name, file, sizeof name);
  t_jsvgimage *svg = jsvg_create_from_file(name, id);
  ASSERT_TRUE(svg);
  jgraphics_scale(g, 40 / 10.0, 20 / 10.0);
  jsvg_render(svg, g);
  jsvg_destroy(svg);
  jgraphics_destroy(g);
  for (long x = 0; x < 40; x += 3)
    for (long y = 0; y < 20; y += 3) EXPECT_TRUE(near(pixel(s, x, y), pixel(want, x, y), 0.02)) << x << "," << y;
  EXPECT_TRUE(near(pixel(s, 5, 10), {1, 0, 0, 1}));
  EXPECT_TRUE(near(pixel(s, 35, 10), {0, 0, 1, 1}));
  jgraphics_surface_destroy(want);
  jgraphics_surface_destroy(s);
  object_attr_setlong(b, gensym("embed"), 1);
  EXPECT_EQ(saved(b), "<none>") << "an SVG picture is never embedded";
  /* stretched SVG ignores offsets; faded it goes through a surface */
  run(b, "offset 10 0");
  object_attr_setfloat(b, gensym("alpha"), 0.5);
  s = paint(b, view, 40, 20);
  EXPECT_NEAR(pixel(s, 5, 10).red, 1, 0.05);
  EXPECT_NEAR(pixel(s, 5, 10).alpha, 0.5, 0.05);
  jgraphics_surface_destroy(s);
}

TEST_F(Imgbox, EmbeddedBytesAreReusedAndDroppedOnANewLoad) {
  t_jbox *b = make("imgbox @patching_rect 0 0 8 8 @embed 1");
  ASSERT_TRUE(b);
  EXPECT_EQ(saved(b), "<none>") << "nothing to embed";
  t_jsurface *mine = quadrants(kFour);
  object_method(b, gensym("surfacebuffer"), mine);
  std::string first = saved(b);
  /* a change to the giver's surface is not encoded again */
  jgraphics_image_surface_set_pixel(mine, 0, 0, 0, 0, 0, 1);
  EXPECT_EQ(saved(b), first);
  read(b, path("sub/blue.png"));
  std::string blue = saved(b);
  EXPECT_NE(blue, first) << "the earlier picture's bytes are dropped";
  /* the giver keeps its surface after the box forgets it or is freed */
  object_method(b, gensym("surfacebuffer"), mine);
  object_method(b, gensym("clearsurfacebuffer"));
  EXPECT_EQ(saved(b), "<none>");
  object_method(b, gensym("surfacebuffer"), mine);
  jpatcher_deleteobj((t_jpatcher *)patcher, b);
  EXPECT_EQ(jgraphics_image_surface_get_width(mine), 8);
  jgraphics_surface_destroy(mine);
}

TEST_F(Imgbox, PicAndDataShowTheEmbeddedPicture) {
  t_jbox *src = make("imgbox @patching_rect 0 0 8 8 @embed 1");
  ASSERT_TRUE(src);
  t_jsurface *blue = quadrants(kBlue);
  object_method(src, gensym("surfacebuffer"), blue);
  jgraphics_surface_destroy(blue);
  t_dictionary *saved = dictionary_new();
  object_method(src, gensym("jsave"), saved);
  /* through the document's text, as a saved patcher carries it */
  t_object *w = jsonwriter_new();
  ASSERT_EQ(jsonwriter_writedictionary(w, saved), 0);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  std::string json = h ? std::string(*h) : "";
  jsonwriter_free(w);
  object_free(saved);
  t_object *reader = jsonreader_new();
  t_atom result;
  ASSERT_EQ(jsonreader_parse(reader, json.c_str(), &result), 0) << json;
  object_free(reader);
  t_dictionary *d = (t_dictionary *)atom_getobj(&result);
  ASSERT_TRUE(d);
  dictionary_appendsym(d, gensym("zekclass"), gensym("imgbox"));
  dictionary_appendsym(d, gensym("pic"), gensym(path("four.png").c_str()));
  t_atom r[4];
  for (int i = 0; i < 4; i++) atom_setfloat(r + i, i < 2 ? 0 : 8);
  dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
  t_jbox *b = (t_jbox *)newobject_fromdictionary(patcher, d);
  ASSERT_TRUE(b);
  t_jsurface *s = paint(b, view, 8, 8);
  EXPECT_TRUE(near(pixel(s, 1, 1), kBlue[0])) << "the embedded picture wins";
  jgraphics_surface_destroy(s);
  object_free(d);
}

TEST_F(Imgbox, BadEmbeddedDataPostsOneLine) {
  /* a good entry, then copies with the count or the text spoiled */
  t_jsurface *four = quadrants(kFour);
  std::string png = png_bytes(four);
  jgraphics_surface_destroy(four);
  t_dictionary *good = dictionary_new();
  binarydata_appendtodictionary(png.data(), (long)png.size(), gensym("data"), gensym("png"), good);
  t_atomarray *a = nullptr;
  dictionary_getatomarray(good, gensym("data"), (t_object **)&a);
  long ac = 0;
  t_atom *av = nullptr;
  atomarray_getatoms(a, &ac, &av);
  std::string text = string_getptr((t_object *)atom_getobj(av + 2));
  struct Case {
    long count;
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {(long)png.size(), text, true},
      {(long)png.size() + 1, text, false},
      {(long)png.size() - 3, text, false},
      {(long)png.size(), text.substr(0, text.size() - 1), false},
      {(long)png.size(), text + "A", false},
      {64L * 1024 * 1024 + 1, text, false},
      {(long)png.size(), std::string(text.size(), '%'), false},
  };
  for (const Case &c : cases) {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("zekclass"), gensym("imgbox"));
    t_object *str = (t_object *)object_new(gensym("nobox"), gensym("string"), c.text.c_str());
    t_atom at[3];
    atom_setlong(at, c.count);
    atom_setsym(at + 1, gensym("png"));
    atom_setobj(at + 2, str);
    t_object *arr = (t_object *)object_new(gensym("nobox"), gensym("atomarray"), (long)3, at);
    atomarray_flags((t_atomarray *)arr, ATOMARRAY_OWNS_OBJECTS);
    dictionary_appendatomarray(d, gensym("data"), arr);
    ConsoleCapture cap;
    t_jbox *b = (t_jbox *)newobject_fromdictionary(patcher, d);
    ASSERT_TRUE(b);
    long lines = 0;
    for (const std::string &t : cap.texts()) lines += t.find("error decoding embedded image data") != std::string::npos;
    EXPECT_EQ(lines, c.ok ? 0 : 1) << c.count << " " << c.text.size();
    t_jsurface *s = paint(b, view, 8, 8);
    EXPECT_EQ(pixel(s, 1, 1).alpha > 0.5, c.ok);
    jgraphics_surface_destroy(s);
    object_free(d);
  }
  object_free(good);
}

TEST_F(Imgbox, DraggingNeedsCommandAndShift) {
  t_jbox *b = make("imgbox @patching_rect 0 0 16 16");
  ASSERT_TRUE(b);
  read(b, path("four.png"));
  jbox_call_mouse((t_object *)b, "mousedown", view, {2, 2}, 2);
  jbox_call_mouse((t_object *)b, "mousedrag", view, {6, 7}, 2);
  EXPECT_EQ(object_attr_getfloat(b, gensym("xoffset")), 0) << "shift alone";
  jbox_call_mouse((t_object *)b, "mousedown", view, {2, 2}, 3);
  jbox_call_mouse((t_object *)b, "mousedrag", view, {6, 7}, 3);
  jbox_call_mouse((t_object *)b, "mousedrag", view, {7, 9}, 3);
  jbox_call_mouse((t_object *)b, "mouseup", view, {7, 9}, 3);
  EXPECT_EQ(object_attr_getfloat(b, gensym("xoffset")), 5);
  EXPECT_EQ(object_attr_getfloat(b, gensym("yoffset")), 7);
  EXPECT_EQ(droplog(), (std::vector<std::string>{"cursor 7", "cursor 1"}));
}

TEST_F(Imgbox, AcceptsDroppedImagesWhichLoadByRead) {
  t_jbox *b = make("imgbox @patching_rect 0 0 8 8");
  ASSERT_TRUE(b);
  auto accepts = (long (*)(t_object *, t_object *, t_object *))uitest::class_method_of("imgbox",
                                                                                      "acceptsdrag_unlocked");
  ASSERT_TRUE(accepts);
  t_object *folder = drag_of({{"folder", path("four.png")}}), *picture = drag_of({{"imagefile", path("four.png")}});
  EXPECT_EQ(accepts((t_object *)b, folder, view), 0);
  EXPECT_EQ(accepts((t_object *)b, picture, view), 1);
  EXPECT_EQ(offered_messages(picture), std::vector<std::string>{"read"});
  /* the drop sends the offered message with the dropped file */
  zek::drag::setTestModifiers(0);
  jdrag_process_drop(picture, (t_object *)b, view, gensym("dropaction"), 2, 2);
  uitest::pump_queue();
  zek::drag::setTestModifiers(-1);
  EXPECT_EQ(destrect(b), "0 0 8 8");
  drag_fixture_free(folder);
  drag_fixture_free(picture);
}

TEST_F(Imgbox, PicFromAnotherThreadLoadsOnTheMainThread) {
  t_jbox *b = make("imgbox @patching_rect 0 0 8 8");
  ASSERT_TRUE(b);
  std::string file = path("four.png");
  std::thread([&] { object_attr_setsym(b, gensym("pic"), gensym(file.c_str())); }).join();
  EXPECT_EQ(destrect(b), "0 0 0 0") << "not loaded beside the paint";
  uitest::pump_queue();
  EXPECT_EQ(destrect(b), "0 0 8 8");
}

/* answers every open dialog with one file, or cancels; keeps the types asked for */
class OneFileChooser : public zek::FileChooser {
 public:
  bool chooseOpen(const zek::OpenRequest &request, std::string &chosen) override {
    opens++;
    types = request.types.size();
    if (file.empty()) return false;
    chosen = file;
    return true;
  }
  bool chooseSave(const zek::SaveRequest &, std::string &, std::string &, int &) override { return false; }
  bool chooseFolder(const zek::FolderRequest &, std::string &) override { return false; }
  std::string file;
  int opens = 0;
  size_t types = 0;
};

TEST_F(Imgbox, ReadWithoutANameAsksForAPicture) {
  t_jbox *b = make("imgbox @patching_rect 0 0 8 8");
  ASSERT_TRUE(b);
  OneFileChooser chooser;
  zek::FileChooser *before = zek::dialog_setchooser(&chooser);
  /* cancelled: nothing loads */
  run(b, "read");
  uitest::pump_queue();
  EXPECT_EQ(chooser.opens, 1);
  EXPECT_GT(chooser.types, 0u) << "\"read\" offers only the picture types";
  EXPECT_EQ(destrect(b), "0 0 0 0");
  /* "readany" offers every file */
  chooser.file = path("four.png");
  run(b, "readany");
  uitest::pump_queue();
  EXPECT_EQ(chooser.opens, 2);
  EXPECT_EQ(chooser.types, 0u);
  EXPECT_EQ(destrect(b), "0 0 8 8");
  EXPECT_EQ(std::string(object_attr_getsym(b, gensym("pic"))->s_name), "four.png");
  chooser.file = path("sub/blue.png");
  run(b, "read");
  uitest::pump_queue();
  EXPECT_EQ(std::string(object_attr_getsym(b, gensym("pic"))->s_name), "blue.png");
  zek::dialog_setchooser(before);
}

TEST_F(Imgbox, OldArgumentsAndOldPictures) {
  EXPECT_EQ(uitest::stdargs_text("imgbox", "10 10 110 60", nullptr, {"patching_rect"}),
            "patching_rect 11. 11. 98. 48.");
  EXPECT_EQ(uitest::stdargs_text("imgbox", "1 2 30 40 pic.png 3 4 0 0 0 0 3", nullptr,
                                 {"patching_rect", "pic", "xoffset", "yoffset", "autofit"}),
            "patching_rect 1. 2. 30. 40.; pic pic.png; xoffset 3.; yoffset 4.; autofit 1");
  EXPECT_EQ(uitest::stdargs_text("imgbox", "1 2 30 40 p 0 0 0 0 0 0 2 10 10 20 30", nullptr, {"destrect"}),
            "destrect 11. 11. 8. 18.");
  /* "#K" naming something that is no picture is left alone */
  t_jbox *c = make("comment");
  ASSERT_TRUE(c);
  gensym("#K")->s_thing = (t_object *)c;
  t_jbox *b = make("imgbox");
  ASSERT_TRUE(b);
  EXPECT_EQ(gensym("#K")->s_thing, (t_object *)c);
  gensym("#K")->s_thing = nullptr;
  /* autofit is read before the offsets are applied */
  t_jbox *d = make("imgbox @autofit 1 @xoffset 5 @yoffset 6");
  ASSERT_TRUE(d);
  EXPECT_EQ(object_attr_getfloat(d, gensym("xoffset")), 5);
  EXPECT_EQ(object_attr_getlong(d, gensym("autofit")), 1);
}

}  // namespace
