/* The file object: byte orders, lines, whole values, attributes and
   opening by name. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/files/file_fixture.h"
#include "tests/support/atom_values.h"

namespace {

struct FileObject : ::testing::Test {
  void SetUp() override { zek_kernel_init(); }
  void TearDown() override {
    // Frees the object of the last open, also when a failed ASSERT ended the test early.
    if (f) object_free(f);
  }
  /* readwrite opens (or creates) a file named by its absolute path */
  t_object *open(const std::string &name, const char *access = "readwrite") {
    // The fixture owns one object at a time. Opening another frees the one before, so pointers
    // from an earlier open must not be used again.
    if (f) object_free(f);
    t_atom args[2];
    atom_setsym(args, gensym(dir.file(name).c_str()));
    atom_setsym(args + 1, gensym(access));
    f = (t_object *)object_new_typed(gensym("nobox"), gensym("obfile"), 2, args);
    return f;
  }
  // Sends a message by name with its arguments as atoms. If the answer is an object, the caller
  // has to free it, directly or through longs.
  t_atom call(const char *msg, std::vector<t_atom> args) {
    t_atom rv;
    object_method_typed(f, gensym(msg), (long)args.size(), args.data(), &rv);
    return rv;
  }
  // Copies the numbers out before freeing the array that holds them, so an answer can be passed
  // here only once. An answer that is not an object gives an empty list.
  std::vector<long> longs(t_atom rv) {
    std::vector<long> out;
    if (rv.a_type != ATOM_OBJECT) return out;
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)rv.a_w.w_obj, &ac, &av);
    for (long i = 0; i < ac; i++) out.push_back((long)atom_getlong(av + i));
    object_free(rv.a_w.w_obj);
    return out;
  }
  TempDir dir;
  t_object *f = nullptr;
};


}  // namespace

TEST_F(FileObject, Int16InBothByteOrders) {
  ASSERT_NE(open("big.bin"), nullptr);
  EXPECT_EQ(object_attr_getlong(f, gensym("isopen")), 1);
  object_attr_setsym(f, gensym("byteorder"), gensym("big"));
  // The count returned is in values, not bytes: 2 for the four bytes written.
  EXPECT_EQ(call("writeint16", {lng(1), lng(-2)}).a_w.w_long, 2);
  // The object is closed before the file is read from outside, so that everything written has
  // reached it.
  object_method(f, gensym("close"));
  EXPECT_EQ(dir.read("big.bin"), std::string("\x00\x01\xFF\xFE", 4));
  open("big.bin");
  object_attr_setsym(f, gensym("byteorder"), gensym("little"));
  // The bytes 00 01 FF FE read in little-endian order are 0x0100 and 0xFEFF. As signed 16-bit
  // values these are 256 and -257.
  EXPECT_EQ(longs(call("readint16", {lng(2)})), (std::vector<long>{256, -257}));

  open("native.bin");
  EXPECT_EQ(object_attr_getsym(f, gensym("byteorder")), gensym("native"));
  call("writeint16", {lng(1), lng(-2)});
  object_method(f, gensym("close"));
  // Low byte first: the expected bytes are those of a little-endian machine.
  EXPECT_EQ(dir.read("native.bin"), std::string("\x01\x00\xFE\xFF", 4));
}

TEST_F(FileObject, LinesAndStrings) {
  dir.write("lines.txt", "ab\r\nc");
  open("lines.txt");
  t_atom line = call("readline", {});
  EXPECT_EQ(line.a_w.w_sym, gensym("ab"));
  // The \r\n pair is consumed as one line break: two letters and two break bytes make 4.
  EXPECT_EQ(object_attr_getlong(f, gensym("position")), 4);
  EXPECT_EQ(call("readline", {}).a_w.w_sym, gensym("c"));
  // At the end of the file the answer is an empty atom, which differs from the empty symbol of a
  // blank line.
  EXPECT_EQ(call("readline", {}).a_type, ATOM_NONE);

  open("written.txt");
  object_attr_setsym(f, gensym("linebreak"), gensym("dos"));
  // The count covers the text only; the two bytes of the break are not included.
  EXPECT_EQ(call("writeline", {sym("one")}).a_w.w_long, 3);
  object_attr_setsym(f, gensym("linebreak"), gensym("mac"));
  call("writeline", {sym("two")});
  // An unknown name falls back to native, which here writes \n, as the full contents below show.
  object_attr_setsym(f, gensym("linebreak"), gensym("bogus"));
  EXPECT_EQ(object_attr_getsym(f, gensym("linebreak")), gensym("native"));
  call("writeline", {sym("three")});
  EXPECT_EQ(call("writestring", {sym("xy")}).a_w.w_long, 2);
  // Each symbol gives only its first character, so "rs" writes r and the count is 2.
  EXPECT_EQ(call("writechars", {sym("q"), sym("rs")}).a_w.w_long, 2);
  // Only the low byte of a number is written: 0x141 becomes 0x41, the letter A.
  EXPECT_EQ(call("writebytes", {lng(0x141), lng(0)}).a_w.w_long, 2);
  object_attr_setlong(f, gensym("position"), 0);
  EXPECT_EQ(call("readstring", {lng(3)}).a_w.w_sym, gensym("one"));
  EXPECT_EQ(longs(call("readbytes", {lng(2)})), (std::vector<long>{13, 10}));
  // 15 is where "xy" starts: 5 bytes for "one" with \r\n, 4 for "two" with \r and 6 for "three"
  // with \n.
  object_attr_setlong(f, gensym("position"), 15);
  t_atom chars = call("readchars", {lng(6)});
  ASSERT_EQ(chars.a_type, ATOM_OBJECT);
  long ac = 0;
  t_atom *av = nullptr;
  atomarray_getatoms((t_atomarray *)chars.a_w.w_obj, &ac, &av);
  ASSERT_EQ(ac, 6);
  EXPECT_EQ(av[0].a_w.w_sym, gensym("x"));
  EXPECT_EQ(av[4].a_w.w_sym, gensym("A"));
  EXPECT_EQ(av[5].a_w.w_sym, gensym("")); /* byte 0 */
  object_free(chars.a_w.w_obj);
  object_method(f, gensym("close"));
  EXPECT_EQ(dir.read("written.txt"), std::string("one\r\ntwo\rthree\nxyqrA\0", 21));
}

TEST_F(FileObject, WholeValuesAndFloats) {
  dir.write("ten.bin", std::string(10, '\x01'));
  open("ten.bin");
  // Three values would need 12 bytes and the file has 10, so two whole values come back and the
  // two odd bytes are left out.
  EXPECT_EQ(longs(call("readint32", {lng(3)})).size(), 2u);
  EXPECT_EQ(object_attr_getlong(f, gensym("eof")), 10);
  // Setting eof to 0 empties the file, so none of the old bytes are left behind the floats.
  object_attr_setlong(f, gensym("eof"), 0);
  object_attr_setsym(f, gensym("byteorder"), gensym("big"));
  EXPECT_EQ(call("writefloat32", {lng(1)}).a_w.w_long, 1);
  EXPECT_EQ(call("writefloat64", {lng(0), lng(2)}).a_w.w_long, 2);
  object_method(f, gensym("close"));
  std::string bytes = dir.read("ten.bin");
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x3F\x80\x00\x00", 4));
  // The second double starts at 12, after a 4-byte float and the 8-byte zero. In big-endian order
  // 2.0 is 0x40 followed by seven zero bytes.
  EXPECT_EQ(bytes.substr(12, 8), std::string("\x40\x00\x00\x00\x00\x00\x00\x00", 8));
  open("ten.bin");
  object_attr_setsym(f, gensym("byteorder"), gensym("big"));
  t_atom rv = call("readfloat32", {lng(1)});
  ASSERT_EQ(rv.a_type, ATOM_OBJECT);
  long ac = 0;
  t_atom *av = nullptr;
  atomarray_getatoms((t_atomarray *)rv.a_w.w_obj, &ac, &av);
  EXPECT_EQ(atom_getfloat(av), 1.0f);
  object_free(rv.a_w.w_obj);
  // The file is 20 bytes long and 4 are already read, so the huge request is cut to the 8 values
  // in the remaining 16 bytes. The next read finds nothing and gives an empty atom.
  EXPECT_EQ(longs(call("readint16", {lng(1000000000)})).size(), 8u);
  EXPECT_EQ(call("readbytes", {lng(4)}).a_type, ATOM_NONE);
}

TEST_F(FileObject, OpeningAndAttributes) {
  t_atom margs[2] = {sym("nowhere-to-be-found.bin"), sym("read")};
  // A file that cannot be found still yields an object, only not an open one. It reports position
  // -1, reads give an empty atom and writes count 0.
  t_object *missing = (t_object *)object_new_typed(gensym("nobox"), gensym("obfile"), 2, margs);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(object_attr_getlong(missing, gensym("isopen")), 0);
  EXPECT_EQ(object_attr_getlong(missing, gensym("position")), -1);
  t_atom rv;
  t_atom one = lng(1);
  object_method_typed(missing, gensym("readbytes"), 1, &one, &rv);
  EXPECT_EQ(rv.a_type, ATOM_NONE);
  object_method_typed(missing, gensym("writebytes"), 1, &one, &rv);
  EXPECT_EQ(rv.a_w.w_long, 0);
  // A misspelled access mode ends up as read.
  object_attr_setsym(missing, gensym("access"), gensym("raedwrite"));
  EXPECT_EQ(object_attr_getsym(missing, gensym("access")), gensym("read"));
  object_free(missing);

  /* more type arguments than the list holds are cut at its size */
  std::vector<t_atom> args = {sym(dir.file("typed.txt").c_str()), sym("write")};
  for (int i = 0; i < 200; i++) args.push_back(sym("TEXT"));
  // Stored in f so that TearDown frees it. The helper open is not used because it passes just a
  // name and an access mode.
  f = (t_object *)object_new_typed(gensym("nobox"), gensym("obfile"), (long)args.size(), args.data());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(((t_obfile *)f)->f_typecount, OBFILE_MAXTYPES);
  EXPECT_EQ(object_attr_getlong(f, gensym("isopen")), 1);
  EXPECT_EQ(object_attr_getsym(f, gensym("filename")), gensym("typed.txt"));
  EXPECT_EQ(object_attr_getsym(f, gensym("filetype")), gensym("TEXT"));
  std::string folder = object_attr_getsym(f, gensym("foldername"))->s_name;
  // Only the last folder name is compared, so the leading part of the path may be spelled
  // differently.
  EXPECT_NE(folder.find(dir.path().substr(dir.path().rfind('/'))), std::string::npos) << folder;
  object_method(f, gensym("open"));
  EXPECT_EQ(object_attr_getlong(f, gensym("isopen")), 1);
}

TEST(ByteOrder, Helpers) {
  unsigned char b[8] = {1, 2, 3, 4, 5, 6, 7, 8}, c[8];
  // Swaps just the first two bytes, so b starts 2, 1, 3, 4. The copying 32-bit swap then gives 4,
  // 3, 1, 2 in c and leaves b alone, which is why the 64-bit swap below still brings 8 to the
  // front.
  swap_pointer_16(b);
  EXPECT_EQ(b[0], 2);
  swap_pointer_32_copy(b, c);
  EXPECT_EQ(c[0], 4);
  EXPECT_EQ(c[3], 2);
  swap_pointer_64(b);
  EXPECT_EQ(b[0], 8);
  EXPECT_EQ(swapf32(swapf32(1.5f)), 1.5f);
  EXPECT_EQ(swapf64(swapf64(-2.25)), -2.25);
  const unsigned char one[4] = {0x3F, 0x80, 0, 0};
  // The bytes are 1.0 in big-endian order, so swapping them gives the value on a little-endian
  // machine.
  EXPECT_EQ(swap_pointer_32_to_float32(one), 1.0f);
}
