/* The host's way to the audio engine: the host does not link libzekaudio,
   so the engine is opened from beside the host library on first need. */
#include <dlfcn.h>

#include <cstring>
#include <string>

#include "zek/zek.h"
#include "zek/zek_dsp.h"

extern "C" t_object *dsp_engine_load(void) {
  t_object *bound = gensym("dsp")->s_thing;
  if (bound && object_valid(bound)) return bound;
  using EngineFn = t_object *(*)(void);
  EngineFn fn = (EngineFn)dlsym(RTLD_DEFAULT, "dsp_engine");
  if (!fn) {
    Dl_info info;
    if (!dladdr((void *)&dsp_engine_load, &info) || !info.dli_fname) return nullptr;
    std::string dir = info.dli_fname;
    size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
    void *lib = dlopen((dir + "/libzekaudio.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
      const char *why = dlerror();
      error("dsp: cannot load the audio engine: %s", why ? why : "not found");
      return nullptr;
    }
    fn = (EngineFn)dlsym(lib, "dsp_engine");
    if (!fn) return nullptr;
  }
  return fn();
}
