/*
 * Stands in for the application's key dispatch by sending numbers into the global outlets that the
 * key and keyup boxes share, then reads what the boxes pass on. Each event goes out as up to four
 * numbers in a fixed order, and each number reaches all boxes of the class before the next is
 * sent.
 */
#include <gtest/gtest.h>

#include "tests/builtins/box_fixture.h"
#include "zek/zek_keyboard.h"

using boxtest::Box;

namespace {
/* What the application's key dispatch sends, in its order. */
void dispatch(bool up, long picode, long mods, long code, long ch) {
  // This outlet stands for its whole set: when it is null, none of the four is used.
  t_outlet *pi = up ? g_keyup_picodeout : g_key_picodeout;
  if (!pi) return;
  outlet_int(pi, picode);
  outlet_int(up ? g_keyup_modout : g_key_modout, mods);
  // A code of -1 and a character of 0 mean "none" and are not sent, so the boxes keep silent on
  // those outlets. A code of 0 is a real value and goes out.
  if (code != -1) outlet_int(up ? g_keyup_codeout : g_key_codeout, code);
  if (ch != 0) outlet_int(up ? g_keyup_keyout : g_key_keyout, ch);
}

std::string logged() {
  std::string out;
  for (const std::string &l : boxtest::log()) out += (out.empty() ? "" : "; ") + l;
  boxtest::log().clear();
  return out;
}
}  // namespace

TEST(KeyBoxes, EveryBoxOfAClassHearsItsKeys) {
  zek_kernel_init();
  {
    Box k1("key"), k2("key"), u("keyup");
    ASSERT_TRUE(k1.x && k2.x && u.x);
    EXPECT_EQ(inlet_count(k1.x), 0);
    EXPECT_EQ(outlet_count(k1.x), 4);
    // Shifting the labels shows which box spoke: the second key box logs as 10 to 13 and keyup as
    // 20 to 23. In the results 13 comes before 3, so the newer box hears a number first.
    for (boxtest::Recorder *r : k2.recs) r->label += 10;
    for (boxtest::Recorder *r : u.recs) r->label += 20;
    boxtest::log().clear();
    dispatch(false, 65, KEY_MOD_SHIFT, 0, 65);
    EXPECT_EQ(logged(), "13:int 65; 3:int 65; 12:int 512; 2:int 512; 11:int 0; 1:int 0; 10:int 65; 0:int 65");
    dispatch(false, 30, 0, 126, 0); /* an arrow key: no character */
    EXPECT_EQ(logged(), "13:int 30; 3:int 30; 12:int 0; 2:int 0; 11:int 126; 1:int 126");
    dispatch(true, 65, 0, -1, 97);
    EXPECT_EQ(logged(), "23:int 65; 22:int 0; 20:int 97");
    EXPECT_EQ(k1.assist(2, 2), "Modifier Keys of Key Pressed");
    EXPECT_EQ(u.assist(2, 0), "ASCII Code of Key Released");
  }
  /* with no box left nothing arrives anywhere */
  dispatch(false, 1, 0, 1, 1);
  EXPECT_EQ(logged(), "");
  t_class *c = class_findbyname(gensym("box"), gensym("key"));
  ASSERT_TRUE(c);
  t_method_object *mo = class_getmethod_object(c, gensym("(keyboard)"));
  ASSERT_TRUE(mo);
  EXPECT_EQ(object_attr_getlong(mo, gensym("documentable")), 0);
}
