/* The object palette's background colour: its first value, three and two
   numbers, and a value that survives a restart through the preferences
   file. */
#include <gtest/gtest.h>

#include <vector>

#include "tests/app/prefs_fixture.h"
#include "zek/zek_jdialog.h"

namespace {

using prefs_test::zek;

std::vector<double> bgcolor() {
  long ac = 0;
  t_atom *av = nullptr;
  std::vector<double> v;
  if (preferences_getatoms("objectpalette_bgcolor", &ac, &av) == 0)
    for (long i = 0; i < ac; i++) v.push_back(atom_getfloat(av + i));
  sysmem_freeptr(av);
  return v;
}

void set(std::vector<double> v) {
  std::vector<t_atom> a(v.size());
  for (size_t i = 0; i < v.size(); i++) atom_setfloat(&a[i], v[i]);
  preferences_setatoms("objectpalette_bgcolor", (long)a.size(), a.data());
}

void expect_near(const std::vector<double> &got, const std::vector<double> &want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) EXPECT_NEAR(got[i], want[i], 1e-6) << i;
}

TEST(ObjectPalette, BackgroundColourStartsTranslucentBlackAndTakesThreeOrFourNumbers) {
  zek();
  expect_near(bgcolor(), {0, 0, 0, 0.6});
  set({0.2, 0.3, 0.4});
  expect_near(bgcolor(), {0.2, 0.3, 0.4, 1});
  set({0.9, 0.9});
  expect_near(bgcolor(), {0.2, 0.3, 0.4, 1});
  // a caller's array too small is left alone, and still answered 0
  t_atom two[2];
  atom_setlong(two, 7);
  long ac = 2;
  t_atom *av = two;
  EXPECT_EQ(objectpalette_attr_getbgcolor(nullptr, nullptr, &ac, &av), 0);
  EXPECT_EQ(atom_getlong(two), 7);
}

TEST(ObjectPalette, ASavedColourIsTheValueAfterTheNextStart) {
  zek();
  preferences_startup();
  set({0.5, 0.25, 0.125, 0.75});
  preferences_shutdown();
  EXPECT_NE(prefs_test::read_file("zekpreferences.zekpref").find("objectpalette_bgcolor"), std::string::npos);
  set({0, 0, 0, 0.6});
  preferences_startup();
  expect_near(bgcolor(), {0.5, 0.25, 0.125, 0.75});
  preferences_shutdown();
}

}  // namespace
