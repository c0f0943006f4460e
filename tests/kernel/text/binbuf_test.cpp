/*
 * Tests the packed atom list: its memory layout, growth, insertion, deletion, the stepping readers
 * and the saved form of a box. A list keeps one type byte for each atom, a closing 0, padding, and
 * then the values without gaps; b_dataoffset says where the values begin and b_size where they
 * end. Most tests build a list, change it and compare the output of describe, where a letter gives
 * the type: L long, F float, S symbol, D a dollar number and Y a dollar symbol. Others look at the
 * raw bytes directly.
 */
#include <gtest/gtest.h>

#include "tests/kernel/text_helpers.h"

namespace {

// Both helpers go through the handle on every call, so they follow storage that a change to the
// list has moved.
const unsigned char *types(t_binbuf *b) { return (const unsigned char *)*b->b_storage; }
const char *data(t_binbuf *b) { return *b->b_storage + b->b_dataoffset; }

TEST(Binbuf, NewListIsEmptyAndReadsNothing) {
  ConsoleCapture cap;
  List b;
  EXPECT_EQ(b.b->b_count, 0);
  // An empty list still has its closing type byte, padded to 4, and no data after it.
  EXPECT_EQ(b.b->b_dataoffset, 4);
  EXPECT_EQ(b.b->b_size, 4);
  EXPECT_EQ(types(b)[0], 0);
  long ti = 0, doff = 0;
  t_atom a;
  // At the end the reader returns 1 and sets the atom's type to 0.
  EXPECT_EQ(binbuf_getatom(b, &ti, &doff, &a), 1);
  EXPECT_EQ(a.a_type, 0);
  EXPECT_EQ(binbuf_chkload(b), 0);
}

TEST(Binbuf, LayoutIsTypeBytesThenPackedValues) {
  ConsoleCapture cap;
  List b;
  t_atom av[] = {lng(5), flt(0.5), typed(ATOM_SEMICOLON)};
  ASSERT_EQ(binbuf_append(b, nullptr, 3, av), 0);
  EXPECT_EQ(b.b->b_dataoffset, 4);
  // 4 type bytes, 4 for the long and 8 for the float; the semicolon has a type byte but no data.
  EXPECT_EQ(b.b->b_size, 16);
  const unsigned char want[] = {1, 2, 10, 0};
  EXPECT_EQ(std::memcmp(types(b), want, 4), 0);
  int32_t l;
  double d;
  std::memcpy(&l, data(b), 4);
  std::memcpy(&d, data(b) + 4, 8);
  EXPECT_EQ(l, 5);
  EXPECT_EQ(d, 0.5);

  /* symbols keep a full pointer, read back unaligned after the long */
  List c;
  t_atom sv[] = {lng(1), sym("foo")};
  binbuf_append(c, nullptr, 2, sv);
  EXPECT_EQ(c.b->b_size, 4 + 4 + (int)sizeof(void *));
  t_symbol *s;
  std::memcpy(&s, data(c) + 4, sizeof s);
  EXPECT_EQ(s, gensym("foo"));
  EXPECT_EQ(describe(c), "L1 Sfoo");
}

TEST(Binbuf, TypeAreaGrowsByAQuarterOnlyWhenAsked) {
  ConsoleCapture cap;
  struct Case {
    int set, append;  /* atoms set exactly, then appended with growth */
    int offset;
  };
  const Case cases[] = {
      {3, 0, 4}, {4, 0, 8}, {3, 1, 8},  /* need 8: a quarter of 8 is 0 */
      {15, 0, 16}, {3, 12, 20},         /* need 16: growth gives 20 */
  };
  for (const Case &c : cases) {
    List b;
    std::vector<t_atom> av(c.set + c.append, lng(7));
    binbuf_set(b, nullptr, (short)c.set, av.data());
    if (c.append) binbuf_append(b, nullptr, (short)c.append, av.data());
    // The area needs one byte per atom and one for the closing 0, rounded up to 4: 3 atoms fit in
    // 4 bytes, while 4 atoms need 5 and get 8.
    EXPECT_EQ(b.b->b_dataoffset, c.offset) << c.set << "+" << c.append;
    EXPECT_EQ(b.b->b_size, c.offset + 4 * (c.set + c.append));
    EXPECT_EQ(types(b)[b.b->b_count], 0);
    EXPECT_EQ(atoms_of(b).size(), (size_t)(c.set + c.append));
  }
}

TEST(Binbuf, InsertRewritesPoundArgumentsAndEndsTheMessage) {
  ConsoleCapture cap;
  List b;
  t_atom av[] = {sym("#3"), sym("#3x"), sym("#34"), sym("#"), lng(1)};
  binbuf_insert(b, nullptr, 5, av);
  // One digit after the # makes an argument, with any text behind it kept; #34 and a bare # stay
  // symbols.
  EXPECT_EQ(describe(b), "D3 Y3x S#34 S# L1 ;");

  std::vector<t_atom> many(4100, lng(1));
  List c;
  binbuf_insert(c, nullptr, (short)many.size(), many.data());
  // The 4100 atoms are cut to 4096, and the closing semicolon is counted as one more.
  EXPECT_EQ(c.b->b_count, 4097);
  ASSERT_FALSE(cap.lines().empty());
  EXPECT_EQ(cap.lines()[0].kind, 2);
  EXPECT_EQ(cap.lines()[0].text, "message too long");
}

TEST(Binbuf, SetNormalisesSeparatorsDollarsAndBackslashes) {
  ConsoleCapture cap;
  List b;
  t_atom av[] = {sym(";"), sym(","), sym("$1"), sym("$1x"), sym("$12"), sym("a\\;b"), sym("$10")};
  binbuf_set(b, nullptr, 7, av);
  // An escaped semicolon loses its backslash and stays inside the symbol, while a lone one becomes
  // a separator. $12 stays a plain symbol, but $10 becomes a dollar symbol.
  EXPECT_EQ(describe(b), "; , D1 Y1x S$12 Sa;b Y10");
  /* set replaces, append adds */
  t_atom more[] = {sym("x")};
  binbuf_append(b, nullptr, 1, more);
  binbuf_set(b, nullptr, 1, more);
  EXPECT_EQ(describe(b), "Sx");
}

TEST(Binbuf, AClassicClassWithTheSmallHeader) {
  List b;
  t_class *c = object_class(b.b);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(object_classname(b.b), gensym("binbuf"));
  EXPECT_TRUE(c->c_tiny);
  uint32_t code = 0;
  memcpy(&code, c->c_messlist[0].m_type, 4);
  EXPECT_NE(code, (uint32_t)CLASS_CODE_OBEX) << "a classic class, not an extension-table class";
  t_atom av[] = {lng(4)};
  object_method_typed(b.b, gensym("set"), 1, av, nullptr);
  EXPECT_EQ(describe(b), "L4");
}

TEST(Binbuf, DeleteRemovesTheTrueCountOfAtoms) {
  ConsoleCapture cap;
  List b;
  t_atom av[] = {lng(1), sym("a"), flt(2.5), lng(3), sym("b")};
  binbuf_set(b, nullptr, 5, av);
  long off = b.b->b_dataoffset;
  /* remove a, 2.5 and 3: data bytes from 4 to 4 + ptr + 8 + 4 */
  long from = 4, to = 4 + (long)sizeof(void *) + 8 + 4;
  // The end positions are exclusive: atoms 1 to 3 go, along with the data bytes that belong to
  // them.
  binbuf_delete(b, 1, 4, from, to);
  // Three type bytes go, yet the offset falls by only two, from 8 to 6, so code must read
  // b_dataoffset and not work it out from the count.
  EXPECT_EQ(b.b->b_dataoffset, off - 2);
  EXPECT_EQ(b.b->b_count, 2);
  EXPECT_EQ(describe(b), "L1 Sb");
  EXPECT_EQ(types(b)[2], 0);
  EXPECT_EQ(b.b->b_size, b.b->b_dataoffset + 4 + (long)sizeof(void *));

  /* positions that do not fall on atoms change nothing and say so */
  cap.clear();
  // Byte 3 lies inside the first long; in the next call atom 1 starts at byte 4, not 0; in the
  // last, atom 3 is past the two that remain.
  binbuf_delete(b, 0, 1, 0, 3);
  binbuf_delete(b, 1, 2, 0, (long)sizeof(void *)); /* data of the wrong atom */
  binbuf_delete(b, 0, 3, 0, 4);
  EXPECT_EQ(describe(b), "L1 Sb");
  ASSERT_EQ(cap.texts().size(), 3u);
  EXPECT_EQ(cap.texts()[0], "binbuf_delete: positions 0 1 0 3 are not atom boundaries");
  cap.clear();

  binbuf_delete(b, 0, 2, 0, 4 + (long)sizeof(void *));
  EXPECT_EQ(b.b->b_count, 0);
  EXPECT_EQ(types(b)[0], 0);
  EXPECT_EQ(describe(b), "");
  t_atom x = lng(9);
  // An emptied list has to stay usable, with the new atom at the front.
  binbuf_append(b, nullptr, 1, &x);
  EXPECT_EQ(describe(b), "L9");
}

TEST(Binbuf, ReadersStepThroughPositions) {
  ConsoleCapture cap;
  List b;
  read_text(b, "table 1 2 3 x; 4");
  long ti = 0, doff = 0, n = 0;
  EXPECT_EQ(binbuf_getlong(b, &ti, &doff, &n), 1); /* a symbol; the position still advances */
  EXPECT_EQ(binbuf_getlong(b, &ti, &doff, &n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(ti, 2);
  EXPECT_EQ(binbuf_chkload(b), 1);

  t_handle h = nullptr;
  long count = 0;
  // The list must begin with the given symbol. The longs after it are collected up to the x, and
  // the rest is reported on the console without making the call fail.
  EXPECT_EQ(binbuf_gethandle(b, &h, &count, gensym("table")), 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(count, 3);
  int32_t w[3];
  std::memcpy(w, *h, sizeof w);
  EXPECT_EQ(w[0], 1);
  EXPECT_EQ(w[2], 3);
  EXPECT_EQ(cap.texts().back(), "extra baggage after table");
  EXPECT_EQ(binbuf_gethandle(b, &h, &count, gensym("other")), 1);

  List c;
  binbuf_inshandle(c, h, 3);
  EXPECT_EQ(describe(c), "L1 L2 L3");
  // The handle from binbuf_gethandle belongs to the caller, who frees it once the values have been
  // inserted.
  sysmem_freehandle(h);

  List d;
  read_text(d, "; 5");
  ti = doff = 0;
  EXPECT_EQ(binbuf_getsemi(d, &ti, &doff), 0);
  // The next atom is the 5, not a semicolon, so the result is nonzero.
  EXPECT_NE(binbuf_getsemi(d, &ti, &doff), 0);
}

TEST(Binbuf, SaveboxWritesOneBoxMessageInSavingForm) {
  ConsoleCapture cap;
  List src, dst;
  t_atom av[] = {sym("a;b"), typed(ATOM_SEMICOLON), typed(ATOM_DOLLAR, 2), dollsym("1-x"), flt(1.5),
                 sym("plain")};
  binbuf_set(src, nullptr, 6, av);
  binbuf_savebox(src, dst, gensym("metro"), 10, 20, 30, 9, 1, 0);
  // Special atoms turn into symbols that can be read back: the semicolon inside a name gets a
  // backslash, and dollar atoms get their $ again. Only the last semicolon is a real separator,
  // and it ends the message.
  EXPECT_EQ(describe(dst), "S#P Shidden Smetro L10 L20 L30 L9 Sa\\;b S; S$2 S$1-x F1.5 Splain ;");
}

}  // namespace
