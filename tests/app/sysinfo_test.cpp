/*
 * Checks the application name and file name, and an About box that is created once, centred on a
 * fake display, locked, and made anew after its window is freed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/shell.h"
#include "graphics/desktop/jdesktop_internal.h"

namespace {

TEST(SysInfo, AppNameBoundAsText) {
  zek_kernel_init();
  sysinfo_acquire();
  t_symbol *s = sysinfo_getappname();
  EXPECT_EQ(s, gensym("__#appname#__"));
  ASSERT_NE(s->s_thing, nullptr);
  /* outside a bundle the name is the default one */
  EXPECT_STREQ((const char *)(void *)s->s_thing, "Zek/Plx");
  EXPECT_STREQ(sysinfo_appfilename(), "app_sysinfo_test");
}

TEST(AboutBox, OneWindowCentredAndRebuiltAfterClose) {
  zek_kernel_init();
  zek::DisplayArea d{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}};
  zek::desktop_set_fake_displays(&d, 1);
  sysabout_show();
  t_object *p = sysabout_patcher();
  ASSERT_NE(p, nullptr);
  sysabout_show();
  EXPECT_EQ(sysabout_patcher(), p);
  double r[4] = {0, 0, 0, 0};
  ASSERT_EQ(object_attr_getdouble_array(p, gensym("rect"), 4, r), 4);
  // The 570 by 486 window is centred on the 1920 by 1080 display: (1920 - 570) / 2 = 675 and (1080
  // - 486) / 2 = 297.
  EXPECT_EQ(r[0], 675);
  EXPECT_EQ(r[1], 297);
  EXPECT_EQ(r[2], 570);
  EXPECT_EQ(r[3], 486);
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 1);
  object_free(p);
  EXPECT_EQ(sysabout_patcher(), nullptr);
  sysabout_show();
  EXPECT_NE(sysabout_patcher(), nullptr);
  object_free(sysabout_patcher());
  zek::desktop_set_fake_displays(nullptr, 0);
}

}  // namespace
