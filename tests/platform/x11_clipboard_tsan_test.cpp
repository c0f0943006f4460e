/* The X clipboard's lock: the server thread answers another client (xclip)
   while two threads of ours set and read the clipboard.  Needs an X
   server and xclip; skipped without them. */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/x11_clipboard.h"

using zek::platform::ClipKind;

namespace {
bool ready() { return getenv("DISPLAY") && system("command -v xclip > /dev/null 2>&1") == 0; }
}  // namespace

TEST(XClipboardThreads, SetAndGetWhileAnotherClientReads) {
  if (!ready()) GTEST_SKIP() << "needs an X server and xclip";
  if (!zek::platform::sysclip_isnative()) GTEST_SKIP() << "no X server answers";
  std::atomic<bool> stop{false};
  std::atomic<long> reads{0};
  std::thread reader([&] {
    std::string out;
    while (!stop) {
      if (zek::platform::sysclip_get(ClipKind::Text, out)) reads++;
      zek::platform::sysclip_has(ClipKind::Png);
    }
  });
  for (int i = 0; i < 20; i++) {
    std::string text = "round " + std::to_string(i) + std::string((size_t)i * 5000, 'x');
    zek::platform::sysclip_set(ClipKind::Text, text);
    FILE *f = popen("xclip -selection clipboard -o", "r");
    ASSERT_TRUE(f);
    std::string got;
    char buf[8192];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) got.append(buf, n);
    pclose(f);
    EXPECT_EQ(got, text) << i;
  }
  stop = true;
  reader.join();
  EXPECT_GT(reads.load(), 0);
}
