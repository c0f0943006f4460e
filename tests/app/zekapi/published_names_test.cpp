/* Every published name as a program and a plug-in meet it.  The table
   takes each name's address through the public headers, so a name they do
   not declare, or declare under another spelling, stops this file from
   compiling; a name the host library does not define stops it linking. */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/zekapi/zekapi.h"
#include "published_names.inc"

namespace {

struct Published {
  const char *name;
  void *address;
};

#define ZEK_PUBLISHED_ENTRY(name, host) {#name, (void *)&host},
const Published kPublished[] = {ZEK_PUBLISHED_NAMES(ZEK_PUBLISHED_ENTRY)};
#undef ZEK_PUBLISHED_ENTRY

/* The function a plug-in's call of name reaches: the shim's entry point is
   one jump through its slot, "jmp *disp32(%rip)". */
void *slot_of(void *shim, const char *name) {
  const unsigned char *entry = (const unsigned char *)dlsym(shim, name);
  if (!entry || entry[0] != 0xFF || entry[1] != 0x25) return nullptr;
  int32_t disp;
  std::memcpy(&disp, entry + 2, sizeof disp);
  return *(void *const *)(entry + 6 + disp);
}

}  // namespace

TEST(PublishedNames, EachResolvesToTheHostsFunctionForAProgramAndAPlugIn) {
  zek_kernel_init(); /* publication is its first step */
  void *shim = machoglue_shim();
  ASSERT_NE(shim, nullptr);
  ASSERT_EQ(std::size(kPublished), 1797u);
  ASSERT_EQ(zekapi_hostcount, 1797);
  std::vector<std::string> wrong;
  for (size_t i = 0; i < std::size(kPublished); i++) {
    const Published &p = kPublished[i];
    const zekapi_hostentry &e = zekapi_hosttable[i];
    /* the table the host publishes lists the name where the header's
       address is: the function a program calls */
    if (std::strcmp(e.name, p.name) != 0 || (void *)e.fn != p.address) wrong.push_back(std::string("table ") + p.name);
    if (slot_of(shim, p.name) != p.address) wrong.push_back(std::string("slot ") + p.name);
  }
  EXPECT_EQ(wrong, std::vector<std::string>{});
}
