/* Calls bound on first use: a table binds whole or not at all, a missing
   library or call leaves it unbound (and asked again), a bound one calls
   into the library. */
#include <gtest/gtest.h>

#include <zlib.h>

#include "platform/lazy_calls.h"

namespace {

struct ZCalls {
  decltype(&::zlibVersion) zlibVersion;
  decltype(&::crc32) crc32;
};

bool bind_z(const zek::LibrarySet &l, ZCalls &c) { return l.bind("zlibVersion", c.zlibVersion) && l.bind("crc32", c.crc32); }

bool bind_missing(const zek::LibrarySet &l, ZCalls &c) {
  return l.bind("zlibVersion", c.zlibVersion) && l.bind("no_such_call_anywhere", c.crc32);
}

TEST(LazyCalls, BindWholeOrNotAtAll) {
  zek::LazyCalls<ZCalls> z({"libz.so.1"}, bind_z);
  const ZCalls *c = z.get();
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->zlibVersion(), zlibVersion());
  EXPECT_EQ(c->crc32(0, (const Bytef *)"abc", 3), crc32(0, (const Bytef *)"abc", 3));
  EXPECT_EQ(z.get(), c) << "bound once";

  zek::LazyCalls<ZCalls> nolib({"libz.so.1", "libno-such-library.so.0"}, bind_z);
  EXPECT_EQ(nolib.get(), nullptr);
  EXPECT_EQ(nolib.get(), nullptr) << "asked again, still missing";
  zek::LazyCalls<ZCalls> nocall({"libz.so.1"}, bind_missing);
  EXPECT_EQ(nocall.get(), nullptr);
}

}  // namespace
